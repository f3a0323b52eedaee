// Mouse, keyboard, focus and access key: which look is drawn, when the
// events are raised and how the pointer's entry and leaving are noticed.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>

#include "controls/button/button.h"
#include "controls/button/button_rules.h"

namespace {

// The host's mouse-button codes.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;
// The host's key codes.
constexpr int kKeyReturn = 13;
constexpr int kKeySpace = 32;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;

// Packs the buttons into one bit set, so left and right held together give 1 + 2 = 3. A press or
// release passes a single button here, a move passes the whole held set. A button other than these
// three adds nothing and gives 0.
int ButtonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) {
        code |= kLeftButton;
    }
    if (buttons & Qt::RightButton) {
        code |= kRightButton;
    }
    if (buttons & Qt::MiddleButton) {
        code |= kMiddleButton;
    }
    return code;
}

// Shift 1, Ctrl 2, Alt 4.
int ShiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) {
        code |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        code |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        code |= 4;
    }
    return code;
}

// The host's key codes: letters and digits are their upper-case characters;
// keys without a code of their own give 0.
int KeyCode(int qtKey) {
    // Qt numbers these keys by their upper-case character, so they pass through unchanged: Key_A
    // is already 65, whether or not Shift is down.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        // F1 gives 112 and F24 gives 135, the largest code this function returns, so a result
        // still fits the 8 bits of lastKey_.
        return 112 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as a key of its own. It shares the code of Tab, and the Shift shows
        // up in ShiftCode instead.
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kKeyReturn;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return kKeySpace;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return kKeyLeft;
        case Qt::Key_Up:
            return kKeyUp;
        case Qt::Key_Right:
            return kKeyRight;
        case Qt::Key_Down:
            return kKeyDown;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        default:
            return 0;
    }
}

}  // namespace

// Asks which widget lies at that point of the screen rather than comparing with the rectangle, so
// a spot covered by another widget counts as outside. This matters while a button is held, because
// moves and releases then reach the control from beyond its edges too.
bool Button::IsPointerOver(const QPointF& localPos) const {
    return QApplication::widgetAt(mapToGlobal(localPos).toPoint()) == this;
}

// MouseDown is raised before the button is remembered and the down look drawn, so handlers run
// against the previous look. lastButton_ outlives the press: ApplyClickRule reads it at the
// release. The right button is remembered as well but leaves the look alone.
void Button::HandleMouseDown(int button, int shift, float x, float y) {
    emit MouseDown(button, shift, x, y);
    lastButton_ = static_cast<std::uint8_t>(button);
    if (button != kRightButton) {
        PaintButton(StateDown, false);
    }
}

void Button::mousePressEvent(QMouseEvent* event) {
    // A fresh press ends the suppression set by an earlier double click, so its own release can
    // click again.
    releaseAfterDoubleClick_ = false;
    const QPointF at = event->position();
    HandleMouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()),
                    static_cast<float>(at.x()), static_cast<float>(at.y()));
}

void Button::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers this event in place of the second press, so for the other buttons it is passed
    // on as an ordinary press.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    // The second press of a double click: one more down look, no click. The
    // press keeps the mouse on the control until the release.
    releaseAfterDoubleClick_ = true;
    // Runs only if the press before was the left one. MouseDown is raised again here, with shift 0
    // and position (0, 0) instead of the event's own values.
    if (lastButton_ == kLeftButton) {
        HandleMouseDown(kLeftButton, 0, 0.0F, 0.0F);
    }
}

void Button::mouseMoveEvent(QMouseEvent* event) {
    // A move has no single button that caused it, so the held set is used. It is 0 while the
    // pointer merely passes over, which is what ApplyHoverRules takes for an entry.
    int button = ButtonCode(event->buttons());
    int shift = ShiftCode(event->modifiers());
    const QPointF at = event->position();
    auto x = static_cast<float>(at.x());
    auto y = static_cast<float>(at.y());
    emit MouseMove(button, shift, x, y);
    ApplyHoverRules(button, at);
    // The leave poll would find the pointer outside on its next tick.
    if (trackingLeave_ && !IsPointerOver(at)) {
        ApplyLeaveRule();
    }
}

