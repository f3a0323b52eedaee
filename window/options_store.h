#pragma once

#include <QSettings>
#include <QString>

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

// Kept by QSettings in an INI file.
class SettingsOptionsStore : public OptionsStore {
  public:
    // The user's configuration directory (~/.config/Vantrel/Vantrel.conf).
    SettingsOptionsStore();
    // A file of the caller's choosing.
    explicit SettingsOptionsStore(const QString& fileName);

    QString ReadOption(const QString& key, const QString& defaultValue) const override;
    void WriteOption(const QString& key, const QString& value) override;

    // Writes pending changes to the file now.
    void Sync();

  private:
    QSettings settings_;
};

}  // namespace window
