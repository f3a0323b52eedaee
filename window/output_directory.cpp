/*
 * Chooses the directory for results and creates it where that falls to the program. An existing
 * videos folder comes first, then a directory beside the program, then the user's directory again.
 */
#include "window/output_directory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace window {
namespace {

bool IsWritableDirectory(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

QString VideosDirectory() {
    // Empty when Qt can determine no such location; the home directory then serves.
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return videos.isEmpty() ? QDir::homePath() : videos;
}

}  // namespace

QString WithTrailingSlash(const QString& directory) {
    return directory.endsWith(u'/') ? directory : directory + u'/';
}

QString UserOutputDirectory() {
    return WithTrailingSlash(VideosDirectory()) + QStringLiteral("Quorvane/");
}

QString DefaultOutputDirectory(const QString& applicationDirectory) {
    if (QFileInfo(VideosDirectory()).isDir()) {
        return UserOutputDirectory();
    }
    const QString beside = WithTrailingSlash(applicationDirectory) + QStringLiteral("Media/");
    if (IsWritableDirectory(beside)) {
        return beside;
    }
    // The parent exists here, so one level of mkdir is enough.
    if (IsWritableDirectory(applicationDirectory)) {
        QDir().mkdir(beside);
        return beside;
    }
    return UserOutputDirectory();
}

void PrepareOutputDirectory(const QString& directory) {
    // Slashes are evened out, so the directory matches with or without its last one.
    if (WithTrailingSlash(directory) == UserOutputDirectory()) {
        QDir().mkpath(directory);
    }
}

}  // namespace window
