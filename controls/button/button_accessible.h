#pragma once

#include <QAccessibleWidget>

class Button;

// What assistive technology learns of a Button: a push button, or a check box
// for the check type, named by its caption as it reads, with its pressed,
// checked, default and focus states and a press action that clicks it.
class ButtonAccessible : public QAccessibleWidget {
  public:
    explicit ButtonAccessible(Button* button);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

  private:
    Button* button() const;
    QString AccessKeyText() const;
};

// The factory QAccessible::installFactory takes: the interface of a Button, or none.
QAccessibleInterface* ButtonAccessibleFactory(const QString& className, QObject* object);
