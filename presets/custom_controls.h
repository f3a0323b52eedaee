#pragma once

#include <QString>
#include <functional>

#include "presets/controls.h"

namespace presets {

// Sets one control's enabled state.
using SetControlEnabled = std::function<void(Control control, bool enabled)>;

// Enables the twelve custom option controls when the preset list's text is
// exactly "Custom Format" and disables them otherwise; every control is set on
// every call, in the order Combo9, Combo2 .. Combo8, Check1, Check2, Option1,
// Option2.
void UpdateCustomControls(const QString& combo1Text, const SetControlEnabled& setEnabled);

}  // namespace presets
