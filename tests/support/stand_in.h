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

// Writes the steps the installed stand-in in directory takes from `name`:
// "behaviour" for every run, "encodable" or "describe" for those questions.
inline bool WriteStandInSteps(const QString& directory, const QString& name,
                              const QStringList& steps) {
    QFile file(QDir(directory).filePath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(steps.join(u'\n').toUtf8() + '\n') >= 0;
}

// The same with `behaviour` as the steps of every run.
inline bool InstallStandIn(const QString& directory, const QStringList& behaviour) {
    return InstallStandIn(directory) &&
           WriteStandInSteps(directory, QStringLiteral("behaviour"), behaviour);
}

// The step that writes `line` and a line break to standard output.
inline QString OutputLineStep(QString line) {
    return QStringLiteral("out ") +
           line.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n")) +
           QStringLiteral("\\n");
}

}  // namespace test_support
