#pragma once

#include <QRadioButton>
#include <QString>
#include <QWidget>
#include <optional>

#include "presets/preset_window.h"
#include "window/options_store.h"

// The options "Op1" to "Op13" that travel between the window's controls and
// the store, restored at start-up and stored at shut-down. The controls are
// found in form by their names; their keys and defaults come from the table
// of controls.
namespace window {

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
// "Op14"; anything but a whole number of at least 1 reads as the default
// (half the processors, as the terminal front end takes).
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

// The stored number of a check state and back: 0 unchecked, 1 checked, 2 greyed.
presets::CheckValue ToCheckValue(Qt::CheckState state);
Qt::CheckState ToCheckState(presets::CheckValue value);
std::optional<presets::CheckValue> ParseCheckValue(const QString& text);

// "True" / "False"; reading also takes any letter case and numbers (0 is false).
QString BooleanText(bool value);
std::optional<bool> ParseBoolean(const QString& text);

// Selecting one option button of the pair clears the other; clearing one
// leaves the other as it is, so both may end up clear.
void SetOptionSelected(QRadioButton* button, bool selected);

}  // namespace window
