// Life cycle of the button: creation, showing, hiding, resizing and how the
// window shows what the control has drawn.
#include "controls/button/button.h"

#include <QPainter>
#include <QPalette>
#include <QShowEvent>

#include "platform/color_value.h"

Button::Button(QWidget* parent) : QWidget(parent), font_(platform::ControlFont()) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    redrawEnabled_ = true;
    // A control made in code is a new instance without a form around it.
    InitProperties(QString(), font_);
}

Button::~Button() = default;

void Button::paintEvent(QPaintEvent* /*event*/) {
    if (captureLock_) {
        return;
    }
    // Moved to a screen of another scale: drawn again at its resolution.
    if (surface_.Scale() != devicePixelRatioF() && !surface_.IsNull()) {
        PaintButton(lastState_, true);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, surface_.Image());
}

void Button::resizeEvent(QResizeEvent* /*event*/) {
    HandleResize();
}

void Button::showEvent(QShowEvent* /*event*/) {
    if (buttonType_ == TypeTransparent) {
        if (backgroundSnapshot_.IsNull()) {
            backgroundSnapshot_ = platform::RasterSurface(width(), height());
        }
        CaptureBackground();
    }
    redrawEnabled_ = true;
    ComputeColors();
    PaintButton(StateUp, true);
}

void Button::hideEvent(QHideEvent* /*event*/) {
    redrawEnabled_ = false;
    // A hidden window is never under the pointer: the leave poll would notice at once.
    if (trackingLeave_) {
        ApplyLeaveRule();
    }
}

void Button::changeEvent(QEvent* event) {
    // The host may enable or disable the window directly; the property follows.
    if (event->type() == QEvent::EnabledChange) {
        const bool explicitlyEnabled = !testAttribute(Qt::WA_ForceDisabled);
        if (explicitlyEnabled != enabled_) {
            setEnabled(explicitlyEnabled);
        }
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        AmbientChanged();
    }
    QWidget::changeEvent(event);
}

void Button::AmbientChanged() {
    ComputeColors();
    PaintButton(lastState_, true);
}

void Button::setDesignTime(bool designTime) {
    designTime_ = designTime;
}

void Button::setDisplayAsDefault(bool isDefault) {
    if (displayAsDefault_ == isDefault) {
        return;
    }
    displayAsDefault_ = isDefault;
    AmbientChanged();
    QAccessible::State changed;
    changed.defaultButton = true;
    NotifyAccessibleState(changed);
}

void Button::NotifyChanged(const char* name) {
    emit PropertyChanged(QString::fromLatin1(name));
}

buttoncolors::ColorInputs Button::CurrentColorInputs() const {
    buttoncolors::ColorInputs inputs;
    inputs.ColorScheme = colorScheme_;
    inputs.ButtonType = buttonType_;
    inputs.SoftBevel = softBevel_;
    inputs.BackColor = backColor_;
    inputs.ForeColor = foreColor_;
    inputs.ForeOver = foreOver_;
    inputs.MaskColor = maskColor_;
    if (colorScheme_ == buttoncolors::SchemeParent) {
        inputs.ParentBackColor = ParentBackColor();
        inputs.ParentTextColor = ParentTextColor();
    }
    return inputs;
}

void Button::ComputeColors() {
    colors_ = buttoncolors::ComputeColors(CurrentColorInputs());
}

// The parent paints its background and text in its palette's window colours.
std::uint32_t Button::ParentBackColor() const {
    const QWidget* source = parentWidget() ? parentWidget() : this;
    return platform::FromQColor(source->palette().color(QPalette::Window));
}

std::uint32_t Button::ParentTextColor() const {
    const QWidget* source = parentWidget() ? parentWidget() : this;
    return platform::FromQColor(source->palette().color(QPalette::WindowText));
}

// The parent's rendering of the area under the control, without the control:
// while the lock is set the control paints nothing, so the parent's background
// and any siblings below show through.
void Button::CaptureBackground() {
    QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    if (backgroundSnapshot_.IsNull()) {
        backgroundSnapshot_ = platform::RasterSurface(width(), height());
    }
    if (backgroundSnapshot_.IsNull()) {
        return;
    }
    captureLock_ = true;
    QImage capture(backgroundSnapshot_.Width(), backgroundSnapshot_.Height(), QImage::Format_RGB32);
    capture.fill(parent->palette().color(QPalette::Window));
    const QRect area(pos(), capture.size());
    parent->render(&capture, QPoint(), QRegion(area),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
    backgroundSnapshot_ = platform::RasterSurface(capture);
    captureLock_ = false;
}
