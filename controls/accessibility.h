#pragma once

#include <QAccessible>

#include "controls/button/button_accessible.h"
#include "controls/progressbar/bar_accessible.h"

namespace controls {

// Makes the owner-drawn controls known to assistive technology (link both
// control libraries). Call it once
// the application object exists and before the first control is made (an
// interface asked for earlier is the generic one and stays cached); calling it
// again changes nothing.
inline void InstallAccessibility() {
    QAccessible::installFactory(&ButtonAccessibleFactory);
    QAccessible::installFactory(&XP_ProgressBarAccessibleFactory);
}

}  // namespace controls
