#pragma once

#include <QString>

namespace window {

// A tooltip that shows `text` as it is, line by line: Qt takes any tooltip
// that looks like markup for rich text, and a file name may hold "<b>".
QString PlainToolTip(const QString& text);

}  // namespace window
