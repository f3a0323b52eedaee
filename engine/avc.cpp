#include "engine/avc.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <utility>

#include "engine/command_line.h"
#include "engine/conversion.h"
#include "engine/converter_tool.h"
#include "platform/posix/file_identity.h"

namespace engine {

namespace {

constexpr int kPollInterval = 300;
// Time a converter gets to close its output file after a polite stop.
constexpr int kCancelGracePeriod = 3000;

}  // namespace

AVC::AVC(QTimer& timer, QObject* parent)
    : AVC(timer, QCoreApplication::applicationDirPath(), parent) {}

AVC::AVC(QTimer& timer, const QString& applicationDirectory, QObject* parent)
    : AVC(&timer, applicationDirectory, parent) {}

AVC::AVC(const QString& applicationDirectory, QObject* parent)
    : AVC(nullptr, applicationDirectory, parent) {}

AVC::AVC(QTimer* timer, const QString& applicationDirectory, QObject* parent)
    : QObject(parent),
      ownTimer_(timer != nullptr ? nullptr : std::make_unique<QTimer>()),
      timer_(timer != nullptr ? *timer : *ownTimer_),
      applicationDirectory_(applicationDirectory) {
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
        RaiseError(QStringLiteral("No source filename defined"));
        return;
    }
    if (settings_.DestFile.isEmpty()) {
        RaiseError(QStringLiteral("No destination filename defined"));
        return;
    }
    const QString options = OptionString(settings_, OverWrite);
    const QString tool = ToolPath(applicationDirectory_);
    commandLine_ = CommandLineText(tool, settings_, options);
    arguments_ = ArgumentVector(tool, settings_, OverWrite);
    if (!IsVisibleRegularFile(tool)) {
        RaiseError(QStringLiteral("Unable to locate ") + QLatin1String(kToolName));
        return;
    }
    // A named pipe or a directory would keep the converter waiting for ever. A
    // missing source is the converter's to report.
    struct stat source {};
    if (::stat(QFile::encodeName(settings_.SourceFile).constData(), &source) == 0 &&
        !posix::IsConvertibleKind(source.st_mode)) {
        RaiseError(QStringLiteral("Source is not a regular file"));
        return;
    }
    // The converter would truncate its own input before reading it.
    if (posix::IsSamePathOrFile(QFile::encodeName(settings_.SourceFile).toStdString(),
                                QFile::encodeName(settings_.DestFile).toStdString())) {
        RaiseError(QStringLiteral("Source and destination are the same file"));
        return;
    }
    StartConverter(arguments_);
}

void AVC::StartConverter(const QStringList& arguments) {
    // Queued: the conversion's watchers must not be destroyed from inside their own signal.
    Conversion::StartOptions options{
        .stopWithOwner = stopWithOwner_, .processors = processors_, .ended = [this] {
            QMetaObject::invokeMethod(this, &AVC::EndIfEnded, Qt::QueuedConnection);
        }};
    std::shared_ptr<Conversion> conversion = next_ ? next_ : std::make_shared<Conversion>();
    if (const posix::Status started = conversion->Start(settings_, arguments, std::move(options));
        !started) {
        RaiseError(QStringLiteral("Unable to start ") + QLatin1String(kToolName) +
                   QStringLiteral(": ") + QString::fromLocal8Bit(started.Error().c_str()));
        return;
    }
    next_.reset();
    // A run still going on is given up, not stopped: it ends on its own.
    graceTimer_.stop();
    conversion_ = std::move(conversion);
    // A coarse timer may fire a little early; a tick must not come before its interval.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kPollInterval);
    timer_.start();
}

// The conversion given for this start has ended before it began.
void AVC::RaiseError(const QString& ErrorMessage) {
    if (const std::shared_ptr<Conversion> given = std::exchange(next_, nullptr)) {
        given->Settle(ConversionState::Failed, ErrorMessage);
    }
    emit ErrorEvent(ErrorMessage);
}

void AVC::CancelConvert() {
    if (!conversion_) {
        return;
    }
    const bool paused = IsPaused();
    conversion_->Cancel(QLatin1String(kToolName));
    if (paused) {
        timer_.start();
    }
    if (!graceTimer_.isActive()) {
        graceTimer_.start();
    }
}

void AVC::PauseConvert() {
    if (conversion_ && !IsPaused()) {
        conversion_->Pause();
        if (IsPaused()) {
            timer_.stop();
        }
    }
}

void AVC::ResumeConvert() {
    if (IsPaused()) {
        conversion_->Resume();
        timer_.start();
    }
}

bool AVC::IsPaused() const {
    return conversion_ && conversion_->State() == ConversionState::Paused;
}

// Whatever of our own run outlived the polite stop, helpers of other names
// included, is ended now.
void AVC::ForceKill() {
    if (conversion_) {
        conversion_->KillGroup();
    }
}

void AVC::Tick() {
    if (!conversion_) {
        return;
    }
    conversion_->Drain();
    ConvertingThenEndIfEnded();
}

// The converter's end is reported at once, not at the next tick, with the
// same last pair of events a tick would raise.
void AVC::EndIfEnded() {
    if (conversion_ && conversion_->HasEnded()) {
        ConvertingThenEndIfEnded();
    }
}

void AVC::ConvertingThenEndIfEnded() {
    Conversion* const ticked = conversion_.get();
    emit Converting();
    // A handler may have cancelled or replaced the run meanwhile.
    if (conversion_.get() == ticked && conversion_->HasEnded()) {
        FinishRun();
    }
}

void AVC::FinishRun() {
    conversion_->Finish();
    last_ = std::move(conversion_);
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
    return conversion_ != nullptr;
}
ConversionState AVC::LastOutcome() const {
    return last_ ? last_->State() : ConversionState::Waiting;
}
QString AVC::LastMessage() const {
    return last_ ? last_->LogReason() : QString();
}
QString AVC::LastLeftoverNotice() const {
    return last_ ? last_->LeftoverNotice() : QString();
}
QStringList AVC::LastLines() const {
    return last_ ? last_->LastLines() : QStringList();
}
QString AVC::LastDestination() const {
    return last_ && last_->State() == ConversionState::Done ? last_->Destination() : QString();
}
ConversionProgress AVC::Progress() const {
    if (conversion_) {
        return conversion_->Progress();
    }
    return last_ ? last_->Progress() : ConversionProgress{};
}
QByteArray AVC::AnnouncedTemporary() const {
    return conversion_ ? conversion_->Temporary() : QByteArray();
}
void AVC::setStopWithOwner(bool StopWithOwner) {
    stopWithOwner_ = StopWithOwner;
}
void AVC::setProcessors(int Processors) {
    processors_ = Processors;
}
void AVC::setConversion(std::shared_ptr<Conversion> Next) {
    next_ = std::move(Next);
}

}  // namespace engine
