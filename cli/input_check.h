#pragma once

#include <QString>
#include <optional>

namespace cli {

// Why the file cannot be read (the system's text for it, "No such file or
// directory"), or none when it opens for reading. A directory opens but
// cannot be converted, so it is "Is a directory".
std::optional<QString> UnreadableReason(const QString& path);

}  // namespace cli
