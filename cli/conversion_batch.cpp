#include "cli/conversion_batch.h"

#include <signal.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "cli/input_check.h"
#include "cli/outside_text.h"
#include "cli/preset_suggestions.h"
#include "cli/progress_lines.h"
#include "platform/posix/signal_pipe.h"
#include "presets/preset_catalogue.h"
#include "queue/batch_collisions.h"
#include "queue/parallel_runs.h"

namespace cli {
namespace {

constexpr int kMaxNameWidth = 24;

// Begins every error line, so that it can be told from the progress and found
// in a log.
constexpr QLatin1StringView kErrorPrefix("quorvane-cli: ");

QString ReasonText(const QString& reason) {
    return EscapedText(reason.isEmpty() ? QStringLiteral("the converter gave no reason") : reason);
}

}  // namespace

ConversionBatch::ConversionBatch(const QString& applicationDirectory, std::ostream& out,
                                 std::ostream& err, const ProgressStream& progressStream)
    : queue_(applicationDirectory), out_(out), err_(err) {
    if (progressStream.terminal) {
        display_.emplace(err_, progressStream.columns);
    }
    // A converter must not outlive the terminal session that asked for it.
    queue_.SetStopWithOwner(true);
    connect(&queue_, &queue::ConversionQueue::ItemStarted, this, &ConversionBatch::OnStarted);
    connect(&queue_, &queue::ConversionQueue::ItemChanged, this, &ConversionBatch::OnChanged);
    connect(&queue_, &queue::ConversionQueue::ItemEnded, this, &ConversionBatch::OnEnded);
}

int ConversionBatch::Run(const BatchRequest& request) {
    if (presets::FindPreset(request.preset) == nullptr) {
        WriteLine(err_, kErrorPrefix + UnknownPresetText(request.preset));
        return kExitUsage;
    }
    queue_.SetParallelRuns(request.parallelRuns);
    AddInputs(request);
    if (interruptedBy_ != 0) {
        return ExitStatus();
    }
    // One file at a time can be followed step by step in a log; several at
    // once would only mix their steps.
    const bool oneAtATime =
        request.parallelRuns == 1 ||
        (request.parallelRuns == queue::kFollowTheWork && queue::OnlineProcessors() == 1);
    stepLines_ = !display_ && (oneAtATime || queue_.Count() == 1);
    const auto count = std::size_t(queue_.Count());
    clocks_.assign(count, QElapsedTimer());
    steps_.assign(count, StepLog());
    announced_.assign(count, false);
    asked_.assign(count, QString());
    clock_.start();
    QEventLoop loop;
    connect(&queue_, &queue::ConversionQueue::Finished, &loop, &QEventLoop::quit);
    queue_.Start();
    if (queue_.IsActive()) {
        loop.exec();
    }
    if (display_) {
        display_->Clear();
    }
    return ExitStatus();
}

void ConversionBatch::AddInputs(const BatchRequest& request) {
    std::vector<QString> leftOut;
    for (const QString& input : request.inputs) {
        // Thousands of inputs take a while to check: a stop request ends it.
        QCoreApplication::processEvents();
        if (interruptedBy_ != 0) {
            return;
        }
        if (const std::optional<QString> reason = UnreadableReason(input)) {
            WriteLine(err_, kErrorPrefix + QStringLiteral("cannot read ") + EscapedText(input) +
                                QStringLiteral(": ") + *reason);
            failedBeforeStart_ = true;
            if (QFileInfo::exists(input)) {
                leftOut.push_back(input);
            }
            continue;
        }
        // Checked here and again by the converter at its very last step, so
        // that a file that appears meanwhile is kept too.
        const int item =
            queue_.Add({input, request.preset, request.outputDirectory, {}, request.existing});
        const QFileInfo destination(queue_.Item(item).Destination());
        // A link to nowhere would be written through: it counts as there.
        if (request.existing == engine::ExistingDestination::Keep &&
            (destination.exists() || destination.isSymLink())) {
            WriteSkipped(queue_.Item(item));
            queue_.Remove(item);
            leftOut.push_back(input);
        }
    }
    RefuseOverwritesOf(leftOut);
}

// An input left out is still the user's file: no other result may replace it.
// The queue only knows the inputs it holds, so these are checked here.
void ConversionBatch::RefuseOverwritesOf(const std::vector<QString>& leftOut) {
    std::vector<queue::BatchJob> jobs;
    for (const QString& input : leftOut) {
        jobs.push_back({input, QString()});
    }
    const auto firstItem = int(jobs.size());
    for (int item = 0; item < queue_.Count(); ++item) {
        jobs.push_back({queue_.Item(item).Request().input, queue_.Item(item).Destination()});
    }
    std::vector<std::pair<int, QString>> refused;
    for (const queue::BatchRefusal& refusal : queue::FindCollisions(jobs)) {
        // Collisions among queued items are the queue's to refuse, in its order.
        if (refusal.job >= firstItem && refusal.other < firstItem) {
            refused.emplace_back(refusal.job - firstItem, refusal.reason);
        }
    }
    for (auto it = refused.rbegin(); it != refused.rend(); ++it) {
        WriteLine(err_, kErrorPrefix + QStringLiteral("refused: ") + ReasonText(it->second));
        queue_.Remove(it->first);
        failedBeforeStart_ = true;
    }
}

void ConversionBatch::Interrupt(int signalNumber) {
    if (interruptedBy_ == 0) {
        interruptedBy_ = signalNumber;
    }
    queue_.Cancel();
}

void ConversionBatch::Suspend() {
    queue_.PauseAll();
    if (display_) {
        display_->Clear();
    }
    err_ << std::flush;
    out_ << std::flush;
    posix::StopAsTheTerminalAsked();
    Continue();
}

void ConversionBatch::Continue() {
    queue_.ResumeAll();
    Redraw(true);
}

void ConversionBatch::OnStarted(int item) {
    running_.push_back(item);
    clocks_[std::size_t(item)].start();
    Announce(item);
    Redraw(true);
}

void ConversionBatch::OnChanged(int item) {
    const engine::Conversion& entry = queue_.Item(item);
    if (entry.State() != queue::ItemState::Running) {
        return;
    }
    if (stepLines_) {
        const qint64 elapsed = clocks_[std::size_t(item)].elapsed();
        if (const auto line = steps_[std::size_t(item)].Update(entry.Progress(), elapsed)) {
            WriteAbout(err_, item, *line);
        }
    }
    Redraw(false);
}

void ConversionBatch::WriteSkipped(const engine::Conversion& entry) {
    WriteLine(out_, QStringLiteral("skipped ") + EscapedText(entry.Request().input) +
                        QStringLiteral(": ") + EscapedText(entry.Destination()) +
                        QStringLiteral(" exists"));
}

void ConversionBatch::OnEnded(int item) {
    std::erase(running_, item);
    const engine::Conversion& entry = queue_.Item(item);
    if (!entry.LeftoverNotice().isEmpty()) {
        WriteLine(err_, kErrorPrefix + EscapedText(entry.LeftoverNotice()));
    }
    switch (entry.State()) {
        case queue::ItemState::Done: {
            QString done =
                QStringLiteral("done in ") + ElapsedText(clocks_[std::size_t(item)].elapsed());
            // --keep-both found the name taken and wrote beside it.
            if (entry.Destination() != asked_[std::size_t(item)]) {
                done += QStringLiteral(" as ") + EscapedText(entry.Destination()) +
                        QStringLiteral(" (") + EscapedText(asked_[std::size_t(item)]) +
                        QStringLiteral(" exists)");
            }
            WriteAbout(out_, item, done);
            break;
        }
        case queue::ItemState::Failed:
            // A run that could not start was never announced.
            Announce(item);
            // Named in full: standard error may be read apart from the
            // conversion lines.
            WriteLine(err_, kErrorPrefix + QStringLiteral("cannot convert ") +
                                EscapedText(entry.Request().input) + QStringLiteral(": ") +
                                ReasonText(entry.Reason()));
            break;
        case queue::ItemState::Cancelled:
            // A waiting item is skipped without a word.
            if (entry.Ran()) {
                WriteAbout(err_, item, QStringLiteral("cancelled"));
            }
            break;
        case queue::ItemState::Skipped:
            WriteSkipped(entry);
            break;
        case queue::ItemState::Refused:
            // The reason names both files.
            WriteLine(err_,
                      kErrorPrefix + QStringLiteral("refused: ") + ReasonText(entry.Reason()));
            break;
        case queue::ItemState::Waiting:
        case queue::ItemState::Running:
        case queue::ItemState::Paused:
        case queue::ItemState::Missing:
            break;
    }
    Redraw(true);
}

void ConversionBatch::Announce(int item) {
    if (announced_[std::size_t(item)]) {
        return;
    }
    announced_[std::size_t(item)] = true;
    const engine::Conversion& entry = queue_.Item(item);
    asked_[std::size_t(item)] = entry.Destination();
    WriteLine(out_, EscapedText(entry.Request().input) + QStringLiteral(" -> ") +
                        EscapedText(entry.Destination()));
    lastLineItem_ = item;
}

void ConversionBatch::WriteAbout(std::ostream& stream, int item, const QString& text) {
    const QString name = item == lastLineItem_ ? QString()
                                               : EscapedText(queue_.Item(item).Request().input) +
                                                     QStringLiteral(": ");
    WriteLine(stream, QStringLiteral("  ") + name + text);
    lastLineItem_ = item;
}

void ConversionBatch::WriteLine(std::ostream& stream, const QString& text) {
    if (&stream == &out_ && outputClosed_) {
        return;
    }
    if (display_) {
        display_->Clear();
    }
    // Flushed at once: the other stream may go to the same terminal or file.
    stream << text.toStdString() << std::endl;
    lastLineItem_ = -1;
    if (&stream == &out_ && !out_.good()) {
        // Its reader is gone (`| head -1`): nobody follows the batch any more.
        outputClosed_ = true;
        WriteLine(err_, kErrorPrefix + QStringLiteral("standard output is closed; stopping"));
        Interrupt(SIGPIPE);
    }
}

void ConversionBatch::Redraw(bool force) {
    if (!display_) {
        return;
    }
    std::vector<int> running = running_;
    std::sort(running.begin(), running.end());
    int nameWidth = 0;
    for (const int item : running) {
        const int width = int(QFileInfo(queue_.Item(item).Request().input).fileName().size());
        nameWidth = std::min(kMaxNameWidth, std::max(nameWidth, width));
    }
    QStringList lines;
    for (const int item : running) {
        const engine::Conversion& entry = queue_.Item(item);
        const QString name =
            Shortened(EscapedText(QFileInfo(entry.Request().input).fileName()), nameWidth);
        lines << FileLine(name, nameWidth, entry.Progress(), clocks_[std::size_t(item)].elapsed());
    }
    if (queue_.Count() > 1) {
        lines << SummaryLine(queue_.Progress());
    }
    if (running.empty()) {
        display_->Clear();
        return;
    }
    display_->Draw(lines, clock_.elapsed(), force);
}

int ConversionBatch::ExitStatus() const {
    if (interruptedBy_ != 0) {
        return kExitSignalBase + interruptedBy_;
    }
    if (failedBeforeStart_) {
        return kExitFailed;
    }
    for (int item = 0; item < queue_.Count(); ++item) {
        const queue::ItemState state = queue_.Item(item).State();
        if (state == queue::ItemState::Failed || state == queue::ItemState::Refused) {
            return kExitFailed;
        }
    }
    return kExitSucceeded;
}

}  // namespace cli
