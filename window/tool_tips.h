#pragma once

#include <QString>
#include <QWidget>

// What each control of the window is for, told by its tooltip.
namespace window {

// The tooltip of the control of that name; empty for a name not listed.
QString ToolTipFor(const QString& controlName);

// Gives each listed control under parent its tooltip. A text box keeps its
// own (its text, shown whole) while it holds one.
void SetToolTips(const QWidget& parent);

}  // namespace window
