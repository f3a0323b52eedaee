#pragma once

#include <QString>

namespace presets {

// The window's drop-down lists and custom option controls, by their names.
enum class Control {
    Combo1,
    Combo2,
    Combo3,
    Combo4,
    Combo5,
    Combo6,
    Combo7,
    Combo8,
    Combo9,
    Check1,
    Check2,
    Option1,
    Option2,
};

// "Combo1", "Check2", ...: the control's name, also its object name in the window.
QString ControlName(Control control);

}  // namespace presets
