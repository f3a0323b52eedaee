#include "engine/converter_tool.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ToolPath(const QString& applicationDirectory) {
    const QString separator =
        applicationDirectory.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return applicationDirectory + separator + QLatin1String(kToolName);
}

bool IsVisibleRegularFile(const QString& path) {
    const QFileInfo file(path);
    return file.isFile() && !file.fileName().startsWith(QLatin1Char('.'));
}

bool IsSameFile(const QString& first, const QString& second) {
    const auto cleaned = [](const QString& path) {
        return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    };
    if (cleaned(first) == cleaned(second)) {
        return true;
    }
    struct stat a {};
    struct stat b {};
    return ::stat(QFile::encodeName(first).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}
