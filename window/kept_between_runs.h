#pragma once

#include <QHash>
#include <QRadioButton>
#include <QSettings>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "presets/preset_window.h"
#include "window/existing_choice.h"

// What the program keeps from one run to the next, all in one place: the
// per-user store (application "Vantrel", section "Options"), the options
// "Op1" to "Op13" that travel between the window's controls and it (restored
// at start-up, stored at shut-down; the controls are found by their names,
// their keys and defaults come from the table of controls), the number of
// parallel runs, the folders last used and the last answer about an existing
// file.
namespace window {

// The store: text values by key.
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

// The options and the rest of what is kept, between the window and the store.

// Restores the options in the order Op1, Op2, Op3, Op7, Op8, Op4, Op5, Op6,
// Op9 .. Op13 into the controls found in form (the whole window or one
// panel); absent keys take their defaults, unreadable texts leave the
// control as it is. An empty extension becomes the default one, ".avi".
void RestoreOptions(const OptionsStore& store, const QWidget& form);

// The stored texts of the custom controls (absent keys as their defaults),
// read at start-up and restored into the custom panels when those are built.
MemoryOptionsStore ReadCustomOptions(const OptionsStore& store);

// Stores the options in the order Op1 to Op13: list texts, check states as
// "0", "1" or "2", option selections as "True" or "False".
void StoreOptions(const QWidget& form, OptionsStore& store);

// How many files of a queue convert at once, kept with the options as
// "Op14"; anything but a whole number of at least 0 reads as the default,
// queue::kFollowTheWork, as the terminal front end takes.
int RestoreParallelRuns(const OptionsStore& store);
void StoreParallelRuns(int runs, OptionsStore& store);

// The output directory and the folder the last input came from, kept with
// the options as "OutputFolder" and "InputFolder"; empty when never stored.
struct RememberedFolders {
    QString output;
    QString input;
};
RememberedFolders RestoreFolders(const OptionsStore& store);
void StoreFolders(const RememberedFolders& folders, OptionsStore& store);

// The last answer about a destination that exists, kept as "ExistingFiles":
// "Replace", "KeepBoth" or "Skip". Absent or anything else reads as
// KeepBoth, the choice that loses nothing.
ExistingChoice RestoreExistingChoice(const OptionsStore& store);
void StoreExistingChoice(ExistingChoice choice, OptionsStore& store);

// The stored number of a check state and back: 0 unchecked, 1 checked, 2 greyed.
engine::CheckValue ToCheckValue(Qt::CheckState state);
Qt::CheckState ToCheckState(engine::CheckValue value);
std::optional<engine::CheckValue> ParseCheckValue(const QString& text);

// "True" / "False"; reading also takes any letter case and numbers (0 is false).
QString BooleanText(bool value);
std::optional<bool> ParseBoolean(const QString& text);

// Selecting one option button of the pair clears the other; clearing one
// leaves the other as it is, so both may end up clear.
void SetOptionSelected(QRadioButton* button, bool selected);

}  // namespace window
