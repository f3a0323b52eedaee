#include "window/kept_between_runs.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace window {
namespace {

const QString kApplication = QStringLiteral("Vantrel");
const QString kSection = QStringLiteral("Options");

QString SectionKey(const QString& key) {
    return kSection + u'/' + key;
}

// Where QSettings keeps the application's file in the user's scope, as
// QSettings itself names it (folder and extension are Qt's to choose). Asked
// of a QSettings for an organisation nobody has: making one reads its files,
// and none of those can exist.
QString UserSettingsFile() {
    const QString nobody = kApplication + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QSettings probe(QSettings::IniFormat, QSettings::UserScope, nobody, kApplication);
    const QFileInfo probed(probe.fileName());
    return QFileInfo(probed.path()).path() + u'/' + kApplication + u'/' + probed.fileName();
}

// QSettings reads its file as it is made, so the check comes first.
std::unique_ptr<QSettings> OpenUnlessUnsafe(
    const QString& fileName, const std::function<std::unique_ptr<QSettings>()>& open) {
    const QString problem = SettingsFileProblem(fileName);
    if (problem.isEmpty()) {
        return open();
    }
    std::fprintf(stderr, "quorvane: settings file %s %s; starting with the defaults\n",
                 qPrintable(fileName), qPrintable(problem));
    return nullptr;
}

}  // namespace

QString SettingsFileProblem(const QString& fileName) {
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0) {
        return errno == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    }
    if (S_ISREG(status.st_mode)) {
        return QString();
    }
    if (S_ISFIFO(status.st_mode)) {
        return QStringLiteral("is a FIFO, not a regular file");
    }
    if (S_ISDIR(status.st_mode)) {
        return QStringLiteral("is a directory, not a regular file");
    }
    return QStringLiteral("is not a regular file");
}

SettingsOptionsStore::SettingsOptionsStore() : SettingsOptionsStore(UserSettingsFile()) {}

// The one file named: a QSettings of the user's scope would also read the
// organisation's and the system's files, each of which could hang it.
SettingsOptionsStore::SettingsOptionsStore(const QString& fileName)
    : settings_(OpenUnlessUnsafe(fileName, [&fileName] {
          return std::make_unique<QSettings>(fileName, QSettings::IniFormat);
      })) {}

QString SettingsOptionsStore::ReadOption(const QString& key, const QString& defaultValue) const {
    if (!settings_) {
        return defaultValue;
    }
    return settings_->value(SectionKey(key), defaultValue).toString();
}

void SettingsOptionsStore::WriteOption(const QString& key, const QString& value) {
    if (settings_) {
        settings_->setValue(SectionKey(key), value);
    }
}

void SettingsOptionsStore::Sync() {
    if (settings_) {
        settings_->sync();
    }
}

}  // namespace window
