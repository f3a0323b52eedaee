/*
 * Dresses the label as a link or as plain text by link.kind; the link itself is not kept here, so
 * the caller must hold on to it for the click.
 */
#include "window/status_link.h"

#include <QAccessible>

#include "window/picture_resources.h"
#include "window/plain_tooltip.h"

namespace window {

void ShowStatus(LinkLabel& label, const QString& text, const StatusLink& link) {
    const bool isLink = link.kind != StatusLink::Kind::None;
    QFont font = label.font();
    // Set either way, so a label that was a link turns plain again.
    font.setUnderline(isLink);
    label.setFont(font);
    if (isLink) {
        label.setCursor(LinkCursor());
    } else {
        label.unsetCursor();
    }
    label.SetActive(isLink);
    label.setText(text);
    // A screen reader tells the user the news without the focus moving there.
    QAccessibleEvent changed(&label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    switch (link.kind) {
        case StatusLink::Kind::ShowResult:
            label.setToolTip(PlainToolTip(link.resultPath));
            break;
        case StatusLink::Kind::ShowFailure:
            // Repeats the whole status text above the hint.
            label.setToolTip(
                PlainToolTip(text + QStringLiteral("\nClick for the converter's last lines")));
            break;
        case StatusLink::Kind::None:
            break;
    }
}

}  // namespace window
