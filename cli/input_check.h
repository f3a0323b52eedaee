#pragma once

#include <QString>
#include <optional>

namespace cli {

// Why the file cannot be converted (the system's text for it, "No such file
// or directory"), or none when it is a file that may be read. A directory is
// "Is a directory"; a named pipe, socket or terminal, which would never end,
// is "Not a regular file". Nothing is opened to tell.
std::optional<QString> UnreadableReason(const QString& path);

}  // namespace cli
