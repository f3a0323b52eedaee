#include "cli/conversion_batch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include "cli/cli_window.h"
#include "presets/apply_preset.h"

namespace cli {

ConversionBatch::ConversionBatch(engine::AVC& engine, std::ostream& out, std::ostream& err,
                                 ProgressReport& progress)
    : engine_(engine), out_(out), err_(err), progress_(progress) {
    connect(&engine_, &engine::AVC::ErrorEvent, this,
            [this](const QString& message) { engineError_ = message; });
}

int ConversionBatch::Run(const QString& preset, const QString& outputDirectory,
                         const QStringList& inputs) {
    bool anyFailed = false;
    for (const QString& input : inputs) {
        // A stop request that came between two conversions is seen here.
        QCoreApplication::processEvents();
        if (interruptedBy_ != 0) {
            break;
        }
        const Result result = Convert(preset, outputDirectory, input);
        if (result == Result::UnknownPreset) {
            return kExitUsage;
        }
        anyFailed = anyFailed || result == Result::Failed;
    }
    if (interruptedBy_ != 0) {
        return kExitSignalBase + interruptedBy_;
    }
    return anyFailed ? kExitFailed : kExitSucceeded;
}

void ConversionBatch::Interrupt(int signalNumber) {
    if (interruptedBy_ == 0) {
        interruptedBy_ = signalNumber;
    }
    engine_.CancelConvert();
}

ConversionBatch::Result ConversionBatch::Convert(const QString& preset,
                                                 const QString& outputDirectory,
                                                 const QString& input) {
    CliWindow window(input, outputDirectory);
    engineError_.clear();
    presets::ApplyPresetAndConvert(preset, window, engine_);
    if (window.MessageShown()) {
        err_ << window.Message().toStdString() << std::endl;
        return Result::UnknownPreset;
    }
    // The preset was found, or the routine would have shown its message.
    const QString destination = *presets::PresetDestination(preset, window);
    out_ << input.toStdString() << " -> " << destination.toStdString() << std::endl;
    if (!engine_.IsRunning()) {
        Fail(engineError_);
        return Result::Failed;
    }
    return WaitForEnd();
}

ConversionBatch::Result ConversionBatch::WaitForEnd() {
    QElapsedTimer elapsed;
    elapsed.start();
    progress_.Start();
    QEventLoop loop;
    const auto onTick = connect(&engine_, &engine::AVC::Converting, this,
                                [&] { progress_.Update(elapsed.elapsed()); });
    const auto onEnd = connect(&engine_, &engine::AVC::Complete, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(onTick);
    disconnect(onEnd);
    progress_.Finish();

    switch (engine_.LastOutcome()) {
        case engine::AVC::Outcome::Succeeded:
            out_ << "  done in " << ElapsedText(elapsed.elapsed()).toStdString() << std::endl;
            return Result::Succeeded;
        case engine::AVC::Outcome::Cancelled:
            err_ << "  cancelled" << std::endl;
            return Result::Cancelled;
        case engine::AVC::Outcome::Failed:
        case engine::AVC::Outcome::None:
            break;
    }
    Fail(engine_.LastMessage());
    return Result::Failed;
}

void ConversionBatch::Fail(const QString& message) {
    const QString reason =
        message.isEmpty() ? QStringLiteral("the converter gave no reason") : message;
    err_ << "  failed: " << reason.toStdString() << std::endl;
}

}  // namespace cli
