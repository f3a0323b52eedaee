/*
 * Keeps the window's options as text in an INI file through QSettings, with reads and writes
 * sharing one key prefix.
 */
#include "window/options_store.h"

namespace window {
namespace {

const QString kApplication = QStringLiteral("Vantrel");
const QString kSection = QStringLiteral("Options");

// QSettings takes the part before the slash as the INI section: "Width" becomes "Options/Width",
// under [Options].
QString SectionKey(const QString& key) {
    return kSection + u'/' + key;
}

}  // namespace

SettingsOptionsStore::SettingsOptionsStore()
    : settings_(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication) {}

SettingsOptionsStore::SettingsOptionsStore(const QString& fileName)
    : settings_(fileName, QSettings::IniFormat) {}

QString SettingsOptionsStore::ReadOption(const QString& key, const QString& defaultValue) const {
    return settings_.value(SectionKey(key), defaultValue).toString();
}

void SettingsOptionsStore::WriteOption(const QString& key, const QString& value) {
    settings_.setValue(SectionKey(key), value);
}

// Otherwise QSettings writes changes later by itself.
void SettingsOptionsStore::Sync() {
    settings_.sync();
}

}  // namespace window
