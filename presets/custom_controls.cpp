#include "presets/custom_controls.h"

#include <array>

#include "presets/preset_catalogue.h"

namespace presets {
namespace {

constexpr std::array kCustomControls = {
    Control::Combo9, Control::Combo2, Control::Combo3,  Control::Combo4,
    Control::Combo5, Control::Combo6, Control::Combo7,  Control::Combo8,
    Control::Check1, Control::Check2, Control::Option1, Control::Option2,
};

}  // namespace

void UpdateCustomControls(const QString& combo1Text, const SetControlEnabled& setEnabled) {
    const bool enabled = combo1Text == QLatin1String(kCustomFormat);
    for (Control control : kCustomControls) {
        setEnabled(control, enabled);
    }
}

}  // namespace presets
