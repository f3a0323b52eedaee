#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The box that tells why a conversion failed, with the converter's last lines.
namespace window {

// Shows the box; tests capture what it would show.
class FailureBoxes {
  public:
    virtual ~FailureBoxes() = default;

    // A modal box with text ("Conversion Failed: ...") and the converter's
    // last lines, which the user can select and copy; returns when closed.
    virtual void ShowFailure(QWidget* parent, const QString& text, const QString& title,
                             const QStringList& lastLines) = 0;
};

class DesktopFailureBoxes : public FailureBoxes {
  public:
    void ShowFailure(QWidget* parent, const QString& text, const QString& title,
                     const QStringList& lastLines) override;
};

// The box itself: the text in the window's heading style, the lines in a
// read-only monospace area, and a Close button.
class FailureBox : public QDialog {
    Q_OBJECT
  public:
    FailureBox(QWidget* parent, const QString& text, const QString& title,
               const QStringList& lastLines);

    QLabel* Message() const { return message_; }
    QPlainTextEdit* Lines() const { return lines_; }
    QPushButton* CloseButton() const { return close_; }

  private:
    QLabel* message_;
    QPlainTextEdit* lines_;
    QPushButton* close_;
};

}  // namespace window
