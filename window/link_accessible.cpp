/*
 * Gives screen readers an interface for the window's two label classes. Qt hands the factory an
 * object and a class name; the factory answers with a link interface, a plain label interface or
 * null. The link interface keeps no state of its own: role, state and actions each ask the
 * LinkLabel whether it is active, so they change together.
 */
#include "window/link_accessible.h"

#include <QAccessibleWidget>

#include "window/form_widgets.h"

namespace window {
namespace {

class LabelAccessible : public QAccessibleWidget {
  public:
    explicit LabelAccessible(CaptionLabel* label, QAccessible::Role role = QAccessible::StaticText)
        : QAccessibleWidget(label, role) {}

    // The labels draw their captions themselves; Qt cannot read them there.
    QString text(QAccessible::Text kind) const override {
        // A name set with setAccessibleName() wins; the caption stands in only when none was set.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return static_cast<const CaptionLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

class LinkAccessible : public LabelAccessible {
  public:
    explicit LinkAccessible(LinkLabel* link) : LabelAccessible(link, QAccessible::Link) {}

    QAccessible::Role role() const override {
        return Link().IsActive() ? QAccessible::Link : QAccessible::StaticText;
    }

    QAccessible::State state() const override {
        QAccessible::State state = LabelAccessible::state();
        state.linked = Link().IsActive();
        return state;
    }

    QStringList actionNames() const override {
        return Link().IsActive() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override {
        // Checked again here, because the link may have turned inactive since the actions were
        // listed.
        if (action == pressAction() && Link().IsActive()) {
            Link().Activate();
        }
    }

  private:
    LinkLabel& Link() const { return *static_cast<LinkLabel*>(widget()); }
};

QAccessibleInterface* LabelInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(LinkLabel::staticMetaObject.className())) {
        return new LinkAccessible(static_cast<LinkLabel*>(object));
    }
    if (className == QLatin1String(CaptionLabel::staticMetaObject.className())) {
        return new LabelAccessible(static_cast<CaptionLabel*>(object));
    }
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

}  // namespace

void InstallLabelAccessibility() {
    // A static's initialiser runs once, so later calls do not register the factory again.
    static const bool installed = (QAccessible::installFactory(&LabelInterface), true);
    static_cast<void>(installed);
}

}  // namespace window
