/*
 * Joins the tool's path as plain text and tests files by type and name.
 */
#include "engine/converter_tool.h"

#include <QFileInfo>

namespace engine {

QString ToolPath(const QString& applicationDirectory) {
    // A folder of "/" gives "/" plus the name, not two slashes.
    const QString separator =
        applicationDirectory.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return applicationDirectory + separator + QLatin1String(kToolName);
}

bool IsVisibleRegularFile(const QString& path) {
    const QFileInfo file(path);
    return file.isFile() && !file.fileName().startsWith(QLatin1Char('.'));
}

}  // namespace engine
