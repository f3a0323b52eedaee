// The window's start against a bare Qt window of one QLabel: each side is a
// fresh process of this program, started alternately, that reports how long
// after its launch its window was first painted and its peak memory until
// then, and the processor time it took (less swayed by a busy machine). The
// window's median start may be at most 1.4 times the label's.
// Usage (it needs a display; xvfb-run gives one):
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bin/startup_bench [RUNS]
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench/support/median.h"
#include "window/program.h"

namespace {

constexpr double kBar = 1.4;
constexpr int kWarmUpRuns = 2;
const QString kChildOption = QStringLiteral("--child");
const QString kWindowSide = QStringLiteral("window");
const QString kLabelSide = QStringLiteral("label");

long long NowMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Reports once the first paint has reached the screen: the paint event comes
// before the backing store is flushed, the next turn of the loop after it.
// Watches every widget: a window whose children cover it whole gets no paint
// event of its own.
class FirstPaint : public QObject {
  public:
    explicit FirstPaint(long long launchedAt) : launchedAt_(launchedAt) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, this, &FirstPaint::Report);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void Report() {
        const long long elapsed = NowMicroseconds() - launchedAt_;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                              usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
        std::printf("%lld %ld %lld\n", elapsed, usage.ru_maxrss, cpu);
        std::fflush(stdout);
        // The start is measured, not the teardown.
        _exit(0);
    }

    long long launchedAt_;
    bool seen_ = false;
};

int RunChild(int argc, char** argv) {
    const long long launchedAt = std::atoll(argv[3]);
    QApplication app(argc, argv);
    FirstPaint firstPaint(launchedAt);
    const QString side = QString::fromLatin1(argv[2]);
    if (side == kLabelSide) {
        QLabel label(QStringLiteral("Quorvane"));
        app.installEventFilter(&firstPaint);
        label.show();
        return app.exec();
    }
    // Nothing stored; the application directory is the parent's, since the
    // child ends without tidying up.
    window::DescribeApplication();
    window::Program program(QString::fromLocal8Bit(argv[4]), {});
    app.installEventFilter(&firstPaint);
    program.Window().show();
    return app.exec();
}

struct Sample {
    double milliseconds;
    double megabytes;
    double cpuMilliseconds;
};

// Both sides see a first start: no stored options, no kept queue, a runtime
// directory of their own; the window is given an application directory.
struct Homes {
    QTemporaryDir config;
    QTemporaryDir state;
    QTemporaryDir runtime;
    QTemporaryDir application;
};

bool RunSide(const QString& self, const QString& side, const Homes& homes, Sample& out) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), homes.config.path());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), homes.state.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), homes.runtime.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long launchedAt = NowMicroseconds();
    child.start(self, {kChildOption, side, QString::number(launchedAt), homes.application.path()});
    if (!child.waitForFinished(30000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s side did not paint\n", qPrintable(side));
        return false;
    }
    long long micros = 0;
    long kilobytes = 0;
    long long cpuMicros = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lld %ld %lld", &micros, &kilobytes,
                    &cpuMicros) != 3) {
        std::fprintf(stderr, "the %s side reported nothing\n", qPrintable(side));
        return false;
    }
    out = {micros / 1000.0, kilobytes / 1024.0, cpuMicros / 1000.0};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && QString::fromLatin1(argv[1]) == kChildOption) {
        return RunChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "startup_bench needs a display: run it under xvfb-run\n");
        return 2;
    }
    const Homes homes;
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> windowMs, labelMs, windowMb, labelMb, windowCpu, labelCpu;
    for (int run = 0; run < kWarmUpRuns + runs; ++run) {
        // Each side goes first every other round, so neither profits from
        // what the other has just brought into the caches.
        const bool windowFirst = run % 2 == 0;
        Sample window{}, label{};
        const bool ran = windowFirst ? RunSide(self, kWindowSide, homes, window) &&
                                           RunSide(self, kLabelSide, homes, label)
                                     : RunSide(self, kLabelSide, homes, label) &&
                                           RunSide(self, kWindowSide, homes, window);
        if (!ran) {
            return 2;
        }
        if (run >= kWarmUpRuns) {
            windowMs.push_back(window.milliseconds);
            labelMs.push_back(label.milliseconds);
            windowMb.push_back(window.megabytes);
            labelMb.push_back(label.megabytes);
            windowCpu.push_back(window.cpuMilliseconds);
            labelCpu.push_back(label.cpuMilliseconds);
        }
    }
    const double ratio = bench_support::Median(windowMs) / bench_support::Median(labelMs);
    std::printf(
        "%d runs, launch to first paint: window %.1f ms, one QLabel %.1f ms, ratio %.2f (bar "
        "%.1f); processor time: window %.1f ms, one QLabel %.1f ms; peak memory: window %.1f MB, "
        "one QLabel %.1f MB\n",
        runs, bench_support::Median(windowMs), bench_support::Median(labelMs), ratio, kBar,
        bench_support::Median(windowCpu), bench_support::Median(labelCpu),
        bench_support::Median(windowMb), bench_support::Median(labelMb));
    return ratio <= kBar ? 0 : 1;
}
