// The queue kept between runs of the program, and closing the window while
// files convert.
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

#include "window/form1.h"
#include "window/queue_panel.h"
#include "window/status_texts.h"

namespace window {
namespace {

using Restored = queue::QueueKeeper::Restored;

const QString kHeldElsewhere = QStringLiteral(
    "The saved queue belongs to another Quorvane still running; this one is not saved");
const QString kBackgroundSummary = QStringLiteral("Converting in the background");

bool Unfinished(queue::ItemState state) {
    return state == queue::ItemState::Waiting || state == queue::ItemState::Running ||
           state == queue::ItemState::Paused || state == queue::ItemState::Missing;
}

}  // namespace

void Form1::RestoreQueue(const std::string& storePath) {
    if (storePath.empty()) {
        return;
    }
    keeper_ = std::make_unique<queue::QueueKeeper>(queue_, storePath);
    connect(keeper_.get(), &queue::QueueKeeper::SaveFailed, this,
            [this](const QString& reason) { SetStatus(UnsavedQueueStatus(reason)); });
    ShowRestoredQueue(keeper_->Restore());
}

// The choices of the last unfinished file come back with the list, so that
// "Convert" continues it as it was.
void Form1::ShowRestoredQueue(const Restored& restored) {
    switch (restored.outcome) {
        case Restored::Outcome::Nothing:
            return;
        case Restored::Outcome::HeldElsewhere:
            SetStatus(kHeldElsewhere);
            return;
        case Restored::Outcome::KeptAside:
            SetStatus(UnrestoredQueueStatus(restored.note));
            return;
        case Restored::Outcome::Restored:
            break;
    }
    if (restored.parallelRuns > 0) {
        queuePanel_->SetParallelRuns(restored.parallelRuns);
    }
    for (int index = queue_.Count() - 1; index >= 0; --index) {
        const engine::Conversion& item = queue_.Item(index);
        if (Unfinished(item.State()) || index == 0) {
            controls_.Combo1->setCurrentText(item.Request().preset);
            controls_.Text2->setText(item.Request().outputDirectory);
            break;
        }
    }
    inputFileName_ = queue_.Item(queue_.Count() - 1).Request().input;
    inputFileTitle_ = QFileInfo(inputFileName_).fileName();
    controls_.Text1->setText(QStringLiteral("%1 files").arg(queue_.Count()));
    ShowQueuePanel(true);
    SetStatus(RestoredQueueStatus(queue_.Progress()));
    keepRestoredRequests_ = true;
    const auto changed = [this] { keepRestoredRequests_ = false; };
    connect(controls_.Combo1, &QComboBox::currentTextChanged, this, changed);
    connect(controls_.Text2, &QLineEdit::textChanged, this, changed);
}

bool Form1::MayClose() {
    const bool running = QueueRuns() || (AVC1_ && AVC1_->IsRunning());
    if (shutDown_ || !running) {
        return true;
    }
    // Being stopped already: the window closes once they have.
    if (closeAfterRun_ || State() == WindowState::Cancelling) {
        closeAfterRun_ = true;
        return false;
    }
    const QString folder = RunFolder();
    switch (services_.Messages.AskOnClose(this, folder)) {
        case CloseChoice::Stay:
            return false;
        case CloseChoice::Stop:
            closeAfterRun_ = true;
            Command3_Click();
            return false;
        case CloseChoice::KeepRunning:
            break;
    }
    // Kept running means running: nothing stays stopped behind a window that
    // is gone, where no one could resume it.
    queue_.ResumeAll();
    if (AVC1_ && AVC1_->IsPaused()) {
        AVC1_->ResumeConvert();
    }
    services_.Notifications.Notify(
        kBackgroundSummary, QStringLiteral("The files will appear in %1").arg(folder), folder);
    // A single converter finishes by itself; a queue needs this process to
    // start its next files and keep their outcomes.
    if (!QueueRuns()) {
        return true;
    }
    Form_Unload();
    hide();
    inBackground_ = true;
    return false;
}

// A file converted alone runs in the queue too, yet as the design's one run.
bool Form1::QueueRuns() const {
    return queue_.IsActive() && !singleRun_;
}

QString Form1::RunFolder() const {
    if (!QueueRuns()) {
        return QFileInfo(runDestination_).path();
    }
    for (int index = 0; index < queue_.Count(); ++index) {
        const engine::Conversion& item = queue_.Item(index);
        if (Unfinished(item.State()) && !item.Destination().isEmpty()) {
            return QFileInfo(item.Destination()).path();
        }
    }
    return controls_.Text2->text();
}

// Called inside the event that ended the run: the engine that raised it must
// outlive it, so the window closes afterwards.
void Form1::AfterRunEnded() {
    if (closeAfterRun_) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    } else if (inBackground_) {
        if (keeper_) {
            keeper_->SaveNow();
        }
        emit BackgroundRunFinished();
    }
}

}  // namespace window
