#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace engine {

// What a converter wrote for people (FFmpeg's log, the tool's messages on
// its standard error), read line by line: the most telling line for a
// failure and the last lines for a failure box. Nothing in it is obeyed.
// Lines end with a line feed or a carriage return (FFmpeg's stats lines);
// memory stays bounded however much is written.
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
    bool EndedBySignal() const { return !signalEnd_.isEmpty(); }

    // The signal that ended the converter; else the last line FFmpeg tagged
    // as an error, but not its closing summary; without one, the last line
    // that is not a stats line. Cleaned for display.
    QString LastMessage() const;
    QStringList LastLines() const { return {lines_.begin(), lines_.end()}; }

  private:
    void TakeLine(const std::string& line);

    std::string partial_;
    std::deque<QString> lines_;
    QString lastError_;
    QString lastPlain_;
    QString signalEnd_;
};

// The reason a user reads for a failed run: the tool's last message record,
// else the log's last message, naming destination wherever it names the
// hidden temporary file the tool announced, which the user never sees.
QString FailureReason(const ConverterLog& log, const std::optional<std::string>& toolMessage,
                      const std::optional<std::string>& temporary, const QString& destination);

// Escapes control bytes other than tab (as \x1b), so that the text is safe on
// a terminal or in a label.
QString EscapeControlBytes(const QString& text);

// Removes a log line's level tag and component prefixes ("[mp3 @ 0x55] ",
// "[error] ") and escapes its control bytes.
QString CleanLogLine(const std::string& line, QString* level = nullptr);

}  // namespace engine
