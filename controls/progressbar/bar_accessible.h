#pragma once

#include <QAccessibleWidget>

class XP_ProgressBar;

// What assistive technology learns of an XP_ProgressBar: a progress bar whose
// value interface gives Min, Max and Value as the host set them, named by its
// caption while it shows one.
class XP_ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit XP_ProgressBarAccessible(XP_ProgressBar* bar);

    void* interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    // The bar shows progress; only its host moves it.
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

  private:
    XP_ProgressBar* bar() const;
};

// The factory QAccessible::installFactory takes: the interface of an XP_ProgressBar, or none.
QAccessibleInterface* XP_ProgressBarAccessibleFactory(const QString& className, QObject* object);
