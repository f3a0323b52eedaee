#pragma once

#include <QString>

namespace engine {

// The converter tool: a separate program in the application directory.
inline constexpr char kToolName[] = "avformat.dll";

// The tool's path in applicationDirectory, kept as it is (no clean-up).
QString ToolPath(const QString& applicationDirectory);

// A visible regular file, reached directly or through symbolic links; a
// directory, a dangling link or a name beginning with "." does not count.
bool IsVisibleRegularFile(const QString& path);

}  // namespace engine
