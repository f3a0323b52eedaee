#pragma once

#include "window/form1_layout.h"

namespace window {

class QueuePanel;

// Tab goes through the steps in the order the user takes them: the input
// "....." and its path, the output "....." and its folder, the status line
// (while it is a link), the format list and the custom options, "Cancel" and
// "Convert", the queue's controls, then the web links from left to right
// and the one at the bottom. Safe to call again once controls are added to
// the custom panels.
void SetTabOrder(const Form1Controls& controls, const QueuePanel& queue);

}  // namespace window
