#pragma once

#include <QHash>
#include <QSettings>
#include <QString>
#include <memory>

// The per-user store of the window's options: text values under the
// application "Vantrel", section "Options".
namespace window {

class OptionsStore {
  public:
    virtual ~OptionsStore() = default;

    // The stored text, or defaultValue when the key is absent.
    virtual QString ReadOption(const QString& key, const QString& defaultValue) const = 0;
    virtual void WriteOption(const QString& key, const QString& value) = 0;
};

// Kept by QSettings in an INI file. A path that holds something other than a
// regular file (a FIFO would block the window in open() for ever) is never
// opened: every option reads as its default, nothing is written, and the
// reason goes to standard error.
class SettingsOptionsStore : public OptionsStore {
  public:
    // The file QSettings names for the application in the user's scope
    // ($XDG_CONFIG_HOME/Vantrel/Vantrel.ini); only that file is read.
    SettingsOptionsStore();
    // A file of the caller's choosing.
    explicit SettingsOptionsStore(const QString& fileName);

    QString ReadOption(const QString& key, const QString& defaultValue) const override;
    void WriteOption(const QString& key, const QString& value) override;

    // Writes pending changes to the file now.
    void Sync();

  private:
    // None when the file must not be opened.
    std::unique_ptr<QSettings> settings_;
};

// Options held in memory only.
class MemoryOptionsStore : public OptionsStore {
  public:
    QString ReadOption(const QString& key, const QString& defaultValue) const override {
        return options_.value(key, defaultValue);
    }
    void WriteOption(const QString& key, const QString& value) override { options_[key] = value; }

  private:
    QHash<QString, QString> options_;
};

// Whether fileName is absent or a regular file (links followed); otherwise
// why it cannot hold settings.
QString SettingsFileProblem(const QString& fileName);

}  // namespace window
