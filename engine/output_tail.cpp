/*
 * Keeps the newest capacity_ bytes as they came and decodes them only when the last line is asked
 * for.
 */
#include "engine/output_tail.h"

#include <QList>
#include <QRegularExpression>

namespace engine {

void OutputTail::Append(const char* data, std::size_t size) {
    // Replaces everything held: 10000 bytes at a capacity of 8192 keep those from offset 1808.
    if (size >= capacity_) {
        bytes_ = QByteArray(data + (size - capacity_), qsizetype(capacity_));
        return;
    }
    bytes_.append(data, qsizetype(size));
    if (std::size_t(bytes_.size()) > capacity_) {
        bytes_.remove(0, bytes_.size() - qsizetype(capacity_));
    }
}

QString OutputTail::LastLine() const {
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]"));
    const QStringList lines = QString::fromLocal8Bit(bytes_).split(lineEnds);
    // Text ending in "\r\n" splits into empty last pieces, passed over here.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString trimmed = line->trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return {};
}

}  // namespace engine
