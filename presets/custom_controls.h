#pragma once

#include <QString>
#include <functional>

#include "presets/controls.h"

namespace presets {

// Sets one control's enabled state.
using SetControlEnabled = std::function<void(Control control, bool enabled)>;

// Enables the custom option controls when the preset list's text is exactly
// "Custom Format" and disables them otherwise; every control is set on every
// call: Combo9 first, then the others in the order of the table of controls
// (Combo2 .. Combo8, Check1, Check2, Option1, Option2).
void UpdateCustomControls(const QString& combo1Text, const SetControlEnabled& setEnabled);

}  // namespace presets
