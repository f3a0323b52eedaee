#include "engine/converter_run.h"

#include <QFile>
#include <csignal>

#include "engine/temporary_file.h"
#include "platform/posix/process_group.h"

namespace {

QString LeftoverText(const std::string& path) {
    return QStringLiteral("the temporary file %1 could not be removed; remove it yourself")
        .arg(engine::EscapeControlBytes(QString::fromUtf8(path)));
}

}  // namespace

namespace engine {

ConverterRun::ConverterRun(Options options)
    : options_(std::move(options)), estimate_(ProgressEstimate::Clock::now()) {}

posix::Result<std::unique_ptr<ConverterRun>> ConverterRun::Start(const QStringList& arguments,
                                                                 Options options) {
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
    // Given or not, never inherited: only its caller knows how many run at once.
    childOptions.environment = {"QUORVANE_PROCESSORS=" + std::to_string(options.processors)};
    std::unique_ptr<ConverterRun> run(new ConverterRun(std::move(options)));
    if (const posix::Status started = run->process_.Start(argv, childOptions); !started) {
        return posix::Failure{started.Error()};
    }
    ConverterRun* const raw = run.get();
    run->outputNotifier_ =
        std::make_unique<QSocketNotifier>(run->process_.OutputDescriptor(), QSocketNotifier::Read);
    QObject::connect(run->outputNotifier_.get(), &QSocketNotifier::activated,
                     run->outputNotifier_.get(), [raw] { raw->Drain(); });
    run->errorNotifier_ =
        std::make_unique<QSocketNotifier>(run->process_.ErrorDescriptor(), QSocketNotifier::Read);
    QObject::connect(run->errorNotifier_.get(), &QSocketNotifier::activated,
                     run->errorNotifier_.get(), [raw] { raw->Drain(); });
    // Without an exit descriptor the polling tick still finds the end.
    if (const int exitWatch = run->process_.ExitDescriptor(); exitWatch >= 0) {
        run->exitNotifier_ = std::make_unique<QSocketNotifier>(exitWatch, QSocketNotifier::Read);
        QObject::connect(run->exitNotifier_.get(), &QSocketNotifier::activated,
                         run->exitNotifier_.get(), [raw] { raw->ConverterExited(); });
    }
    return run;
}

ConverterRun::~ConverterRun() {
    outputNotifier_.reset();
    errorNotifier_.reset();
    exitNotifier_.reset();
    process_.Abandon();
}

void ConverterRun::Drain() {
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

void ConverterRun::DrainLog() {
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

void ConverterRun::Take(protocol::ToolRecords records) {
    const std::string destination = QFile::encodeName(options_.destination).toStdString();
    // Only a file the tool can have made for this destination is ever removed.
    if (records.temporary && IsTemporaryFileFor(*records.temporary, destination)) {
        temporary_ = std::move(records.temporary);
    }
    const auto now = ProgressEstimate::Clock::now();
    for (const protocol::ProgressRecord& record : records.progress) {
        estimate_.Add(record, now);
    }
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

// Written as the job's destination was (relative or not), with the name the
// tool took: its folder was checked to be the same.
QString ConverterRun::Destination() const {
    if (!reportedDestination_) {
        return options_.destination;
    }
    const std::string& reported = *reportedDestination_;
    const std::size_t slash = reported.find_last_of('/');
    const QString name = QFile::decodeName(QByteArray::fromStdString(
        slash == std::string::npos ? reported : reported.substr(slash + 1)));
    return options_.destination.left(options_.destination.lastIndexOf(u'/') + 1) + name;
}

void ConverterRun::ConverterExited() {
    // An ended process reads as ready for ever, too.
    exitNotifier_->setEnabled(false);
    Drain();
}

void ConverterRun::ReportIfEnded() {
    if (!endReported_ && HasEnded()) {
        endReported_ = true;
        if (options_.ended) {
            options_.ended();
        }
    }
}

bool ConverterRun::HasEnded() const {
    return pipeClosed_ && errorPipeClosed_ && process_.HasExited();
}

ConverterRun::Result ConverterRun::Finish() {
    outputNotifier_.reset();
    errorNotifier_.reset();
    exitNotifier_.reset();
    const posix::ChildStatus status = process_.Reap();
    // A converter that could stop in its own time has removed its file itself.
    if ((forced_ || !status.exited) && temporary_) {
        const posix::Result<bool> removed =
            RemoveLeftTemporary(*temporary_, QFile::encodeName(options_.destination).toStdString());
        if (!removed) {
            leftoverNotice_ = EscapeControlBytes(QString::fromUtf8(removed.Error()));
        }
    }
    if (cancelled_) {
        return Result::Cancelled;
    }
    if (!status.exited) {
        log_.EndedBySignal(status.code);
    }
    if (status.exited && status.code == protocol::kExitDestinationKept) {
        return Result::Skipped;
    }
    return status.exited && status.code == 0 ? Result::Succeeded : Result::Failed;
}

void ConverterRun::KillProcessByName(const QString& name) {
    posix::TerminateByImageNameInGroup(process_.ProcessGroup(),
                                       QFile::encodeName(name).toStdString());
}

void ConverterRun::KillGroup() {
    forced_ = true;
    posix::KillGroup(process_.ProcessGroup());
}

void ConverterRun::MarkCancelled() {
    if (!process_.HasExited()) {
        cancelled_ = true;
    }
}

}  // namespace engine
