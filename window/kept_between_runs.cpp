/*
 * Moves the user's choices between the window's controls and a store that holds only text. The
 * options are driven by the table presets::kControls: an entry gives the key, the default and the
 * kind of control, and the kind decides how text becomes a selection, a check state or a button
 * state, and back. The remaining values have their own pairs of functions, each pair sharing its
 * keys. Text that cannot be parsed leaves check boxes and option buttons alone, while the number
 * of runs and the existing-file answer fall back to a default.
 */
#include "window/kept_between_runs.h"

#include <QCheckBox>
#include <QComboBox>
#include <algorithm>
#include <array>
#include <utility>

#include "queue/parallel_runs.h"
#include "window/option_controls.h"

namespace window {
namespace {

using presets::Control;
using presets::ControlInfo;
using presets::ControlKind;

// Restoring and storing share these constants. Changing the text of a key makes values already
// stored under the old one read as absent.
const QString kParallelRunsKey = QStringLiteral("Op14");
const QString kOutputFolderKey = QStringLiteral("OutputFolder");
const QString kExistingChoiceKey = QStringLiteral("ExistingFiles");

// Read in both directions: by name when restoring, by value when storing. A choice missing from
// this table would not be written at all, leaving the previous answer in the store.
constexpr std::array<std::pair<ExistingChoice, const char*>, 3> kExistingChoiceTexts = {{
    {ExistingChoice::Replace, "Replace"},
    {ExistingChoice::KeepBoth, "KeepBoth"},
    {ExistingChoice::Skip, "Skip"},
}};
const QString kInputFolderKey = QStringLiteral("InputFolder");

// The video lists come before the audio ones: "Op7" and "Op8" are read
// before "Op4" to "Op6"; every other option follows in the order of its key,
// so "Op12" comes after "Op11" and a stored pair of selected option buttons
// ends with "Stereo".
constexpr std::array kReadFirst = {Control::Combo1, Control::Combo2, Control::Combo3,
                                   Control::Combo7, Control::Combo8};

bool IsReadFirst(Control control) {
    return std::find(kReadFirst.begin(), kReadFirst.end(), control) != kReadFirst.end();
}

// For a selection-only list, findText returns -1 when nothing matches, and setCurrentIndex(-1)
// clears the selection. Letter case counts, so "avi" does not select an item "AVI". An editable
// list keeps any text, whether or not it is among its items.
void RestoreList(QComboBox& list, ControlKind kind, const QString& text) {
    if (kind == ControlKind::EditableList) {
        list.setEditText(text);
        return;
    }
    // A selection-only list takes only one of its items; any other text
    // leaves it without a selection.
    list.setCurrentIndex(list.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// A control the window lacks is skipped, as a store that cannot be read.
void RestoreOption(const QWidget& form, const ControlInfo& info, const QString& text) {
    switch (info.Kind) {
        case ControlKind::PresetList:
        case ControlKind::EditableList:
            if (auto* list = FindControl<QComboBox>(form, info.Id)) {
                RestoreList(*list, info.Kind, text);
            }
            return;
        case ControlKind::CheckBox: {
            auto* check = FindControl<QCheckBox>(form, info.Id);
            const auto value = ParseCheckValue(text);
            // Without a readable number the box keeps its state: a stored "7" changes nothing,
            // whereas an absent key has already been replaced by the default from the table.
            if (check && value) {
                check->setCheckState(ToCheckState(*value));
            }
            return;
        }
        case ControlKind::OptionButton: {
            auto* button = FindControl<QRadioButton>(form, info.Id);
            const auto selected = ParseBoolean(text);
            if (button && selected) {
                SetOptionSelected(button, *selected);
            }
            return;
        }
    }
}

void RestoreStoredOption(const OptionsStore& store, const QWidget& form, const ControlInfo& info) {
    const QString text = store.ReadOption(QString::fromLatin1(info.StoredKey),
                                          QString::fromLatin1(info.StoredDefault));
    RestoreOption(form, info, text);
}

// The text an option is stored as; none for a control the window lacks.
std::optional<QString> OptionText(const QWidget& form, const ControlInfo& info) {
    switch (info.Kind) {
        case ControlKind::PresetList:
        case ControlKind::EditableList:
            if (const auto* list = FindControl<QComboBox>(form, info.Id)) {
                return list->currentText();
            }
            break;
        case ControlKind::CheckBox:
            if (const auto* check = FindControl<QCheckBox>(form, info.Id)) {
                // Written as the bare number that ParseCheckValue reads back, so a greyed box is
                // stored as "2".
                return QString::number(static_cast<int>(ToCheckValue(check->checkState())));
            }
            break;
        case ControlKind::OptionButton:
            if (const auto* button = FindControl<QRadioButton>(form, info.Id)) {
                return BooleanText(button->isChecked());
            }
            break;
    }
    return std::nullopt;
}

}  // namespace

void RestoreOptions(const OptionsStore& store, const QWidget& form) {
    // Two passes: the five lists named above in their fixed order, then the rest of the table in
    // its own order, skipping those five so that no control is set twice.
    for (const Control control : kReadFirst) {
        RestoreStoredOption(store, form, presets::Info(control));
    }
    for (const ControlInfo& info : presets::kControls) {
        if (!IsReadFirst(info.Id)) {
            RestoreStoredOption(store, form, info);
        }
    }
    // This has to follow the restore. A key stored with an empty text is not absent, so ReadOption
    // returns the empty text instead of the default, and only this step fills it in.
    auto* extension = FindControl<QComboBox>(form, Control::Combo9);
    if (extension && extension->currentText().isEmpty()) {
        extension->setEditText(QString::fromLatin1(presets::Info(Control::Combo9).StoredDefault));
    }
}

// Defaults are filled in while copying, so the result has a text for each custom control. It holds
// no other options: restoring it into a form that also contains other controls would set those to
// their defaults, not to their stored values.
MemoryOptionsStore ReadCustomOptions(const OptionsStore& store) {
    MemoryOptionsStore custom;
    for (const ControlInfo& info : presets::kControls) {
        if (presets::IsCustomControl(info)) {
            const QString key = QString::fromLatin1(info.StoredKey);
            custom.WriteOption(key, store.ReadOption(key, QString::fromLatin1(info.StoredDefault)));
        }
    }
    return custom;
}

void StoreOptions(const QWidget& form, OptionsStore& store) {
    for (const ControlInfo& info : presets::kControls) {
        // A control that is not in the form gives no text, and its key is left untouched; the
        // value stored earlier survives when a panel was not built.
        if (const auto text = OptionText(form, info)) {
            store.WriteOption(QString::fromLatin1(info.StoredKey), *text);
        }
    }
}

int RestoreParallelRuns(const OptionsStore& store) {
    const int fallback = queue::kFollowTheWork;
    bool isNumber = false;
    // The default goes in as text, so an absent key takes the same path as a stored one.
    const int runs =
        store.ReadOption(kParallelRunsKey, QString::number(fallback)).trimmed().toInt(&isNumber);
    // toInt reports failure for empty text, fractions and numbers too large for an int. So " 4 "
    // gives 4, while "2.5" and any number below kFollowTheWork give the fallback.
    return isNumber && runs >= queue::kFollowTheWork ? runs : fallback;
}

void StoreParallelRuns(int runs, OptionsStore& store) {
    store.WriteOption(kParallelRunsKey, QString::number(runs));
}

RememberedFolders RestoreFolders(const OptionsStore& store) {
    // Paths come back exactly as stored: they are not trimmed, since spaces can belong to a
    // folder's name, and nothing here checks that the folder still exists.
    return {store.ReadOption(kOutputFolderKey, QString()),
            store.ReadOption(kInputFolderKey, QString())};
}

void StoreFolders(const RememberedFolders& folders, OptionsStore& store) {
    store.WriteOption(kOutputFolderKey, folders.output);
    store.WriteOption(kInputFolderKey, folders.input);
}

ExistingChoice RestoreExistingChoice(const OptionsStore& store) {
    const QString text = store.ReadOption(kExistingChoiceKey, QString()).trimmed();
    for (const auto& [choice, name] : kExistingChoiceTexts) {
        // The comparison is case-sensitive, so a stored "replace" does not count as Replace and
        // ends as KeepBoth below.
        if (text == QLatin1String(name)) {
            return choice;
        }
    }
    return ExistingChoice::KeepBoth;
}

void StoreExistingChoice(ExistingChoice choice, OptionsStore& store) {
    for (const auto& [value, name] : kExistingChoiceTexts) {
        if (value == choice) {
            store.WriteOption(kExistingChoiceKey, QLatin1String(name));
        }
    }
}

// The states are mapped by name because the numbers differ: Qt counts partially checked as 1 and
// checked as 2, while the stored form has 1 for checked and 2 for greyed. A plain cast would swap
// the two.
engine::CheckValue ToCheckValue(Qt::CheckState state) {
    switch (state) {
        case Qt::Checked:
            return engine::CheckValue::Checked;
        case Qt::PartiallyChecked:
            return engine::CheckValue::Grayed;
        case Qt::Unchecked:
            break;
    }
    return engine::CheckValue::Unchecked;
}

// The reverse mapping; a value outside the enum would also end as unchecked.
Qt::CheckState ToCheckState(engine::CheckValue value) {
    switch (value) {
        case engine::CheckValue::Checked:
            return Qt::Checked;
        case engine::CheckValue::Grayed:
            return Qt::PartiallyChecked;
        case engine::CheckValue::Unchecked:
            break;
    }
    return Qt::Unchecked;
}

std::optional<engine::CheckValue> ParseCheckValue(const QString& text) {
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    // The range is tested before the cast, which would accept any number. As the stored digit is
    // the enumerator's own value, renumbering CheckValue would change the meaning of options
    // already stored.
    if (!isNumber || number < 0 || number > 2) {
        return std::nullopt;
    }
    return static_cast<engine::CheckValue>(number);
}

QString BooleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

std::optional<bool> ParseBoolean(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(u"True", Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (trimmed.compare(u"False", Qt::CaseInsensitive) == 0) {
        return false;
    }
    // Anything other than the two words is tried as a number, and each nonzero one is true: "-1"
    // and "0.5" read as true, "0.0" as false. "yes" or empty text gives no value, so the caller
    // leaves its button alone.
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    if (!isNumber) {
        return std::nullopt;
    }
    return number != 0.0;
}

void SetOptionSelected(QRadioButton* button, bool selected) {
    if (selected) {
        // Checking an auto-exclusive button makes Qt clear its siblings, so when both of a pair
        // are stored as "True", the one restored last stays selected.
        button->setChecked(true);
        return;
    }
    // An exclusive button refuses to be cleared on its own.
    const bool exclusive = button->autoExclusive();
    // Exclusivity is lifted only around the clearing and then put back as it was found; left off,
    // the button would no longer clear its sibling when the user selects it.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}

}  // namespace window
