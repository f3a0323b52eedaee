#include "engine/conversion.h"

#include <QFile>
#include <QSocketNotifier>
#include <csignal>

#include "engine/converter_log.h"
#include "engine/progress_estimate.h"
#include "engine/temporary_file.h"
#include "platform/posix/child_process.h"
#include "platform/posix/process_group.h"

namespace {

constexpr char kNoReason[] = "the converter gave no reason";

QString LeftoverText(const std::string& path) {
    return QStringLiteral("the temporary file %1 could not be removed; remove it yourself")
        .arg(engine::EscapeControlBytes(QString::fromUtf8(path)));
}

}  // namespace

namespace engine {

struct Conversion::Run {
    // The settings it started with; they do not change after.
    JobSettings settings;
    StartOptions options;
    posix::ChildProcess process;
    std::unique_ptr<QSocketNotifier> outputNotifier;
    std::unique_ptr<QSocketNotifier> errorNotifier;
    std::unique_ptr<QSocketNotifier> exitNotifier;
    protocol::RecordReader records;
    std::optional<ProgressEstimate> estimate;
    ConverterLog log;
    std::optional<std::string> toolMessage;
    bool pipeClosed = false;
    bool errorPipeClosed = false;
    bool endReported = false;
    bool cancelled = false;
    bool forced = false;
};

Conversion::Conversion(ConversionRequest request, QString destination)
    : request_(std::move(request)), destination_(std::move(destination)) {}

posix::Status Conversion::Start(JobSettings settings, const QStringList& arguments,
                                StartOptions options) {
    std::vector<std::string> argv;
    for (const QString& argument : arguments) {
        argv.push_back(QFile::encodeName(argument).toStdString());
    }
    posix::ChildOptions childOptions;
    childOptions.output = posix::ChildOutput::SeparatePipes;
    // SIGTERM rather than SIGKILL: the tool then still stops FFmpeg and
    // removes its temporary file.
    childOptions.endsWithUs = options.stopWithOwner;
    childOptions.endsWithUsSignal = SIGTERM;
    // A group of its own for Cancel, but the user's session and a lower
    // priority, so that a batch on every processor leaves the desktop usable.
    childOptions.group = posix::ChildGroup::OwnGroup;
    childOptions.lowPriority = true;
    // Given or not, never inherited: only its caller knows how many run at once.
    childOptions.environment = {"QUORVANE_PROCESSORS=" + std::to_string(options.processors)};
    auto run = std::make_unique<Run>();
    if (const posix::Status started = run->process.Start(argv, childOptions); !started) {
        return started;
    }
    run_ = std::move(run);
    run_->settings = std::move(settings);
    destination_ = run_->settings.DestFile;
    run_->options = std::move(options);
    state_ = ConversionState::Running;
    run_->estimate.emplace(ProgressEstimate::Clock::now());
    const posix::ChildProcess& process = run_->process;
    run_->outputNotifier =
        std::make_unique<QSocketNotifier>(process.OutputDescriptor(), QSocketNotifier::Read);
    QObject::connect(run_->outputNotifier.get(), &QSocketNotifier::activated,
                     run_->outputNotifier.get(), [this] { Drain(); });
    run_->errorNotifier =
        std::make_unique<QSocketNotifier>(process.ErrorDescriptor(), QSocketNotifier::Read);
    QObject::connect(run_->errorNotifier.get(), &QSocketNotifier::activated,
                     run_->errorNotifier.get(), [this] { Drain(); });
    // Without an exit descriptor the polling tick still finds the end.
    if (const int exitWatch = process.ExitDescriptor(); exitWatch >= 0) {
        run_->exitNotifier = std::make_unique<QSocketNotifier>(exitWatch, QSocketNotifier::Read);
        QObject::connect(run_->exitNotifier.get(), &QSocketNotifier::activated,
                         run_->exitNotifier.get(), [this] { ConverterExited(); });
    }
    return posix::Done{};
}

Conversion::~Conversion() {
    if (!run_) {
        return;
    }
    Resume();
    run_->outputNotifier.reset();
    run_->errorNotifier.reset();
    run_->exitNotifier.reset();
    run_->process.Abandon();
}

void Conversion::Drain() {
    if (!run_ || !run_->process.IsStarted()) {
        return;
    }
    // The log first: a record read after it may end the run.
    DrainLog();
    // The pipe may have closed before the converter's exit was seen; the exit
    // watcher then comes here only to report the end.
    if (!run_->pipeClosed) {
        const auto state = run_->process.ReadAvailable([this](const char* data, std::size_t size) {
            Take(run_->records.Feed(std::string_view(data, size)));
        });
        if (state == posix::ChildProcess::Pipe::Closed) {
            run_->pipeClosed = true;
            Take(run_->records.Finish());
            // A closed pipe reads as ready for ever; stop watching it.
            run_->outputNotifier->setEnabled(false);
        }
    }
    ReportIfEnded();
}

void Conversion::DrainLog() {
    if (run_->errorPipeClosed) {
        return;
    }
    const auto state = run_->process.ReadErrorAvailable(
        [this](const char* data, std::size_t size) { run_->log.Append(data, size); });
    if (state == posix::ChildProcess::Pipe::Closed) {
        run_->errorPipeClosed = true;
        run_->log.Finish();
        run_->errorNotifier->setEnabled(false);
    }
}

void Conversion::Take(protocol::ToolRecords records) {
    const std::string destination = QFile::encodeName(destination_).toStdString();
    // Only a file the tool can have made for this destination is ever removed.
    if (records.temporary && IsTemporaryFileFor(*records.temporary, destination)) {
        temporary_ = std::move(records.temporary);
    }
    const auto now = ProgressEstimate::Clock::now();
    for (const protocol::ProgressRecord& record : records.progress) {
        run_->estimate->Add(record, now);
    }
    progress_ = run_->estimate->Progress();
    // Only a name the tool can have given this job's result is believed.
    if (records.destination && IsResultFileFor(*records.destination, destination)) {
        reportedDestination_ = std::move(records.destination);
    }
    if (!records.messages.empty()) {
        run_->toolMessage = std::move(records.messages.back());
    }
    if (!records.leftovers.empty()) {
        leftoverNotice_ = LeftoverText(records.leftovers.back());
    }
    // What is no record on this channel is not ours: neither obeyed nor shown.
}

QString Conversion::LogReason() const {
    return run_ ? FailureReason(run_->log, run_->toolMessage, temporary_, destination_) : QString();
}

QStringList Conversion::LastLines() const {
    return run_ ? run_->log.LastLines() : QStringList();
}

QByteArray Conversion::Temporary() const {
    return IsUnderWay(state_) && temporary_ ? QByteArray::fromStdString(*temporary_) : QByteArray();
}

void Conversion::Settle(ConversionState state, QString reason) {
    if (run_) {
        return;
    }
    state_ = state;
    reason_ = std::move(reason);
}

// Written as the job's destination was (relative or not), with the name the
// tool took: its folder was checked to be the same.
QString Conversion::Destination() const {
    if (state_ != ConversionState::Done || !reportedDestination_) {
        return destination_;
    }
    const std::string& reported = *reportedDestination_;
    const std::size_t slash = reported.find_last_of('/');
    const QString name = QFile::decodeName(QByteArray::fromStdString(
        slash == std::string::npos ? reported : reported.substr(slash + 1)));
    return destination_.left(destination_.lastIndexOf(u'/') + 1) + name;
}

void Conversion::ConverterExited() {
    // An ended process reads as ready for ever, too.
    run_->exitNotifier->setEnabled(false);
    Drain();
}

void Conversion::ReportIfEnded() {
    if (!run_->endReported && HasEnded()) {
        run_->endReported = true;
        if (run_->options.ended) {
            run_->options.ended();
        }
    }
}

bool Conversion::HasEnded() const {
    return run_ && run_->process.IsStarted() && run_->pipeClosed && run_->errorPipeClosed &&
           run_->process.HasExited();
}

ConversionState Conversion::Finish() {
    run_->outputNotifier.reset();
    run_->errorNotifier.reset();
    run_->exitNotifier.reset();
    const posix::ChildStatus status = run_->process.Reap();
    // A converter that could stop in its own time has removed its file itself.
    if ((run_->forced || !status.exited) && temporary_) {
        const posix::Result<bool> removed =
            RemoveLeftTemporary(*temporary_, QFile::encodeName(destination_).toStdString());
        if (!removed) {
            leftoverNotice_ = EscapeControlBytes(QString::fromUtf8(removed.Error()));
        }
    }
    if (!status.exited && !run_->cancelled) {
        run_->log.EndedBySignal(status.code);
    }
    if (run_->cancelled) {
        state_ = ConversionState::Cancelled;
    } else if (status.exited && status.code == protocol::kExitDestinationKept) {
        state_ = ConversionState::Skipped;
        reason_ = LogReason();
    } else if (status.exited && status.code == 0) {
        state_ = ConversionState::Done;
        if (progress_.totalKnown) {
            progress_.fraction = 1;
            progress_.secondsLeft = 0;
        }
    } else {
        state_ = ConversionState::Failed;
        reason_ = LogReason();
        if (reason_.isEmpty()) {
            reason_ = QString::fromLatin1(kNoReason);
        }
    }
    return state_;
}

// Only the processes of this conversion are touched: its group, by image name.
void Conversion::Cancel(const QString& toolName) {
    if (!run_ || !IsUnderWay(state_)) {
        return;
    }
    if (!run_->process.HasExited()) {
        run_->cancelled = true;
    }
    posix::TerminateByImageNameInGroup(run_->process.ProcessGroup(),
                                       QFile::encodeName(toolName).toStdString());
    // A stopped process takes its signal once it goes on.
    Resume();
}

void Conversion::KillGroup() {
    if (run_ && run_->process.IsStarted()) {
        run_->forced = true;
        posix::KillGroup(run_->process.ProcessGroup());
    }
}

void Conversion::Pause() {
    if (!run_ || state_ != ConversionState::Running || run_->cancelled ||
        run_->process.HasExited()) {
        return;
    }
    posix::StopGroup(run_->process.ProcessGroup());
    run_->estimate->Pause(ProgressEstimate::Clock::now());
    state_ = ConversionState::Paused;
}

void Conversion::Resume() {
    if (!run_ || state_ != ConversionState::Paused) {
        return;
    }
    // Until it is reaped the converter's id, and so its group's, stays ours.
    posix::ContinueGroup(run_->process.ProcessGroup());
    run_->estimate->Resume(ProgressEstimate::Clock::now());
    state_ = ConversionState::Running;
}

}  // namespace engine
