#pragma once

#include <QString>

#include "protocol/tool_records.h"

namespace engine {

// The converter tool: a separate program in the application directory.
inline constexpr QLatin1StringView kToolName(protocol::kToolName.data(),
                                             qsizetype(protocol::kToolName.size()));

// The tool's path in applicationDirectory, kept as it is (no clean-up).
QString ToolPath(const QString& applicationDirectory);

// A visible regular file, reached directly or through symbolic links; a
// directory, a dangling link or a name beginning with "." does not count.
bool IsVisibleRegularFile(const QString& path);

}  // namespace engine
