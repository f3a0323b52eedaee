#include "engine/converter_run.h"

#include <cstring>

#include "platform/process_group.h"

std::unique_ptr<ConverterRun> ConverterRun::Start(const QStringList& arguments, QString& error) {
    std::unique_ptr<ConverterRun> run(new ConverterRun);
    const int failure = run->process_.Start(arguments);
    if (failure != 0) {
        error = QString::fromLocal8Bit(std::strerror(failure));
        return nullptr;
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
    if (state == platform::ChildProcess::Pipe::Closed) {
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
    const platform::ExitStatus status = process_.Reap();
    if (cancelled_) {
        return Result::Cancelled;
    }
    return status.exited && status.code == 0 ? Result::Succeeded : Result::Failed;
}

void ConverterRun::KillProcessByName(const QString& name) {
    platform::TerminateByImageNameInGroup(process_.ProcessGroup(), name);
}

void ConverterRun::KillGroup() {
    platform::KillGroup(process_.ProcessGroup());
}

void ConverterRun::MarkCancelled() {
    if (!process_.HasExited()) {
        cancelled_ = true;
    }
}
