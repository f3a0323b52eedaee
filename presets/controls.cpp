/*
 * Turns a control's table name into a QString, reading it as Latin-1.
 */
#include "presets/controls.h"

namespace presets {

QString ControlName(Control control) {
    return QString::fromLatin1(Info(control).Name);
}

}  // namespace presets
