/*
 * Turns the raw bytes of the converter's log into a few cleaned lines and picks the one that best
 * explains a failure. Append cuts the bytes into lines; TakeLine cleans them and remembers the
 * latest error and the latest line without statistics, from which LastMessage chooses.
 * FailureReason weighs that choice against the tool's own message. Finish has to follow the last
 * Append, or a last line without a line end is lost.
 */
#include "engine/converter_log.h"

#include <QRegularExpression>
#include <string_view>

#include "platform/posix/signal_name.h"

namespace engine {
namespace {

bool IsErrorLevel(const QString& level) {
    return level == QLatin1String("error") || level == QLatin1String("fatal") ||
           level == QLatin1String("panic");
}

// FFmpeg's closing lines only repeat that something went wrong.
bool IsSummary(const QString& text) {
    // Anchored at both ends, so an error that merely contains one of these phrases still counts as
    // an error.
    static const QRegularExpression summary(
        QStringLiteral("^(Conversion failed!|Exiting normally, received signal \\d+\\.)$"));
    return summary.match(text).hasMatch();
}

// "frame=  118 fps= 46 ... time=00:00:04.92 bitrate=..." and "size= ... time=",
// possibly cut short where FFmpeg was killed.
bool IsStatsLine(const QString& text) {
    return (text.startsWith(QLatin1String("frame=")) && text.contains(QLatin1String("fps="))) ||
           (text.startsWith(QLatin1String("size=")) && text.contains(QLatin1String("time=")));
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole text.
QString NameOf(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

}  // namespace

QString EscapeControlBytes(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\t')) {
            // Two hex digits at least, filled with zeros: a line feed becomes \x0a.
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString CleanLogLine(const std::string& line, QString* level) {
    static const QRegularExpression component(
        QStringLiteral("^\\[[^\\]\\[]* @ 0x[0-9a-fA-F]+\\] "));
    static const QRegularExpression levelTag(
        QStringLiteral("^\\[(trace|debug|verbose|info|warning|error|fatal|panic)\\] "));
    QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
    // Tags can follow one another, so passes go on until one strips nothing. "[mp3 @ 0x55d0]
    // [error] Bad header" leaves "Bad header" with level "error". The last of several level tags
    // wins; without one, the caller's level stays untouched.
    for (bool stripped = true; stripped;) {
        stripped = false;
        if (const auto match = component.match(text); match.hasMatch()) {
            text.remove(0, match.capturedLength());
            stripped = true;
        }
        if (const auto match = levelTag.match(text); match.hasMatch()) {
            if (level != nullptr) {
                *level = match.captured(1);
            }
            text.remove(0, match.capturedLength());
            stripped = true;
        }
    }
    return EscapeControlBytes(text.trimmed());
}

void ConverterLog::Append(const char* data, std::size_t size) {
    const std::string_view input(data, size);
    for (const char c : input) {
        // A carriage return ends a line too; the empty line that "\r\n" then yields is dropped by
        // TakeLine.
        if (c == '\n' || c == '\r') {
            TakeLine(partial_);
            partial_.clear();
        } else if (partial_.size() < kMaxLineBytes) {
            // Bytes beyond the limit are dropped until the next line end, so a log without line
            // ends cannot grow partial_ endlessly.
            partial_ += c;
        }
    }
}

void ConverterLog::Finish() {
    TakeLine(partial_);
    partial_.clear();
}

void ConverterLog::EndedBySignal(int signal) {
    const QString text =
        QString::fromStdString("the converter was stopped by " + posix::SignalDescription(signal));
    lines_.push_back(text);
    if (lines_.size() > kKeptLines) {
        lines_.pop_front();
    }
    signalEnd_ = text;
}

void ConverterLog::TakeLine(const std::string& line) {
    QString level;
    const QString text = CleanLogLine(line, &level);
    if (text.isEmpty()) {
        return;
    }
    lines_.push_back(text);
    if (lines_.size() > kKeptLines) {
        lines_.pop_front();
    }
    // A summary must not replace the error that came before it. It can still become lastPlain_,
    // and so is shown when no error was logged.
    if (IsErrorLevel(level) && !IsSummary(text)) {
        lastError_ = text;
    }
    if (!IsStatsLine(text)) {
        lastPlain_ = text;
    }
}

QString ConverterLog::LastMessage() const {
    if (!signalEnd_.isEmpty()) {
        return signalEnd_;
    }
    return lastError_.isEmpty() ? lastPlain_ : lastError_;
}

// The tool speaks only when it gives up, always after FFmpeg: its message is
// the more telling one, unless the tool itself was killed.
QString FailureReason(const ConverterLog& log, const std::optional<std::string>& toolMessage,
                      const std::optional<std::string>& temporary, const QString& destination) {
    // A tool message of blanks alone gives an empty reason, for which Conversion::Finish puts in
    // its own text when the run failed.
    QString reason = toolMessage && !log.EndedBySignal()
                         ? EscapeControlBytes(QString::fromUtf8(*toolMessage).trimmed())
                         : log.LastMessage();
    if (temporary) {
        // Shown the way the log's lines show it; FFmpeg names it whole, a
        // summary may name the file alone.
        const QString shownTemporary = EscapeControlBytes(QString::fromUtf8(*temporary));
        const QString shownDestination = EscapeControlBytes(destination);
        // The whole path has to go first: replacing the bare name would change it inside the path
        // too, and the path would no longer be found.
        reason.replace(shownTemporary, shownDestination);
        // An empty search text would match at every position, hence the check.
        if (const QString name = NameOf(shownTemporary); !name.isEmpty()) {
            reason.replace(name, NameOf(shownDestination));
        }
    }
    return reason;
}

}  // namespace engine
