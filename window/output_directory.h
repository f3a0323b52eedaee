#pragma once

#include <QString>

namespace window {

// "Quorvane" in the user's videos folder (XDG_VIDEOS_DIR, else ~/Videos),
// with its trailing "/".
QString UserOutputDirectory();

// Where results go until the user chooses: the user's output directory, or,
// where the user has no videos folder and the program's own directory can
// be written, its "Media/" subdirectory, created now (one level).
QString DefaultOutputDirectory(const QString& applicationDirectory);

// The user's output directory is made, with its parents, when a conversion
// first writes into it; any other directory is the user's to make.
void PrepareOutputDirectory(const QString& directory);

// The directory with one trailing "/", as the output directory is shown.
QString WithTrailingSlash(const QString& directory);

}  // namespace window
