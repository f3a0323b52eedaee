/*
 * Paints the window's panels, lines and labels directly with QPainter and turns one kind of label
 * into a link. The label's setters only store a value and call update(), so drawing happens later,
 * in paintEvent, from the stored fields. The tooltip depends on text, width and font, so setText
 * and the resize, font-change and show handlers lead to UpdateToolTip. LinkLabel adds mouse and
 * keyboard input, and both go through Activate, which emits Click.
 */
#include "window/form_widgets.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "platform/color_value.h"
#include "window/elided_text.h"
#include "window/link_accessible.h"
#include "window/plain_tooltip.h"

namespace window {

Panel::Panel(QWidget* parent, std::uint32_t outlineColor, int sides)
    : QWidget(parent), outline_(platform::ToQColor(outlineColor)), sides_(sides) {}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // A line covers both of its end points, so the last column is width() - 1: a panel 100 pixels
    // wide has its right side at x = 99, and a line at x = 100 would be clipped away.
    const int right = width() - 1;
    const int bottom = height() - 1;
    painter.setPen(outline_);
    // The sides are bits of one mask: Top | Bottom is 1 + 8 = 9, which passes this test and the
    // last one only.
    if (sides_ & Top) {
        painter.drawLine(0, 0, right, 0);
    }
    if (sides_ & Left) {
        painter.drawLine(0, 0, 0, bottom);
    }
    if (sides_ & Right) {
        painter.drawLine(right, 0, right, bottom);
    }
    if (sides_ & Bottom) {
        painter.drawLine(0, bottom, right, bottom);
    }
}

LineControl::LineControl(QWidget* parent, std::uint32_t color)
    : QWidget(parent), color_(platform::ToQColor(color)) {}

void LineControl::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), color_);
}

CaptionLabel::CaptionLabel(QWidget* parent, Qt::Alignment alignment)
    : QWidget(parent), alignment_(alignment) {
    InstallLabelAccessibility();
}

void CaptionLabel::setText(const QString& text) {
    text_ = text;
    UpdateToolTip();
    update();
}

void CaptionLabel::setColor(std::uint32_t color) {
    color_ = platform::ToQColor(color);
    update();
}

// Measures the whole text on one line; a text exactly as wide as the box still counts as fitting.
bool CaptionLabel::IsElided() const {
    return fontMetrics().horizontalAdvance(text_) > width();
}

void CaptionLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_);
    // Shortened afresh at each paint, while text_ stays whole for text() and the tooltip.
    const QString shown = ElidePathsFirst(text_, fontMetrics(), width());
    painter.drawText(rect(), static_cast<int>(alignment_) | Qt::TextSingleLine, shown);
}

void CaptionLabel::resizeEvent(QResizeEvent*) {
    UpdateToolTip();
}

void CaptionLabel::changeEvent(QEvent* event) {
    // A new font changes the width of the text without any resize event, so it has to be measured
    // again here.
    if (event->type() == QEvent::FontChange) {
        UpdateToolTip();
    }
    QWidget::changeEvent(event);
}

void CaptionLabel::showEvent(QShowEvent* event) {
    // Catches up on changes made while the label was hidden, which UpdateToolTip passed over. Qt
    // marks the widget visible before it sends this event, so the isVisible() test succeeds.
    UpdateToolTip();
    QWidget::showEvent(event);
}

void CaptionLabel::UpdateToolTip() {
    if (isVisible()) {
        // The empty string matters: it removes the tooltip of an earlier, longer text once the new
        // one fits.
        setToolTip(IsElided() ? PlainToolTip(text_) : QString());
    }
}

LinkLabel::LinkLabel(QWidget* parent, Qt::Alignment alignment) : CaptionLabel(parent, alignment) {
    // Reached by Tab only: a click opens the page without moving the focus.
    setFocusPolicy(Qt::TabFocus);
}

void LinkLabel::SetActive(bool active) {
    active_ = active;
    setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
    // The window may be inactive: it is its focus that must not stay here.
    if (!active && window()->focusWidget() == this) {
        // A changed focus policy does not take the focus from a widget that already holds it, so
        // it is handed on explicitly.
        focusNextChild();
    }
}

void LinkLabel::Activate() {
    emit Click();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The pressed widget receives the release wherever the pointer is by then, so dragging off the
    // label before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Activate();
    }
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (active_ && event->modifiers() == Qt::NoModifier) {
                Activate();
                return;
            }
            break;
        default:
            break;
    }
    // Keys not used here go to the base class, where QWidget ignores them so that the parent can
    // handle them.
    CaptionLabel::keyPressEvent(event);
}

// The focus is seen where the keyboard is, as on the buttons.
void LinkLabel::paintEvent(QPaintEvent* event) {
    // The text comes first so that the focus frame lies on top. The base class's painter has also
    // ended by the time the second one opens on the same widget.
    CaptionLabel::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = Qt::white;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

}  // namespace window
