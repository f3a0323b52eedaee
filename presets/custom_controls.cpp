/*
 * Decides one enabled state by an exact, case-sensitive comparison and passes it to the caller's
 * callback for each custom control.
 */
#include "presets/custom_controls.h"

#include "presets/preset_catalogue.h"

namespace presets {

void UpdateCustomControls(const QString& combo1Text, const SetControlEnabled& setEnabled) {
    const bool enabled = combo1Text == QLatin1String(kCustomFormat);
    // The extension list has always come first.
    setEnabled(Control::Combo9, enabled);
    // Combo9 was set above, so it is skipped here to avoid a second call.
    for (const ControlInfo& info : kControls) {
        if (IsCustomControl(info) && info.Id != Control::Combo9) {
            setEnabled(info.Id, enabled);
        }
    }
}

}  // namespace presets
