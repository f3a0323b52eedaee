#pragma once

#include <QString>

namespace window {

// The default output directory, with its trailing "/": the application
// directory followed by "Media/", created (one level) when missing. When the
// program cannot write there (an installed program), the user's own videos
// directory (or home directory) followed by "Quorvane/Media/" is used instead
// and created with its parents. A directory that cannot be created still gives
// its path.
QString DefaultOutputDirectory(const QString& applicationDirectory);

// The directory with one trailing "/", as the output directory is shown.
QString WithTrailingSlash(const QString& directory);

}  // namespace window
