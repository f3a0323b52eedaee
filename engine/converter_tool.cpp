#include "engine/converter_tool.h"

#include <QDir>
#include <QFileInfo>

#include "platform/file_identity.h"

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
    return platform::AreSameFileOnDisk(first, second);
}
