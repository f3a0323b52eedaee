#include "engine/avc.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>

#include "engine/command_line.h"
#include "engine/converter_run.h"
#include "engine/converter_tool.h"
#include "platform/posix/file_identity.h"

namespace engine {

namespace {

constexpr int kPollInterval = 300;
// Time a converter gets to close its output file after a polite stop.
constexpr int kCancelGracePeriod = 3000;

AVC::Outcome OutcomeOf(ConverterRun::Result result) {
    switch (result) {
        case ConverterRun::Result::Succeeded:
            return AVC::Outcome::Succeeded;
        case ConverterRun::Result::Cancelled:
            return AVC::Outcome::Cancelled;
        case ConverterRun::Result::Skipped:
            return AVC::Outcome::Skipped;
        case ConverterRun::Result::Failed:
            break;
    }
    return AVC::Outcome::Failed;
}

}  // namespace

AVC::AVC(QTimer& timer, QObject* parent)
    : AVC(timer, QCoreApplication::applicationDirPath(), parent) {}

AVC::AVC(QTimer& timer, const QString& applicationDirectory, QObject* parent)
    : QObject(parent), timer_(timer), applicationDirectory_(applicationDirectory) {
    connect(&timer_, &QTimer::timeout, this, &AVC::Tick);
    graceTimer_.setSingleShot(true);
    graceTimer_.setInterval(kCancelGracePeriod);
    connect(&graceTimer_, &QTimer::timeout, this, &AVC::ForceKill);
}

AVC::~AVC() = default;

void AVC::SetText(QString JobSettings::*setting, const QString& StrValue) {
    settings_.*setting = StrValue;
}
void AVC::SetFlag(bool JobSettings::*setting, bool StrValue) {
    settings_.*setting = StrValue;
}

void AVC::ConvertMedia(bool& OverWrite) {
    if (settings_.SourceFile.isEmpty()) {
        emit ErrorEvent(QStringLiteral("No source filename defined"));
        return;
    }
    if (settings_.DestFile.isEmpty()) {
        emit ErrorEvent(QStringLiteral("No destination filename defined"));
        return;
    }
    const QString options = OptionString(settings_, OverWrite);
    const QString tool = ToolPath(applicationDirectory_);
    commandLine_ = CommandLineText(tool, settings_, options);
    arguments_ = ArgumentVector(tool, settings_, OverWrite);
    if (!IsVisibleRegularFile(tool)) {
        emit ErrorEvent(QStringLiteral("Unable to locate ") + QLatin1String(kToolName));
        return;
    }
    // A named pipe or a directory would keep the converter waiting for ever. A
    // missing source is the converter's to report.
    struct stat source {};
    if (::stat(QFile::encodeName(settings_.SourceFile).constData(), &source) == 0 &&
        !posix::IsConvertibleKind(source.st_mode)) {
        emit ErrorEvent(QStringLiteral("Source is not a regular file"));
        return;
    }
    // The converter would truncate its own input before reading it.
    if (posix::IsSamePathOrFile(QFile::encodeName(settings_.SourceFile).toStdString(),
                                QFile::encodeName(settings_.DestFile).toStdString())) {
        emit ErrorEvent(QStringLiteral("Source and destination are the same file"));
        return;
    }
    StartConverter(arguments_);
}

void AVC::StartConverter(const QStringList& arguments) {
    ConverterRun::Options options;
    options.destination = settings_.DestFile;
    options.stopWithOwner = stopWithOwner_;
    options.processors = processors_;
    // Queued: the run's watchers must not be destroyed from inside their own signal.
    options.ended = [this] {
        QMetaObject::invokeMethod(this, &AVC::EndIfEnded, Qt::QueuedConnection);
    };
    posix::Result<std::unique_ptr<ConverterRun>> run =
        ConverterRun::Start(arguments, std::move(options));
    if (!run) {
        emit ErrorEvent(QStringLiteral("Unable to start ") + QLatin1String(kToolName) +
                        QStringLiteral(": ") + QString::fromLocal8Bit(run.Error().c_str()));
        return;
    }
    // A run still going on is given up, not stopped: it ends on its own.
    graceTimer_.stop();
    run_ = std::move(*run);
    // A coarse timer may fire a little early; a tick must not come before its interval.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kPollInterval);
    timer_.start();
}

// Only the processes of our own run are touched: its group, by image name.
void AVC::CancelConvert() {
    if (!run_) {
        return;
    }
    run_->MarkCancelled();
    run_->KillProcessByName(QLatin1String(kToolName));
    if (!graceTimer_.isActive()) {
        graceTimer_.start();
    }
}

// Whatever of our own run outlived the polite stop, helpers of other names
// included, is ended now.
void AVC::ForceKill() {
    if (run_) {
        run_->KillGroup();
    }
}

void AVC::Tick() {
    if (!run_) {
        return;
    }
    run_->Drain();
    ConvertingThenEndIfEnded();
}

// The converter's end is reported at once, not at the next tick, with the
// same last pair of events a tick would raise.
void AVC::EndIfEnded() {
    if (run_ && run_->HasEnded()) {
        ConvertingThenEndIfEnded();
    }
}

void AVC::ConvertingThenEndIfEnded() {
    ConverterRun* const ticked = run_.get();
    emit Converting();
    // A handler may have cancelled or replaced the run meanwhile.
    if (run_.get() == ticked && run_->HasEnded()) {
        FinishRun();
    }
}

void AVC::FinishRun() {
    std::unique_ptr<ConverterRun> run = std::move(run_);
    lastOutcome_ = OutcomeOf(run->Finish());
    lastMessage_ = run->Reason();
    lastLeftoverNotice_ = run->LeftoverNotice();
    lastLines_ = run->LastLines();
    lastDestination_ = lastOutcome_ == Outcome::Succeeded ? run->Destination() : QString();
    lastProgress_ = run->Progress();
    if (lastOutcome_ == Outcome::Succeeded && lastProgress_.totalKnown) {
        lastProgress_.fraction = 1;
        lastProgress_.secondsLeft = 0;
    }
    run.reset();
    graceTimer_.stop();
    timer_.stop();
    settings_ = JobSettings{};
    emit Complete();
}

QString AVC::CommandLine() const {
    return commandLine_;
}
QStringList AVC::Arguments() const {
    return arguments_;
}
bool AVC::IsRunning() const {
    return run_ != nullptr;
}
AVC::Outcome AVC::LastOutcome() const {
    return lastOutcome_;
}
QString AVC::LastMessage() const {
    return lastMessage_;
}
QString AVC::LastLeftoverNotice() const {
    return lastLeftoverNotice_;
}
QStringList AVC::LastLines() const {
    return lastLines_;
}
QString AVC::LastDestination() const {
    return lastDestination_;
}
ConversionProgress AVC::Progress() const {
    return run_ ? run_->Progress() : lastProgress_;
}
QByteArray AVC::AnnouncedTemporary() const {
    if (!run_ || !run_->Temporary()) {
        return {};
    }
    return QByteArray::fromStdString(*run_->Temporary());
}
void AVC::setStopWithOwner(bool StopWithOwner) {
    stopWithOwner_ = StopWithOwner;
}
void AVC::setProcessors(int Processors) {
    processors_ = Processors;
}

}  // namespace engine
