#include "engine/converter_run.h"

#include <QFile>

#include "platform/posix/process_group.h"

namespace engine {

posix::Result<std::unique_ptr<ConverterRun>> ConverterRun::Start(const QStringList& arguments) {
    std::vector<std::string> argv;
    for (const QString& argument : arguments) {
        argv.push_back(QFile::encodeName(argument).toStdString());
    }
    std::unique_ptr<ConverterRun> run(new ConverterRun);
    if (const posix::Status started = run->process_.Start(argv); !started) {
        return posix::Failure{started.Error()};
    }
    run->notifier_ =
        std::make_unique<QSocketNotifier>(run->process_.OutputDescriptor(), QSocketNotifier::Read);
    QObject::connect(run->notifier_.get(), &QSocketNotifier::activated, run->notifier_.get(),
                     [raw = run.get()] { raw->Drain(); });
    return run;
}

ConverterRun::~ConverterRun() {
    notifier_.reset();
    process_.Abandon();
}

void ConverterRun::Drain() {
    if (pipeClosed_) {
        return;
    }
    const auto state = process_.ReadAvailable(
        [this](const char* data, std::size_t size) { tail_.Append(data, size); });
    if (state == posix::ChildProcess::Pipe::Closed) {
        pipeClosed_ = true;
        // A closed pipe reads as ready for ever; stop watching it.
        notifier_->setEnabled(false);
    }
}

bool ConverterRun::HasEnded() const {
    return pipeClosed_ && process_.HasExited();
}

ConverterRun::Result ConverterRun::Finish() {
    notifier_.reset();
    const posix::ChildStatus status = process_.Reap();
    if (cancelled_) {
        return Result::Cancelled;
    }
    return status.exited && status.code == 0 ? Result::Succeeded : Result::Failed;
}

void ConverterRun::KillProcessByName(const QString& name) {
    posix::TerminateByImageNameInGroup(process_.ProcessGroup(),
                                       QFile::encodeName(name).toStdString());
}

void ConverterRun::KillGroup() {
    posix::KillGroup(process_.ProcessGroup());
}

void ConverterRun::MarkCancelled() {
    if (!process_.HasExited()) {
        cancelled_ = true;
    }
}

}  // namespace engine
