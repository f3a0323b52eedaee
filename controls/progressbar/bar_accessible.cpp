/*
 * Answers accessibility queries by reading the bar at the moment of asking, so no copy of its
 * values can grow stale. The factory makes one interface for a bar, and interface_cast opens the
 * way to the value methods.
 */
#include "controls/progressbar/bar_accessible.h"

#include "controls/progressbar/xp_progressbar.h"

XP_ProgressBarAccessible::XP_ProgressBarAccessible(XP_ProgressBar* bar)
    : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

XP_ProgressBar* XP_ProgressBarAccessible::bar() const {
    // The constructor accepts nothing but an XP_ProgressBar, which is why the unchecked cast
    // holds.
    return static_cast<XP_ProgressBar*>(widget());
}

void* XP_ProgressBarAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::ValueInterface) {
        // The cast has to be made here: the value interface is a second base class, and a void
        // pointer can no longer be adjusted to it.
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
}

QString XP_ProgressBarAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name:
            // A name set by the host goes before the caption.
            if (!widget()->accessibleName().isEmpty()) {
                return widget()->accessibleName();
            }
            return bar()->ShowText() ? bar()->CaptionText() : QString();
        case QAccessible::Value:
            return bar()->CaptionText();
        default:
            return QAccessibleWidget::text(t);
    }
}

QVariant XP_ProgressBarAccessible::currentValue() const {
    return bar()->Value();
}

void XP_ProgressBarAccessible::setCurrentValue(const QVariant& /*value*/) {}

QVariant XP_ProgressBarAccessible::maximumValue() const {
    return bar()->Max();
}

QVariant XP_ProgressBarAccessible::minimumValue() const {
    return bar()->Min();
}

QVariant XP_ProgressBarAccessible::minimumStepSize() const {
    return 0;
}

QAccessibleInterface* XP_ProgressBarAccessibleFactory(const QString& className, QObject* object) {
    // The exact class name is compared, so a subclass with its own meta-object gets no interface
    // from here.
    if (className != QLatin1String(XP_ProgressBar::staticMetaObject.className())) {
        return nullptr;
    }
    auto* bar = qobject_cast<XP_ProgressBar*>(object);
    return bar != nullptr ? new XP_ProgressBarAccessible(bar) : nullptr;
}
