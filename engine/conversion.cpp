#include "engine/conversion.h"

#include <QFile>
#include <csignal>

#include "engine/temporary_file.h"
#include "platform/posix/process_group.h"

namespace {

constexpr char kNoReason[] = "the converter gave no reason";

QString LeftoverText(const std::string& path) {
    return QStringLiteral("the temporary file %1 could not be removed; remove it yourself")
        .arg(engine::EscapeControlBytes(QString::fromUtf8(path)));
}

}  // namespace

namespace engine {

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
    if (const posix::Status started = process_.Start(argv, childOptions); !started) {
        return started;
    }
    settings_ = std::move(settings);
    destination_ = settings_.DestFile;
    options_ = std::move(options);
    state_ = ConversionState::Running;
    ran_ = true;
    estimate_.emplace(ProgressEstimate::Clock::now());
    outputNotifier_ =
        std::make_unique<QSocketNotifier>(process_.OutputDescriptor(), QSocketNotifier::Read);
    QObject::connect(outputNotifier_.get(), &QSocketNotifier::activated, outputNotifier_.get(),
                     [this] { Drain(); });
    errorNotifier_ =
        std::make_unique<QSocketNotifier>(process_.ErrorDescriptor(), QSocketNotifier::Read);
    QObject::connect(errorNotifier_.get(), &QSocketNotifier::activated, errorNotifier_.get(),
                     [this] { Drain(); });
    // Without an exit descriptor the polling tick still finds the end.
    if (const int exitWatch = process_.ExitDescriptor(); exitWatch >= 0) {
        exitNotifier_ = std::make_unique<QSocketNotifier>(exitWatch, QSocketNotifier::Read);
        QObject::connect(exitNotifier_.get(), &QSocketNotifier::activated, exitNotifier_.get(),
                         [this] { ConverterExited(); });
    }
    return posix::Done{};
}

Conversion::~Conversion() {
    Resume();
    outputNotifier_.reset();
    errorNotifier_.reset();
    exitNotifier_.reset();
    process_.Abandon();
}

void Conversion::Drain() {
    if (!process_.IsStarted()) {
        return;
    }
    // The log first: a record read after it may end the run.
    DrainLog();
    // The pipe may have closed before the converter's exit was seen; the exit
    // watcher then comes here only to report the end.
    if (!pipeClosed_) {
        const auto state = process_.ReadAvailable([this](const char* data, std::size_t size) {
            Take(records_.Feed(std::string_view(data, size)));
        });
        if (state == posix::ChildProcess::Pipe::Closed) {
            pipeClosed_ = true;
            Take(records_.Finish());
            // A closed pipe reads as ready for ever; stop watching it.
            outputNotifier_->setEnabled(false);
        }
    }
    ReportIfEnded();
}

void Conversion::DrainLog() {
    if (errorPipeClosed_) {
        return;
    }
    const auto state = process_.ReadErrorAvailable(
        [this](const char* data, std::size_t size) { log_.Append(data, size); });
    if (state == posix::ChildProcess::Pipe::Closed) {
        errorPipeClosed_ = true;
        log_.Finish();
        errorNotifier_->setEnabled(false);
    }
}

void Conversion::Take(protocol::ToolRecords records) {
    const std::string destination = QFile::encodeName(settings_.DestFile).toStdString();
    // Only a file the tool can have made for this destination is ever removed.
    if (records.temporary && IsTemporaryFileFor(*records.temporary, destination)) {
        temporary_ = std::move(records.temporary);
    }
    const auto now = ProgressEstimate::Clock::now();
    for (const protocol::ProgressRecord& record : records.progress) {
        estimate_->Add(record, now);
    }
    progress_ = estimate_->Progress();
    // Only a name the tool can have given this job's result is believed.
    if (records.destination && IsResultFileFor(*records.destination, destination)) {
        reportedDestination_ = std::move(records.destination);
    }
    if (!records.messages.empty()) {
        toolMessage_ = std::move(records.messages.back());
    }
    if (!records.leftovers.empty()) {
        leftoverNotice_ = LeftoverText(records.leftovers.back());
    }
    // What is no record on this channel is not ours: neither obeyed nor shown.
}

QByteArray Conversion::Temporary() const {
    return IsUnderWay(state_) && temporary_ ? QByteArray::fromStdString(*temporary_) : QByteArray();
}

void Conversion::Settle(ConversionState state, QString reason) {
    if (ran_) {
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
    exitNotifier_->setEnabled(false);
    Drain();
}

void Conversion::ReportIfEnded() {
    if (!endReported_ && HasEnded()) {
        endReported_ = true;
        if (options_.ended) {
            options_.ended();
        }
    }
}

bool Conversion::HasEnded() const {
    return process_.IsStarted() && pipeClosed_ && errorPipeClosed_ && process_.HasExited();
}

ConversionState Conversion::Finish() {
    outputNotifier_.reset();
    errorNotifier_.reset();
    exitNotifier_.reset();
    const posix::ChildStatus status = process_.Reap();
    // A converter that could stop in its own time has removed its file itself.
    if ((forced_ || !status.exited) && temporary_) {
        const posix::Result<bool> removed =
            RemoveLeftTemporary(*temporary_, QFile::encodeName(settings_.DestFile).toStdString());
        if (!removed) {
            leftoverNotice_ = EscapeControlBytes(QString::fromUtf8(removed.Error()));
        }
    }
    if (!status.exited && !cancelled_) {
        log_.EndedBySignal(status.code);
    }
    if (cancelled_) {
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
    if (!IsUnderWay(state_)) {
        return;
    }
    if (!process_.HasExited()) {
        cancelled_ = true;
    }
    posix::TerminateByImageNameInGroup(process_.ProcessGroup(),
                                       QFile::encodeName(toolName).toStdString());
    // A stopped process takes its signal once it goes on.
    Resume();
}

void Conversion::KillGroup() {
    if (process_.IsStarted()) {
        forced_ = true;
        posix::KillGroup(process_.ProcessGroup());
    }
}

void Conversion::Pause() {
    if (state_ != ConversionState::Running || cancelled_ || process_.HasExited()) {
        return;
    }
    posix::StopGroup(process_.ProcessGroup());
    estimate_->Pause(ProgressEstimate::Clock::now());
    state_ = ConversionState::Paused;
}

void Conversion::Resume() {
    if (state_ != ConversionState::Paused) {
        return;
    }
    // Until it is reaped the converter's id, and so its group's, stays ours.
    posix::ContinueGroup(process_.ProcessGroup());
    estimate_->Resume(ProgressEstimate::Clock::now());
    state_ = ConversionState::Running;
}

}  // namespace engine
