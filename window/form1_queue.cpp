// The window's queue of several files: the panel, the runs and their end.
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "window/form1.h"
#include "window/queue_panel.h"
#include "window/status_texts.h"

namespace window {
namespace {

const QString kLoaded = QStringLiteral("Loaded ");

bool Unsuccessful(queue::ItemState state) {
    return state == queue::ItemState::Failed || state == queue::ItemState::Refused;
}

// Each failed file with its reason, then what its converter said last.
QStringList FailureLines(const queue::ConversionQueue& queue) {
    QStringList lines;
    for (int index = 0; index < queue.Count(); ++index) {
        const queue::QueueItem& item = queue.Item(index);
        if (!Unsuccessful(item.state)) {
            continue;
        }
        lines << QFileInfo(item.input).fileName() + QStringLiteral(": ") + item.reason;
        if (!item.converterOutput.isEmpty() && item.converterOutput != item.reason) {
            lines << item.converterOutput.split(u'\n', Qt::SkipEmptyParts);
        }
    }
    return lines;
}

// One result is shown itself; several, the folder of the last.
QString ResultPath(const queue::ConversionQueue& queue) {
    QStringList results;
    for (int index = 0; index < queue.Count(); ++index) {
        if (queue.Item(index).state == queue::ItemState::Done) {
            results << queue.Item(index).destination;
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
        descriptions_.Ask(queue_.Item(index).input);
        queuePanel_->SetRowDescription(
            index, descriptions_.Text(queue_.Item(index).input).value_or(QString()));
    });
    connect(&queue_, &queue::ConversionQueue::ItemEnded, this, [this](int index) {
        if (queue_.Item(index).state == queue::ItemState::Done) {
            madeThisRun_.insert(queue_.Item(index).destination);
        }
    });
    connect(&queue_, &queue::ConversionQueue::ItemChanged, this,
            [this](int index) { queuePanel_->UpdateRow(index, queue_.Item(index)); });
    connect(&queue_, &queue::ConversionQueue::ItemRemoved, this, [this](int index) {
        queuePanel_->RemoveRow(index);
        if (queue_.Count() == 0) {
            ShowQueuePanel(false);
            controls_.Text1->clear();
            inputFileName_.clear();
            inputFileTitle_.clear();
        }
    });
    connect(&queue_, &queue::ConversionQueue::ProgressChanged, this, &Form1::Queue_ProgressChanged);
    connect(&queue_, &queue::ConversionQueue::Finished, this, &Form1::Queue_Finished);
    connect(queuePanel_, &QueuePanel::OpenResult, this, [this](int index) {
        OpenAddress(
            QUrl::fromLocalFile(queue_.Item(index).destination).toString(QUrl::FullyEncoded));
    });
    connect(queuePanel_, &QueuePanel::OpenFolder, this, &Form1::OpenItemFolder);
    connect(queuePanel_, &QueuePanel::RemoveItem, this,
            [this](int index) { queue_.Remove(index); });
    connect(queuePanel_, &QueuePanel::ParallelRunsChanged, &queue_,
            &queue::ConversionQueue::SetParallelRuns);
}

void Form1::AddFiles(const QStringList& files) {
    if (files.isEmpty() || (queue_.Count() == 0 && State() != WindowState::Ready)) {
        return;  // a single run goes on; the input button is off as well
    }
    if (queue_.IsActive()) {
        AddToRunningQueue(files);
        return;
    }
    if (queue_.Count() == 0 && files.size() == 1 && controls_.Text1->text().isEmpty()) {
        LoadSingleFile(files.front());
        return;
    }
    // A file loaded alone becomes the queue's first.
    if (queue_.Count() == 0 && !controls_.Text1->text().isEmpty() &&
        !files.contains(inputFileName_)) {
        queue_.Add(RequestFor(inputFileName_));
    }
    // The controls are read once: finding each of them takes a while.
    queue::ItemRequest request = RequestFor(QString());
    for (const QString& file : files) {
        request.input = file;
        queue_.Add(request);
    }
    inputFileName_ = files.back();
    inputFileTitle_ = QFileInfo(inputFileName_).fileName();
    lastInputFolder_ = QFileInfo(inputFileName_).absolutePath();
    controls_.Text1->setText(QStringLiteral("%1 files").arg(queue_.Count()));
    if (!queue_.IsActive()) {
        SetStatus(kLoaded + QStringLiteral("%1 files").arg(queue_.Count()));
    }
    ShowQueuePanel(true);
}

queue::ItemRequest Form1::RequestFor(const QString& input) const {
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
    queue::ItemRequest request = RequestFor(QString());
    for (int index = 0; index < queue_.Count() && !keepRestoredRequests_; ++index) {
        request.input = queue_.Item(index).input;
        queue_.Replace(index, request);
    }
    if (queue_.Progress().waiting == 0) {
        return;
    }
    NewRun();
    StartQueueRun();
}

void Form1::Queue_ProgressChanged() {
    if (!queue_.IsActive()) {
        return;
    }
    const queue::QueueProgress progress = queue_.Progress();
    if (progress.running == 0) {
        return;
    }
    XP_ProgressBar& bar = *controls_.pb1;
    bar.show();
    bar.setMin(0);
    bar.setMax(100);
    barFollowsRun_ = true;
    bar.setValue(int(std::floor(std::clamp(progress.fraction, 0.0, 1.0) * 100)));
    if (workflow_.State() != WindowState::Cancelling) {
        SetStatus(QueueRunStatus(progress));
    }
    workflow_.Converting();
    ShowState();
}

void Form1::Queue_Finished() {
    const queue::QueueProgress progress = queue_.Progress();
    const QString status = QueueEndStatus(progress);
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
    const queue::QueueItem& item = queue_.Item(index);
    if (item.state == queue::ItemState::Done && QFileInfo::exists(item.destination)) {
        services_.Files.ShowItem(item.destination);
        return;
    }
    const QString folder =
        item.destination.isEmpty() ? item.outputDirectory : QFileInfo(item.destination).path();
    services_.Files.ShowItem(folder);
}

}  // namespace window
