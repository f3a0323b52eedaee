#include "window/tab_order.h"

#include <QSpinBox>
#include <QTreeWidget>

#include "controls/button/button.h"
#include "window/queue_panel.h"

namespace window {
namespace {

// The panel's own controls in the order they were made, which is top to
// bottom; the parts of a compound control (an editable list's text) follow it.
void AddFocusable(const QWidget* panel, QWidgetList& chain) {
    for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->focusPolicy() & Qt::TabFocus) {
            chain << child;
        }
    }
}

}  // namespace

void SetTabOrder(const Form1Controls& c, const QueuePanel& queue) {
    QWidgetList chain{c.Command2, c.Text1, c.Button1, c.Text2, c.Label9, c.Combo1};
    AddFocusable(c.Frame1, chain);
    AddFocusable(c.Frame2, chain);
    chain << c.Command4 << c.Command3 << c.Command1 << queue.RunsField() << queue.Rows()
          << queue.RemoveButton() << queue.ClearButton() << c.Label21 << c.Label23 << c.Label20
          << c.Label19 << c.Label22;
    // Qt leaves a control that takes no focus just now where it is; the
    // status line takes it only while it is a link, and keeps its place.
    QWidgetList unfocusable;
    for (QWidget* widget : chain) {
        if (widget->focusPolicy() == Qt::NoFocus) {
            unfocusable << widget;
            widget->setFocusPolicy(Qt::TabFocus);
        }
    }
    for (qsizetype at = 1; at < chain.size(); ++at) {
        QWidget::setTabOrder(chain[at - 1], chain[at]);
    }
    for (QWidget* widget : unfocusable) {
        widget->setFocusPolicy(Qt::NoFocus);
    }
}

}  // namespace window
