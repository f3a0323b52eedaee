#include "window/elided_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace window {
namespace {

const QString kEllipsis = QStringLiteral("…");

// The folder part of an absolute path or file address that starts a word:
// "/home/u/My Videos/" of "/home/u/My Videos/clip.mp4: Invalid data". A
// colon or a quote ends it, as FFmpeg puts one after a name or around it; a
// blank before a "/" starts another path.
const QRegularExpression& FolderPart() {
    static const QRegularExpression folders(
        QStringLiteral("(?:^|(?<=[\\s'\"(]))((?:file:)?/)((?:[^/:'\"\\n]*[^/:'\"\\s]/)+)"));
    return folders;
}

// prefix and the folders, keeping the first and the last `kept` of them.
QString ShortenedFolders(const QString& prefix, const QStringList& folders, qsizetype kept) {
    QString shown = prefix + folders.front() + u'/' + kEllipsis + u'/';
    for (qsizetype i = folders.size() - kept; i < folders.size(); ++i) {
        shown += folders[i] + u'/';
    }
    return shown;
}

}  // namespace

QString ElidePathsFirst(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    QString shown = text;
    qsizetype from = 0;
    for (QRegularExpressionMatch match = FolderPart().match(shown, from); match.hasMatch();
         match = FolderPart().match(shown, from)) {
        const QString prefix = match.captured(1);
        const QStringList folders = match.captured(2).split(u'/', Qt::SkipEmptyParts);
        // Fewer of the inner folders each time, until the text fits.
        for (qsizetype kept = folders.size() - 2; kept >= 0; --kept) {
            const QString replacement = ShortenedFolders(prefix, folders, kept);
            QString candidate = shown;
            candidate.replace(match.capturedStart(0), match.capturedLength(0), replacement);
            if (metrics.horizontalAdvance(candidate) <= width) {
                return candidate;
            }
        }
        const QString replacement = prefix + kEllipsis + u'/';
        shown.replace(match.capturedStart(0), match.capturedLength(0), replacement);
        if (metrics.horizontalAdvance(shown) <= width) {
            return shown;
        }
        from = match.capturedStart(0) + replacement.size();
    }
    return metrics.elidedText(shown, Qt::ElideRight, width);
}

}  // namespace window
