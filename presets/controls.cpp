#include "presets/controls.h"

namespace presets {

QString ControlName(Control control) {
    switch (control) {
        case Control::Combo1:
            return QStringLiteral("Combo1");
        case Control::Combo2:
            return QStringLiteral("Combo2");
        case Control::Combo3:
            return QStringLiteral("Combo3");
        case Control::Combo4:
            return QStringLiteral("Combo4");
        case Control::Combo5:
            return QStringLiteral("Combo5");
        case Control::Combo6:
            return QStringLiteral("Combo6");
        case Control::Combo7:
            return QStringLiteral("Combo7");
        case Control::Combo8:
            return QStringLiteral("Combo8");
        case Control::Combo9:
            return QStringLiteral("Combo9");
        case Control::Check1:
            return QStringLiteral("Check1");
        case Control::Check2:
            return QStringLiteral("Check2");
        case Control::Option1:
            return QStringLiteral("Option1");
        case Control::Option2:
            return QStringLiteral("Option2");
    }
    return {};
}

}  // namespace presets
