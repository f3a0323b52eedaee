#pragma once

#include <QWidget>

#include "presets/controls.h"

namespace window {

// The preset list and the custom option controls are found by their object
// names, so that the table of controls stays the one list of them. None when
// the window has no such control of that class.
template <class Widget = QWidget>
Widget* FindControl(const QWidget& form, presets::Control control) {
    return form.findChild<Widget*>(presets::ControlName(control));
}

}  // namespace window
