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

// The box itself: the text in the window's heading style, what it means in
// plain words when the error is a common one, the lines in a read-only
// monospace area opened at the first error line, and a Close button.
class FailureBox : public QDialog {
    Q_OBJECT
  public:
    FailureBox(QWidget* parent, const QString& text, const QString& title,
               const QStringList& lastLines);

    QLabel* Message() const { return message_; }
    // Hidden when the lines hold no error the box can explain.
    QLabel* Hint() const { return hint_; }
    QPlainTextEdit* Lines() const { return lines_; }
    QPushButton* CloseButton() const { return close_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void MarkFirstErrorLine();

    QLabel* message_;
    QLabel* hint_;
    QPlainTextEdit* lines_;
    QPushButton* close_;
    // -1: no line tells of an error; the lines open at their top.
    qsizetype firstErrorLine_ = -1;
};

}  // namespace window
