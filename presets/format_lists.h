#pragma once

#include <QList>
#include <QStringList>

#include "presets/controls.h"

namespace presets {

struct FormatList {
    Control List;
    QStringList Items;  // in the order they are appended
};

// The nine drop-down lists' items, list after list in the order they are
// filled: Combo1, Combo2, Combo4, Combo3, Combo7, Combo8, Combo5, Combo6, Combo9.
QList<FormatList> FillFormatLists();

}  // namespace presets
