// The window's queue of several files: the panel, the runs and their end.
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "queue/same_conversion.h"
#include "window/form1.h"
#include "window/queue_panel.h"
#include "window/status_texts.h"

namespace window {
namespace {

const QString kAllConverted = QStringLiteral("All converted: change format or folder");

bool Unsuccessful(queue::ItemState state) {
    return state == queue::ItemState::Failed || state == queue::ItemState::Refused;
}

QString FileName(const QString& path) {
    return QFileInfo(path).fileName();
}

bool FailedInRun(const queue::ConversionQueue& queue, int index) {
    return queue.CountsInProgress(index) && Unsuccessful(queue.Item(index).State());
}

QStringList FailedNames(const queue::ConversionQueue& queue) {
    QStringList names;
    for (int index = 0; index < queue.Count(); ++index) {
        if (FailedInRun(queue, index)) {
            names << FileName(queue.Item(index).Request().input);
        }
    }
    return names;
}

// Each failed file with its reason, then what its converter said last.
QStringList FailureLines(const queue::ConversionQueue& queue) {
    QStringList lines;
    for (int index = 0; index < queue.Count(); ++index) {
        const engine::Conversion& item = queue.Item(index);
        if (!FailedInRun(queue, index)) {
            continue;
        }
        lines << QFileInfo(item.Request().input).fileName() + QStringLiteral(": ") + item.Reason();
        const QString output = item.LastLines().join(u'\n');
        if (!output.isEmpty() && output != item.Reason()) {
            lines << output.split(u'\n', Qt::SkipEmptyParts);
        }
    }
    return lines;
}

// One result is shown itself; several, the folder of the last.
QString ResultPath(const queue::ConversionQueue& queue) {
    QStringList results;
    for (int index = 0; index < queue.Count(); ++index) {
        if (queue.CountsInProgress(index) && queue.Item(index).State() == queue::ItemState::Done) {
            results << queue.Item(index).Destination();
        }
    }
    if (results.size() == 1) {
        return results.front();
    }
    return results.isEmpty() ? QString() : QFileInfo(results.back()).path();
}

}  // namespace

void Form1::ConnectQueue() {
    connect(&queue_, &queue::ConversionQueue::ItemAdded, this, [this](int index) {
        queuePanel_->InsertRow(index, queue_.Item(index));
        ShowListLength();
        descriptions_.Ask(queue_.Item(index).Request().input);
        queuePanel_->SetRowDescription(
            index, descriptions_.Text(queue_.Item(index).Request().input).value_or(QString()));
    });
    connect(&queue_, &queue::ConversionQueue::ItemProgressed, this, [this] {
        if (singleRun_) {
            AVC1_Converting();
        }
    });
    connect(&queue_, &queue::ConversionQueue::ItemEnded, this, [this](int index) {
        if (queue_.Item(index).State() == queue::ItemState::Done) {
            madeThisRun_.insert(queue_.Item(index).Destination());
        }
    });
    connect(&queue_, &queue::ConversionQueue::ItemChanged, this,
            [this](int index) { queuePanel_->UpdateRow(index, queue_.Item(index)); });
    connect(&queue_, &queue::ConversionQueue::ItemRemoved, this, [this](int index) {
        queuePanel_->RemoveRow(index);
        ShowListLength();
        if (queue_.Count() == 0 && !singleRun_) {
            ShowQueuePanel(false);
            controls_.Text1->clear();
            inputFileName_.clear();
            inputFileTitle_.clear();
        }
    });
    connect(&queue_, &queue::ConversionQueue::ItemMoved, queuePanel_, &QueuePanel::MoveRow);
    connect(&queue_, &queue::ConversionQueue::ProgressChanged, this, &Form1::Queue_ProgressChanged);
    connect(&queue_, &queue::ConversionQueue::Finished, this, &Form1::Queue_Finished);
    connect(queuePanel_, &QueuePanel::OpenResult, this, [this](int index) {
        OpenAddress(
            QUrl::fromLocalFile(queue_.Item(index).Destination()).toString(QUrl::FullyEncoded));
    });
    connect(queuePanel_, &QueuePanel::OpenFolder, this, &Form1::OpenItemFolder);
    connect(queuePanel_, &QueuePanel::RemoveItem, this,
            [this](int index) { queue_.Remove(index); });
    connect(queuePanel_, &QueuePanel::MoveItem, &queue_, &queue::ConversionQueue::Move);
    connect(queuePanel_, &QueuePanel::ClearItems, &queue_, &queue::ConversionQueue::Clear);
    connect(queuePanel_, &QueuePanel::PauseItem, this, [this](int index) { queue_.Pause(index); });
    connect(queuePanel_, &QueuePanel::ResumeItem, this,
            [this](int index) { queue_.Resume(index); });
    connect(queuePanel_, &QueuePanel::ParallelRunsChanged, &queue_,
            &queue::ConversionQueue::SetParallelRuns);
}

void Form1::AddFiles(const QStringList& files) {
    if (files.isEmpty() || singleRun_) {
        return;  // a single run goes on; the input button is off as well
    }
    if (queue_.Count() == 0 && files.size() == 1 && controls_.Text1->text().isEmpty()) {
        LoadSingleFile(files.front());
        return;
    }
    // The controls are read once: finding each of them takes a while.
    engine::ConversionRequest request = RequestFor(QString());
    queue::ConversionIndex listed = ListedConversions(request);
    // A file loaded alone is listed too, and becomes the queue's first once
    // another file joins it.
    const bool loadedAlone = queue_.Count() == 0 && !controls_.Text1->text().isEmpty();
    if (loadedAlone) {
        request.input = inputFileName_;
        listed.Insert(request);
    }
    QStringList repeated;
    QStringList added;
    for (const QString& file : files) {
        request.input = file;
        if (listed.Insert(request)) {
            added << file;
        } else {
            repeated << FileName(file);
        }
    }
    if (queue_.IsActive()) {
        // They join once asked about; the running status follows meanwhile.
        if (!added.isEmpty()) {
            AddToRunningQueue(added);
        }
        if (!repeated.isEmpty()) {
            SetStatus(
                AddedFilesStatus(int(queue_.Count() + added.size()), repeated, int(added.size())));
        }
        return;
    }
    if (loadedAlone && !added.isEmpty()) {
        request.input = inputFileName_;
        queue_.Add(request);
    }
    for (const QString& file : added) {
        request.input = file;
        queue_.Add(request);
    }
    if (!added.isEmpty()) {
        inputFileName_ = added.back();
        inputFileTitle_ = FileName(inputFileName_);
        lastInputFolder_ = QFileInfo(inputFileName_).absolutePath();
        ShowQueuePanel(true);
    }
    SetStatus(AddedFilesStatus(std::max(1, queue_.Count()), repeated, int(added.size())));
}

// What the list converts: a file waiting for "Convert" takes the choice
// made when it is pressed; one waiting in a run, or finished, keeps its own.
queue::ConversionIndex Form1::ListedConversions(const engine::ConversionRequest& chosen) const {
    queue::ConversionIndex listed;
    for (int index = 0; index < queue_.Count(); ++index) {
        const engine::Conversion& item = queue_.Item(index);
        const bool waits =
            item.State() == queue::ItemState::Waiting || item.State() == queue::ItemState::Missing;
        if (waits && !queue_.IsActive()) {
            engine::ConversionRequest waiting = chosen;
            waiting.input = item.Request().input;
            listed.Insert(waiting);
        } else {
            listed.Insert(item.Request());
        }
    }
    return listed;
}

// Step 1 tells how many files the list holds; a file alone keeps its path.
void Form1::ShowListLength() {
    if (queue_.Count() > 0 && !singleRun_) {
        controls_.Text1->setText(FilesText(queue_.Count()));
    }
}

engine::ConversionRequest Form1::RequestFor(const QString& input) const {
    return {.input = input,
            .preset = controls_.Combo1->currentText(),
            .outputDirectory = controls_.Text2->text(),
            .customControls = CustomControls()};
}

// The waiting files take the preset and folder chosen now.
void Form1::StartQueue() {
    if (controls_.Text2->text().isEmpty()) {
        Button1_Click();
        return;
    }
    if (queue_.Progress().waiting == 0 && !RedoFinished()) {
        SetStatus(kAllConverted);
        return;
    }
    engine::ConversionRequest request = RequestFor(QString());
    for (int index = 0; index < queue_.Count() && !keepRestoredRequests_; ++index) {
        const engine::Conversion& item = queue_.Item(index);
        request.input = item.Request().input;
        // An item that asks for this already is left as it is: thousands of
        // rows drawn again for nothing would stall the window.
        if (!queue::SameConversion(item.Request(), request) ||
            item.Request().existing != request.existing) {
            queue_.Replace(index, request);
        }
    }
    NewRun();
    StartQueueRun();
}

// "Convert" on a finished list converts again what is not done with the
// choice made now: every file for another preset or folder, else the ones
// that failed or were stopped.
bool Form1::RedoFinished() {
    bool redone = false;
    engine::ConversionRequest wanted = RequestFor(QString());
    for (int index = 0; index < queue_.Count(); ++index) {
        const engine::Conversion& item = queue_.Item(index);
        wanted.input = item.Request().input;
        if (item.State() != queue::ItemState::Done ||
            !queue::SameConversion(item.Request(), wanted)) {
            redone = queue_.Redo(index, wanted) || redone;
        }
    }
    return redone;
}

void Form1::Queue_ProgressChanged() {
    if (!queue_.IsActive() || singleRun_) {
        return;
    }
    const queue::QueueProgress progress = queue_.Progress();
    if (progress.running + progress.paused == 0) {
        return;
    }
    XP_ProgressBar& bar = *controls_.pb1;
    bar.show();
    bar.setMin(0);
    bar.setMax(100);
    barFollowsRun_ = true;
    bar.setValue(int(std::floor(std::clamp(progress.fraction, 0.0, 1.0) * 100)));
    workflow_.Converting();
    ShowQueuePause(progress);
    if (workflow_.State() == WindowState::Converting) {
        SetStatus(QueueRunStatus(progress));
    }
    ShowState();
}

// The window is paused while every file that runs is; a file paused alone
// from its row leaves the others going.
void Form1::ShowQueuePause(const queue::QueueProgress& progress) {
    if (progress.running > 0) {
        workflow_.Resume();
        return;
    }
    workflow_.Pause();
    if (workflow_.State() == WindowState::Paused) {
        SetStatus(PausedStatus(progress.fraction));
    }
}

void Form1::Queue_Finished() {
    if (singleRun_) {
        SingleRun_Finished();
        return;
    }
    const queue::QueueProgress progress = queue_.Progress();
    const QString status = QueueEndStatus(progress, FailedNames(queue_));
    const QString result = ResultPath(queue_);
    if (progress.done == progress.total) {
        controls_.pb1->setValue(100);
        controls_.pb1->repaint();
        SetStatus(status, {StatusLink::Kind::ShowResult, result, {}});
    } else if (progress.failed + progress.refused > 0) {
        SetStatus(status, {StatusLink::Kind::ShowFailure, {}, FailureLines(queue_)});
    } else {
        SetStatus(status);
    }
    if (progress.done + progress.failed + progress.refused > 0) {
        NotifyEnd(QueueSummary(progress), controls_.Text2->text(),
                  result.isEmpty() ? controls_.Text2->text() : result);
    }
    controls_.pb1->hide();
    barFollowsRun_ = false;
    ReturnToReady();
    AfterRunEnded();
}

// A written result is shown in its folder; otherwise the folder it goes to.
void Form1::OpenItemFolder(int index) {
    const engine::Conversion& item = queue_.Item(index);
    if (item.State() == queue::ItemState::Done && QFileInfo::exists(item.Destination())) {
        services_.Files.ShowItem(item.Destination());
        return;
    }
    const QString folder = item.Destination().isEmpty() ? item.Request().outputDirectory
                                                        : QFileInfo(item.Destination()).path();
    services_.Files.ShowItem(folder);
}

}  // namespace window
