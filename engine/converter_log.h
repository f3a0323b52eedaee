#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace engine {

// What a converter wrote besides its progress records, read line by line:
// the most telling line for a failure, the last lines for a failure box, and
// the temporary file the tool announced. Lines end with a line feed or a
// carriage return (FFmpeg's stats lines); memory stays bounded however much
// is written.
class ConverterLog {
  public:
    static constexpr std::size_t kMaxLineBytes = 4096;
    static constexpr std::size_t kKeptLines = 20;

    void Append(const char* data, std::size_t size);
    // At the pipe's end: a last line without its line end counts too.
    void Finish();
    // The converter itself ended by `signal`: that is its last line and the
    // reason, whatever it wrote before.
    void EndedBySignal(int signal);

    // The last line FFmpeg tagged as an error, but not its closing summary,
    // or the tool's own later message; without either, the last line that
    // is not a stats line. Cleaned for display.
    QString LastMessage() const;
    QStringList LastLines() const { return {lines_.begin(), lines_.end()}; }
    // The raw path from the tool's announcement, when one came.
    const std::optional<std::string>& AnnouncedTemporary() const { return temporary_; }

  private:
    void TakeLine(const std::string& line);

    std::string partial_;
    std::deque<QString> lines_;
    std::optional<std::string> temporary_;
    QString lastError_;
    QString lastPlain_;
    // Whether the tool spoke after FFmpeg's last error.
    bool toolSpokeLast_ = false;
    QString lastToolMessage_;
};

// The reason a user reads for a failed run: the log's last message without
// the tool's name in front, naming destination wherever it names the hidden
// temporary file the tool announced, which the user never sees.
QString FailureReason(const ConverterLog& log, const QString& destination);

// Escapes control bytes other than tab (as \x1b), so that the text is safe on
// a terminal or in a label.
QString EscapeControlBytes(const QString& text);

// Removes a log line's level tag and component prefixes ("[mp3 @ 0x55] ",
// "[error] ") and escapes its control bytes.
QString CleanLogLine(const std::string& line, QString* level = nullptr);

}  // namespace engine
