/*
 * Works through a queue of destination sets, with one dialog on the screen at a time. Ask adds a
 * set, AskNext shows the dialog for the front set's next unanswered destination, and Answered or
 * Closed records the outcome and calls AskNext again. A choice made for the rest fills the
 * remaining answers without dialogs until NewRun clears it.
 */
#include "window/existing_files_question.h"

#include "window/existing_file_dialog.h"

namespace window {

ExistingFilesQuestion::ExistingFilesQuestion(QWidget& window, ExistingChoice remembered)
    : window_(window), remembered_(remembered) {}

void ExistingFilesQuestion::NewRun() {
    forTheRest_.reset();
}

void ExistingFilesQuestion::Ask(const QStringList& destinations, Done done) {
    pending_.push_back({destinations, std::move(done), {}});
    if (dialog_ == nullptr && pending_.size() == 1) {
        AskNext();
    }
}

// Answers what the run answered already; shows the next question, or hands
// a finished set its answers.
void ExistingFilesQuestion::AskNext() {
    while (!pending_.empty()) {
        Pending& front = pending_.front();
        // The count of answers is also the index of the next destination. With three destinations
        // and Skip chosen for the rest at the first, this adds two more Skips and no dialog
        // follows.
        while (forTheRest_ && front.answers.size() < std::size_t(front.destinations.size())) {
            front.answers.push_back(*forTheRest_);
        }
        if (front.answers.size() < std::size_t(front.destinations.size())) {
            dialog_ = new ExistingFileDialog(
                &window_, front.destinations[qsizetype(front.answers.size())], remembered_);
            connect(dialog_, &ExistingFileDialog::Chosen, this, &ExistingFilesQuestion::Answered);
            connect(dialog_, &QDialog::rejected, this, &ExistingFilesQuestion::Closed);
            dialog_->open();
            return;
        }
        // The set leaves the queue before its callback runs. An empty destination list gets here
        // at once and is handed an empty answer list.
        Pending finished = std::move(front);
        pending_.pop_front();
        finished.done(std::move(finished.answers));
    }
}

void ExistingFilesQuestion::Answered(ExistingChoice choice, bool forTheRest) {
    dialog_ = nullptr;
    remembered_ = choice;
    if (forTheRest) {
        forTheRest_ = choice;
    }
    if (!pending_.empty()) {
        pending_.front().answers.push_back(choice);
    }
    AskNext();
}

void ExistingFilesQuestion::Closed() {
    dialog_ = nullptr;
    if (!pending_.empty()) {
        // Answers already given for this set are dropped with it; sets queued behind it are still
        // asked about.
        Pending closed = std::move(pending_.front());
        pending_.pop_front();
        closed.done(std::nullopt);
    }
    AskNext();
}

}  // namespace window
