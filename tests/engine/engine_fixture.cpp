/*
 * Gives the engine tests a log of events and the means to wait for them. The constructor connects
 * the engine's signals and the timer's ticks to lambdas that append to `log_`, and `IsRunLog`
 * checks the order of such a log. A test sets its files, starts a run with `Convert` and then
 * waits, while the lambdas bring the awaited counts up.
 */
#include "engine_fixture.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <string>

#include "tests/support/stand_in.h"

// Opening for writing also empties a file that is already there.
void TouchFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

::testing::AssertionResult IsRunLog(const QStringList& log) {
    // A closing tick is dropped first; then the last two entries must be Converting, Complete and
    // the rest pairs of Converting, tick. Thus Converting tick Converting Complete tick passes,
    // while an ErrorEvent anywhere fails.
    QStringList events = log;
    if (events.size() >= 2 && events.last() == QLatin1String("tick") &&
        events[events.size() - 2] == QLatin1String("Complete")) {
        events.removeLast();
    }
    if (events.size() < 2 ||
        events.mid(events.size() - 2) != QStringList{"Converting", "Complete"}) {
        return ::testing::AssertionFailure() << "does not end with Converting, Complete: "
                                             << log.join(QLatin1Char(' ')).toStdString();
    }
    for (qsizetype i = 0; i + 2 < events.size(); i += 2) {
        if (events[i] != QLatin1String("Converting") || events[i + 1] != QLatin1String("tick")) {
            return ::testing::AssertionFailure() << "a tick without its one Converting: "
                                                 << log.join(QLatin1Char(' ')).toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

int OpenDescriptorCount() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

pid_t ReadPid(const QString& path) {
    // Text that is no number gives 0.
    return pid_t(ReadFile(path).toInt());
}

EngineTest::EngineTest() {
    avc_ = std::make_unique<engine::AVC>(timer_, appDir_.path());
    QObject::connect(avc_.get(), &engine::AVC::Converting,
                     [this] { log_ << QStringLiteral("Converting"); });
    QObject::connect(avc_.get(), &engine::AVC::Complete, [this] {
        log_ << QStringLiteral("Complete");
        ++completes_;
    });
    QObject::connect(avc_.get(), &engine::AVC::ErrorEvent, [this](const QString& message) {
        log_ << QStringLiteral("ErrorEvent");
        errors_ << message;
    });
    // Connected after the engine, so a tick is logged after what it raised.
    QObject::connect(&timer_, &QTimer::timeout, [this] { log_ << QStringLiteral("tick"); });
}

EngineTest::~EngineTest() = default;

void EngineTest::SetFiles() {
    avc_->setSourceFile(Path(QStringLiteral("input.avi")));
    avc_->setDestFile(Path(QStringLiteral("output.mp4")));
}

void EngineTest::Convert(bool overWrite) {
    avc_->ConvertMedia(overWrite);
}

bool EngineTest::WaitForComplete() {
    // Only a Complete that comes during this call counts; one already logged does not.
    const int before = completes_;
    return WaitUntil([&] { return completes_ > before; });
}

bool EngineTest::WaitForTicks(int count) {
    // Counts from now, so earlier ticks do not shorten the wait.
    const int target = TickCount() + count;
    return WaitUntil([&] { return TickCount() >= target; });
}

int EngineTest::TickCount() const {
    return int(log_.count(QStringLiteral("tick")));
}
