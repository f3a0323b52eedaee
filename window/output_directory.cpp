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

QString UserMediaDirectory() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (base.isEmpty()) {
        base = QDir::homePath();
    }
    return WithTrailingSlash(base) + QStringLiteral("Quorvane/Media/");
}

}  // namespace

QString WithTrailingSlash(const QString& directory) {
    return directory.endsWith(u'/') ? directory : directory + u'/';
}

QString DefaultOutputDirectory(const QString& applicationDirectory) {
    const QString beside = WithTrailingSlash(applicationDirectory) + QStringLiteral("Media/");
    if (IsWritableDirectory(beside)) {
        return beside;
    }
    if (IsWritableDirectory(applicationDirectory)) {
        QDir().mkdir(beside);
        return beside;
    }
    const QString own = UserMediaDirectory();
    QDir().mkpath(own);
    return own;
}

}  // namespace window