// Decides the look from the held buttons and the pointer. Codes from 2 up, meaning right or middle
// held, even together with left (3), change nothing. Outside the control the look goes up;
// MouseOut is left to ApplyLeaveRule.
void Button::ApplyHoverRules(int button, const QPointF& localPos) {
    if (button >= kRightButton) {
        return;
    }
    if (!IsPointerOver(localPos)) {
        PaintButton(StateUp, false);
    } else if (button == 0 && !hovering_) {
        // Both flags are set before the paint and the event, so the paint runs with hovering_
        // already on. hovering_ then keeps further moves from raising MouseOver again, and
        // trackingLeave_ arms the matching MouseOut.
        trackingLeave_ = true;
        hovering_ = true;
        PaintButton(StateUp, true);
        emit MouseOver();
    } else if (button == kLeftButton) {
        hovering_ = true;
        PaintButton(StateDown, false);
        // The flag is on just for the paint above. With it off again, the first move after the
        // button is released counts as an entry, repaints the hover look and raises MouseOver.
        hovering_ = false;
    }
}

void Button::leaveEvent(QEvent* event) {
    // Leaving can be noticed here or in mouseMoveEvent. Whichever comes first clears
    // trackingLeave_, so one entry gives one MouseOut.
    if (trackingLeave_) {
        ApplyLeaveRule();
    }
    QWidget::leaveEvent(event);
}

void Button::ApplyLeaveRule() {
    trackingLeave_ = false;
    hovering_ = false;
    // The state is often up already and only the hover flag has changed, so the repaint is forced.
    PaintButton(StateUp, true);
    emit MouseOut();
}

void Button::mouseReleaseEvent(QMouseEvent* event) {
    int button = ButtonCode(event->button());
    int shift = ShiftCode(event->modifiers());
    const QPointF at = event->position();
    auto x = static_cast<float>(at.x());
    auto y = static_cast<float>(at.y());
    emit MouseUp(button, shift, x, y);
    if (button != kRightButton) {
        PaintButton(StateUp, false);
    }
    // Settled before the flag is cleared below. Dragging off the control and releasing there gives
    // MouseUp but no click.
    const bool completesClick =
        event->button() == Qt::LeftButton && !releaseAfterDoubleClick_ && IsPointerOver(at);
    releaseAfterDoubleClick_ = false;
    if (completesClick) {
        ApplyClickRule();
    }
}

// Checks the last press, not the release. Left pressed, then right pressed while left is held,
// leaves lastButton_ at 2, so releasing left does not click.
void Button::ApplyClickRule() {
    if (lastButton_ != kLeftButton || !enabled_) {
        return;
    }
    CompleteClick(true);
}

// Finishes a click from the mouse, the keyboard or the access key. The value is toggled before the
// paint so that the new value is what gets drawn, and Click comes last, when look and value are
// settled.
void Button::CompleteClick(bool forceRepaint) {
    if (checkBoxBehaviour_) {
        value_ = !value_;
    }
    PaintButton(StateUp, forceRepaint);
    // Draws at once instead of waiting for the event loop, so the up look is visible while a Click
    // handler is still running.
    repaint();
    if (checkBoxBehaviour_) {
        QAccessible::State changed;
        // The flag names which state has changed; it does not carry the new value, so it is true
        // for unchecking as well.
        changed.checked = true;
        NotifyAccessibleState(changed);
    }
    emit Click();
}

void Button::Activate() {
    // Stands in for a left press, since ApplyClickRule would otherwise refuse a click that follows
    // a right press. The enabled check still applies.
    lastButton_ = kLeftButton;
    ApplyClickRule();
}

