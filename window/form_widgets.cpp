#include "window/form_widgets.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/color_value.h"

namespace window {

Panel::Panel(QWidget* parent, std::uint32_t outlineColor, int sides)
    : QWidget(parent), outline_(platform::ToQColor(outlineColor)), sides_(sides) {}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int right = width() - 1;
    const int bottom = height() - 1;
    painter.setPen(outline_);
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
    : QWidget(parent), alignment_(alignment) {}

void CaptionLabel::setText(const QString& text) {
    text_ = text;
    UpdateToolTip();
    update();
}

void CaptionLabel::setColor(std::uint32_t color) {
    color_ = platform::ToQColor(color);
    update();
}

bool CaptionLabel::IsElided() const {
    return fontMetrics().horizontalAdvance(text_) > width();
}

void CaptionLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_);
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, width());
    painter.drawText(rect(), static_cast<int>(alignment_) | Qt::TextSingleLine, shown);
}

void CaptionLabel::resizeEvent(QResizeEvent*) {
    UpdateToolTip();
}

void CaptionLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        UpdateToolTip();
    }
    QWidget::changeEvent(event);
}

void CaptionLabel::showEvent(QShowEvent* event) {
    UpdateToolTip();
    QWidget::showEvent(event);
}

void CaptionLabel::UpdateToolTip() {
    if (isVisible()) {
        setToolTip(IsElided() ? text_ : QString());
    }
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Click();
    }
}

}  // namespace window
