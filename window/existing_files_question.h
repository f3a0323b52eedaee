#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "window/existing_choice.h"
#include "window/existing_file_dialog.h"

class QWidget;

namespace window {

// Asks what to do with each destination that exists, one question at a time,
// through ExistingFileDialog. "Do this for the rest" answers every later
// destination of the same run alike, without a question. Nothing here waits:
// answers come through the event loop.
class ExistingFilesQuestion : public QObject {
    Q_OBJECT
  public:
    using Answers = std::vector<ExistingChoice>;
    using Done = std::function<void(std::optional<Answers>)>;

    // `remembered` is the choice the first question suggests.
    ExistingFilesQuestion(QWidget& window, ExistingChoice remembered);

    // A new run: every existing destination is asked about again.
    void NewRun();
    // Calls `done` with one choice per destination, in their order, once
    // each was answered; with nothing when the user closed a question (the
    // whole set then starts nothing). Sets asked while others are still
    // pending are asked after them.
    void Ask(const QStringList& destinations, Done done);

    // The last choice taken (or the one remembered from before).
    ExistingChoice Remembered() const { return remembered_; }
    // The question on the screen now, if any.
    ExistingFileDialog* Dialog() const { return dialog_; }

  private:
    struct Pending {
        QStringList destinations;
        Done done;
        Answers answers;
    };
    void AskNext();
    void Answered(ExistingChoice choice, bool forTheRest);
    void Closed();

    QWidget& window_;
    ExistingChoice remembered_;
    std::optional<ExistingChoice> forTheRest_;
    std::deque<Pending> pending_;
    QPointer<ExistingFileDialog> dialog_;
};

}  // namespace window