void Button::keyPressEvent(QKeyEvent* event) {
    int keyCode = KeyCode(event->key());
    int shift = ShiftCode(event->modifiers());
    emit KeyDown(keyCode, shift);
    // Kept for keyReleaseEvent, which clicks only if Space was the last key pressed. Space, then A
    // before Space is let go, leaves 65 here and gives no click.
    lastKey_ = static_cast<std::uint8_t>(keyCode);
    switch (keyCode) {
        case kKeySpace:
            PaintButton(StateDown, false);
            break;
        case kKeyReturn:
            // Enter presses the focused button at once, as it does a push
            // button of the desktop; held down, it does not repeat the click.
            if (!event->isAutoRepeat()) {
                Activate();
            }
            break;
        case kKeyLeft:
        case kKeyUp:
            // The arrows walk the focus chain: left and up go back, right and down go forward.
            focusNextPrevChild(false);
            break;
        case kKeyRight:
        case kKeyDown:
            focusNextPrevChild(true);
            break;
        default:
            break;
    }
    // Keys that produce no text, such as the arrows, raise KeyDown alone. Typing a small a gives
    // KeyDown with 65 and KeyPress with 97. Only the first UTF-16 unit of the text is reported.
    if (!event->text().isEmpty()) {
        int keyAscii = event->text().front().unicode();
        emit KeyPress(keyAscii);
    }
}

void Button::keyReleaseEvent(QKeyEvent* event) {
    // Held keys repeat their presses; only the real release counts.
    if (event->isAutoRepeat()) {
        return;
    }
    int keyCode = KeyCode(event->key());
    int shift = ShiftCode(event->modifiers());
    emit KeyUp(keyCode, shift);
    if (lastKey_ == kKeySpace && keyCode == kKeySpace) {
        CompleteClick(false);
    }
}

void Button::focusInEvent(QFocusEvent* event) {
    hasFocus_ = true;
    // The state stays as it was and only the focus flag differs, so the repaint has to be forced.
    PaintButton(lastState_, true);
    QWidget::focusInEvent(event);
}

void Button::focusOutEvent(QFocusEvent* event) {
    hasFocus_ = false;
    PaintButton(lastState_, true);
    QWidget::focusOutEvent(event);
}

void Button::UpdateAccessKey() {
    // The old grab must go first, or the previous caption's key would stay taken beside the new
    // one. 0 stands for no grab.
    if (accessKeyShortcut_ != 0) {
        releaseShortcut(accessKeyShortcut_);
        accessKeyShortcut_ = 0;
    }
    accessKey_ = buttonrules::AccessKeyFromCaption(caption_);
    if (!accessKey_.isNull()) {
        // Qt's letter keys have upper-case codes, so an access key s has to become S to match
        // Key_S.
        accessKeyShortcut_ = grabShortcut(QKeySequence(QKeyCombination(
            Qt::AltModifier, static_cast<Qt::Key>(accessKey_.toUpper().unicode()))));
    }
}

void Button::setAccessKeysOnAlt(bool onAlt) {
    if (onAlt == accessKeysOnAlt_) {
        return;
    }
    accessKeysOnAlt_ = onAlt;
    // Alt goes to whichever widget has the focus: it is watched for the
    // whole application, and taken only when it is meant for this window.
    if (onAlt) {
        QApplication::instance()->installEventFilter(this);
    } else {
        QApplication::instance()->removeEventFilter(this);
        // With the filter gone the release of Alt is no longer seen, so the flag would otherwise
        // stay set.
        altHeld_ = false;
    }
    PaintButton(lastState_, true);
}

bool Button::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // The filter sees events for any object of the application, windows that are not
            // widgets included, so the widget check has to come before the cast.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->window() == window()) {
                SetAltHeld(event->type() == QEvent::KeyPress);
            }
            break;
        case QEvent::WindowDeactivate:
            // The release may go to another window (Alt+Tab).
            if (watched == window()) {
                SetAltHeld(false);
            }
            break;
        default:
            break;
    }
    // The filter only observes; the events go on to their receivers.
    return false;
}

void Button::SetAltHeld(bool held) {
    // A held Alt repeats its press, and one press may pass through several widgets; calls that
    // change nothing stop here without a repaint.
    if (held == altHeld_) {
        return;
    }
    altHeld_ = held;
    if (!accessKey_.isNull()) {
        PaintButton(lastState_, true);
    }
}

bool Button::event(QEvent* event) {
    // A grabbed shortcut arrives as an event of its own, not through keyPressEvent. It is matched
    // by the id that UpdateAccessKey stored; other shortcuts go to the base class.
    if (event->type() == QEvent::Shortcut &&
        static_cast<QShortcutEvent*>(event)->shortcutId() == accessKeyShortcut_) {
        Activate();
        return true;
    }
    return QWidget::event(event);
}
