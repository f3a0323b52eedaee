#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// The stand-in converter (stand_in_converter.cpp) put in place of the tool.
// The test program names its build in STAND_IN_CONVERTER.
namespace test_support {

// Copies the stand-in to directory/avformat.dll; each run takes its input's
// lines as its steps.
inline bool InstallStandIn(const QString& directory) {
    const QString tool = QDir(directory).filePath(QStringLiteral("avformat.dll"));
    QFile::remove(tool);
    return QFile::copy(QStringLiteral(STAND_IN_CONVERTER), tool) &&
           QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The same with `behaviour` as the steps of every run.
inline bool InstallStandIn(const QString& directory, const QStringList& behaviour) {
    QFile steps(QDir(directory).filePath(QStringLiteral("behaviour")));
    return InstallStandIn(directory) && steps.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           steps.write(behaviour.join(u'\n').toUtf8() + '\n') >= 0;
}

}  // namespace test_support
