#pragma once

#include <QString>
#include <array>
#include <cstddef>

namespace presets {

// The window's preset list and its custom option controls.
enum class Control {
    Combo1,
    Combo2,
    Combo3,
    Combo4,
    Combo5,
    Combo6,
    Combo7,
    Combo8,
    Check1,
    Check2,
    Option1,
    Option2,
    Combo9,
};

enum class ControlKind {
    PresetList,    // selection only: it takes nothing but one of its items
    EditableList,  // any typed text
    CheckBox,      // unchecked, checked or greyed
    OptionButton,  // selected or not, one of a pair
};

struct ControlInfo {
    Control Id;
    const char* Name;  // also the widget's object name, by which the window finds it
    ControlKind Kind;
    const char* StoredKey;      // the window's stored option for the control
    const char* StoredDefault;  // its value while nothing is stored
};

// Every control, one row each, in the order of the enumeration and of the
// stored keys; the window builds, finds, restores and stores its controls
// from these rows, so a new control is one more row here.
inline constexpr std::array<ControlInfo, 13> kControls = {{
    {Control::Combo1, "Combo1", ControlKind::PresetList, "Op1", "AVI (MPEG4-XviD-Best Quality)"},
    {Control::Combo2, "Combo2", ControlKind::EditableList, "Op2", "mpeg4"},
    {Control::Combo3, "Combo3", ControlKind::EditableList, "Op3", "360"},
    {Control::Combo4, "Combo4", ControlKind::EditableList, "Op4", "mp2"},
    {Control::Combo5, "Combo5", ControlKind::EditableList, "Op5", "128"},
    {Control::Combo6, "Combo6", ControlKind::EditableList, "Op6", "44100"},
    {Control::Combo7, "Combo7", ControlKind::EditableList, "Op7", "29.97"},
    {Control::Combo8, "Combo8", ControlKind::EditableList, "Op8", "320x240"},
    {Control::Check1, "Check1", ControlKind::CheckBox, "Op9", "0"},
    {Control::Check2, "Check2", ControlKind::CheckBox, "Op10", "0"},
    {Control::Option1, "Option1", ControlKind::OptionButton, "Op11", "False"},
    {Control::Option2, "Option2", ControlKind::OptionButton, "Op12", "True"},
    {Control::Combo9, "Combo9", ControlKind::EditableList, "Op13", ".avi"},
}};

constexpr const ControlInfo& Info(Control control) {
    return kControls[static_cast<std::size_t>(control)];
}

// Every control but the preset list belongs to the custom format mode.
constexpr bool IsCustomControl(const ControlInfo& info) {
    return info.Kind != ControlKind::PresetList;
}

// "Combo1", "Check2", ...: the control's name, also its object name in the window.
QString ControlName(Control control);

static_assert(
    [] {
        for (std::size_t i = 0; i < kControls.size(); ++i) {
            if (kControls[i].Id != static_cast<Control>(i)) {
                return false;
            }
        }
        return true;
    }(),
    "Info() finds a control's row by its place");

}  // namespace presets
