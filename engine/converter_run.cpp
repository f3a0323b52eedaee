#include "engine/converter_run.h"

#include <QFile>
#include <csignal>

#include "engine/temporary_file.h"
#include "platform/posix/process_group.h"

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
    // SIGTERM rather than SIGKILL: the tool then still stops FFmpeg and
    // removes its temporary file.
    childOptions.endsWithUs = options.stopWithOwner;
    childOptions.endsWithUsSignal = SIGTERM;
    std::unique_ptr<ConverterRun> run(new ConverterRun(std::move(options)));
    if (const posix::Status started = run->process_.Start(argv, childOptions); !started) {
        return posix::Failure{started.Error()};
    }
    ConverterRun* const raw = run.get();
    run->outputNotifier_ =
        std::make_unique<QSocketNotifier>(run->process_.OutputDescriptor(), QSocketNotifier::Read);
    QObject::connect(run->outputNotifier_.get(), &QSocketNotifier::activated,
                     run->outputNotifier_.get(), [raw] { raw->Drain(); });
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
    exitNotifier_.reset();
    process_.Abandon();
}

void ConverterRun::Drain() {
    // The pipe may have closed before the converter's exit was seen; the exit
    // watcher then comes here only to report the end.
    if (pipeClosed_) {
        ReportIfEnded();
        return;
    }
    const auto state = process_.ReadAvailable(
        [this](const char* data, std::size_t size) { Take(parser_.Feed(data, size)); });
    if (state == posix::ChildProcess::Pipe::Closed) {
        pipeClosed_ = true;
        Take(parser_.Finish());
        log_.Finish();
        // A closed pipe reads as ready for ever; stop watching it.
        outputNotifier_->setEnabled(false);
    }
    ReportIfEnded();
}

void ConverterRun::Take(ProgressParser::Parsed parsed) {
    const auto now = ProgressEstimate::Clock::now();
    for (const converter::ProgressRecord& record : parsed.records) {
        estimate_.Add(record, now);
    }
    log_.Append(parsed.text.data(), parsed.text.size());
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
    return pipeClosed_ && process_.HasExited();
}

ConverterRun::Result ConverterRun::Finish() {
    outputNotifier_.reset();
    exitNotifier_.reset();
    const posix::ChildStatus status = process_.Reap();
    // A converter that could stop in its own time has removed its file itself.
    if ((forced_ || !status.exited) && log_.AnnouncedTemporary()) {
        RemoveLeftTemporary(*log_.AnnouncedTemporary(),
                            QFile::encodeName(options_.destination).toStdString());
    }
    if (cancelled_) {
        return Result::Cancelled;
    }
    if (!status.exited) {
        log_.EndedBySignal(status.code);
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
