/*
 * Carries option values between the window's controls and a key/value store as text. One table
 * ties a key, a default text and a control together; restoring walks it through a separate index
 * order, while storing walks it from top to bottom. A variant of three control types decides how
 * text is applied or read back. The parsers return nothing for text they can't read, and the
 * control then stays as it was.
 */
#include "window/stored_options.h"

#include <array>
#include <variant>

namespace window {
namespace {

using OptionControl = std::variant<QComboBox*, QCheckBox*, QRadioButton*>;

// One row of the table. Control is a borrowed pointer, and its variant type selects the conversion
// between control and text.
struct StoredOption {
    const char* Key;
    const char* Default;
    OptionControl Control;
};

// Row positions matter: kRestoreOrder refers to them by number, so a row inserted or moved here
// shifts what those numbers mean. Index 6, for instance, is "Op7".
std::array<StoredOption, 13> StoredOptions(const OptionControls& c) {
    return {{
        {"Op1", "AVI (MPEG4-XviD-Best Quality)", c.Combo1},
        {"Op2", "mpeg4", c.Combo2},
        {"Op3", "360", c.Combo3},
        {"Op4", "mp2", c.Combo4},
        {"Op5", "128", c.Combo5},
        {"Op6", "44100", c.Combo6},
        {"Op7", "29.97", c.Combo7},
        {"Op8", "320x240", c.Combo8},
        {"Op9", "0", c.Check1},
        {"Op10", "0", c.Check2},
        {"Op11", "False", c.Option1},
        {"Op12", "True", c.Option2},
        {"Op13", kDefaultExtension, c.Combo9},
    }};
}

// Indices into StoredOptions: "Op12" comes after "Op11", so a stored pair of
// selected option buttons ends with "Stereo".
constexpr std::array<int, 13> kRestoreOrder = {0, 1, 2, 6, 7, 3, 4, 5, 8, 9, 10, 11, 12};

// Merges several lambdas into one callable so that std::visit picks a handler by the pointer type
// held. A type added to OptionControl without a handler in each visit fails to compile.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

// An editable list takes the text as typed, listed or not, and currentText() later gives the same
// text back for storing.
void RestoreComboText(QComboBox* combo, const QString& text) {
    if (combo->isEditable()) {
        combo->setEditText(text);
        return;
    }
    // A selection-only list takes only one of its items; any other text
    // leaves it without a selection.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void RestoreOption(const StoredOption& option, const QString& text) {
    std::visit(Overloaded{
                   [&](QComboBox* combo) { RestoreComboText(combo, text); },
                   [&](QCheckBox* check) {
                       // Text such as "3" or "yes" parses to nothing, which keeps the present
                       // check state.
                       if (const auto value = ParseCheckValue(text)) {
                           check->setCheckState(ToCheckState(*value));
                       }
                   },
                   [&](QRadioButton* button) {
                       if (const auto selected = ParseBoolean(text)) {
                           SetOptionSelected(button, *selected);
                       }
                   },
               },
               option.Control);
}

QString OptionText(const StoredOption& option) {
    return std::visit(
        Overloaded{
            [](QComboBox* combo) { return combo->currentText(); },
            [](QCheckBox* check) {
                return QString::number(static_cast<int>(ToCheckValue(check->checkState())));
            },
            [](QRadioButton* button) { return BooleanText(button->isChecked()); },
        },
        option.Control);
}

}  // namespace

// With "True" stored for both "Op11" and "Op12", the second selection wins if the buttons exclude
// each other.
void RestoreOptions(const OptionsStore& store, const OptionControls& controls) {
    const auto options = StoredOptions(controls);
    for (const int index : kRestoreOrder) {
        const StoredOption& option = options[index];
        const QString key = QString::fromLatin1(option.Key);
        RestoreOption(option, store.ReadOption(key, QString::fromLatin1(option.Default)));
    }
    // The default passed to ReadOption doesn't help when the text itself comes back empty, so the
    // extension is filled in here.
    if (controls.Combo9->currentText().isEmpty()) {
        controls.Combo9->setEditText(QString::fromLatin1(kDefaultExtension));
    }
}

void StoreOptions(const OptionControls& controls, OptionsStore& store) {
    for (const StoredOption& option : StoredOptions(controls)) {
        store.WriteOption(QString::fromLatin1(option.Key), OptionText(option));
    }
}

presets::CheckValue ToCheckValue(Qt::CheckState state) {
    switch (state) {
        case Qt::Checked:
            return presets::CheckValue::Checked;
        case Qt::PartiallyChecked:
            return presets::CheckValue::Grayed;
        case Qt::Unchecked:
            break;
    }
    return presets::CheckValue::Unchecked;
}

Qt::CheckState ToCheckState(presets::CheckValue value) {
    switch (value) {
        case presets::CheckValue::Checked:
            return Qt::Checked;
        case presets::CheckValue::Grayed:
            return Qt::PartiallyChecked;
        case presets::CheckValue::Unchecked:
            break;
    }
    return Qt::Unchecked;
}

// The range check must come before the cast, which relies on the enum's numbers being 0 to 2. " 2
// " gives Grayed; "3", "-1" and "1.0" give nothing.
std::optional<presets::CheckValue> ParseCheckValue(const QString& text) {
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    if (!isNumber || number < 0 || number > 2) {
        return std::nullopt;
    }
    return static_cast<presets::CheckValue>(number);
}

QString BooleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The words are tried first, then numbers, where anything but zero is true: "-1" gives true, "0.0"
// false, "yes" nothing.
std::optional<bool> ParseBoolean(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(u"True", Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (trimmed.compare(u"False", Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    if (!isNumber) {
        return std::nullopt;
    }
    return number != 0.0;
}

void SetOptionSelected(QRadioButton* button, bool selected) {
    if (selected) {
        button->setChecked(true);
        return;
    }
    // An exclusive button refuses to be cleared on its own.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    // Exclusivity returns only after the button is clear, so later selections exclude each other
    // as before.
    button->setAutoExclusive(exclusive);
}

}  // namespace window
