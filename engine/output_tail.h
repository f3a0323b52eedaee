#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace engine {

// The last few kilobytes of what a converter wrote, enough to tell why it
// failed without keeping its whole output.
class OutputTail {
  public:
    explicit OutputTail(std::size_t capacity = 8192) : capacity_(capacity) {}

    void Append(const char* data, std::size_t size);
    // The last line that holds more than blanks, without surrounding blanks.
    // Lines end with a line feed or a carriage return (progress lines).
    QString LastLine() const;

  private:
    std::size_t capacity_;
    QByteArray bytes_;
};

}  // namespace engine
