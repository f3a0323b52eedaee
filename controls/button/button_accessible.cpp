/*
 * Answers assistive technology's questions about a Button from the control's live state and turns
 * its requests into clicks. Nothing is cached: queries read the control's getters through button()
 * and add to what QAccessibleWidget reports. Actions go the other way, through doAction into
 * Button::Activate. ButtonAccessibleFactory creates the interface for a widget, and Button's two
 * notification methods announce changes, after which a listener comes back here for the new
 * values.
 */
#include "controls/button/button_accessible.h"

#include <QKeySequence>

#include "controls/button/button.h"
#include "controls/button/button_rules.h"

ButtonAccessible::ButtonAccessible(Button* button)
    : QAccessibleWidget(button, QAccessible::PushButton) {}

Button* ButtonAccessible::button() const {
    return static_cast<Button*>(widget());
}

QAccessible::Role ButtonAccessible::role() const {
    return button()->CheckBoxBehaviour() ? QAccessible::CheckBox : QAccessible::PushButton;
}

QString ButtonAccessible::AccessKeyText() const {
    const QChar key = button()->AccessKey();
    if (key.isNull()) {
        return {};
    }
    // The access key is kept in lower case, while Qt::Key letter codes equal the upper-case
    // characters: 's' (0x73) must become 'S' (0x53) to match Qt::Key_S.
    return QKeySequence(
               QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key.toUpper().unicode())))
        .toString(QKeySequence::NativeText);
}

QString ButtonAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name:
            // A name the host gave the control wins over its caption.
            if (!widget()->accessibleName().isEmpty()) {
                return widget()->accessibleName();
            }
            return buttonrules::CaptionWithoutAccessKey(button()->Caption());
        case QAccessible::Accelerator:
            return AccessKeyText();
        default:
            return QAccessibleWidget::text(t);
    }
}

QAccessible::State ButtonAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    const Button* b = button();
    const bool checkType = b->CheckBoxBehaviour();
    // A checked check button is drawn down; that is its checked state, not a press.
    state.pressed = b->LastState() == Button::StateDown && !(checkType && b->Value());
    state.checkable = checkType;
    state.checked = checkType && b->Value();
    // The window and the control each have an enabled flag; either one being off reports the
    // button as disabled.
    state.disabled = state.disabled || !b->Enabled();
    state.focused = state.focused || b->HasFocus();
    state.defaultButton = b->DisplayAsDefault();
    state.hotTracked = b->Hovering();
    return state;
}

QStringList ButtonAccessible::actionNames() const {
    QStringList names;
    if (widget()->isEnabled() && button()->Enabled()) {
        names << pressAction();
        if (button()->CheckBoxBehaviour()) {
            names << toggleAction();
        }
    }
    return names + QAccessibleWidget::actionNames();
}

void ButtonAccessible::doAction(const QString& actionName) {
    if (!widget()->isEnabled()) {
        return;
    }
    // Press and toggle share one path, because Activate itself changes Value for the check type.
    // Toggle on a plain button falls through to the base class.
    if (actionName == pressAction() ||
        (actionName == toggleAction() && button()->CheckBoxBehaviour())) {
        button()->Activate();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList ButtonAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction()) {
        const QString key = AccessKeyText();
        return key.isEmpty() ? QStringList{} : QStringList{key};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

QAccessibleInterface* ButtonAccessibleFactory(const QString& className, QObject* object) {
    // Null tells Qt that this factory does not serve the class, so it can ask another one.
    // QAccessible takes ownership of an interface that is returned.
    if (className != QLatin1String(Button::staticMetaObject.className())) {
        return nullptr;
    }
    auto* button = qobject_cast<Button*>(object);
    return button != nullptr ? new ButtonAccessible(button) : nullptr;
}

// The control's own notifications live here, beside the interface that answers them.
void Button::NotifyAccessibleState(const QAccessible::State& changed) {
    // The flags set in changed say which states differ, not their new values. Listeners read those
    // through state(), so update the control's fields before calling this.
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

// The event carries no text, so the new caption or name must already be stored when it is sent.
void Button::NotifyAccessibleName() {
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
