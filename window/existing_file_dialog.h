#pragma once

#include <QDialog>
#include <QString>

#include "window/existing_choice.h"

class Button;
class QCheckBox;
class QLabel;

namespace window {

// The question about one destination that exists: "Replace", "Keep both" or
// "Skip", with "Do this for the rest", in the window's look (white, the
// heading's colour, the window's own buttons). Window-modal and opened
// without a loop of its own, so conversions that run go on while it waits.
// Closing it answers nothing.
class ExistingFileDialog : public QDialog {
    Q_OBJECT
  public:
    // `suggested` is the button that has the focus, the last choice made.
    ExistingFileDialog(QWidget* parent, const QString& destination, ExistingChoice suggested);

    Button* ChoiceButton(ExistingChoice choice) const;
    QCheckBox* ForTheRest() const { return forTheRest_; }
    QLabel* Message() const { return message_; }

  signals:
    void Chosen(ExistingChoice choice, bool forTheRest);

  private:
    QLabel* message_;
    QCheckBox* forTheRest_;
    Button* replace_;
    Button* keepBoth_;
    Button* skip_;
};

// "clip.mp3" then "clip (1).mp3", "clip (2).mp3"...: the first name in the
// destination's folder that nothing holds now, as "Keep both" would take it.
QString NextFreeName(const QString& destination);

}  // namespace window
