// The window stays responsive while a queue converts four files at once:
// a 10 ms timer records how late it fires, and the worst lateness of the
// whole queue is set against the bar of 50 ms. Usage:
//   window_bench [FILES [SECONDS]]   (defaults: 8 files of 10 s of sound)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "tests/window/quiet_desktop.h"
#include "window/form1.h"
#include "window/queue_panel.h"

namespace {

constexpr int kParallelRuns = 4;
constexpr int kTickMs = 10;
constexpr double kBarMs = 50;

// Blocks until ffmpeg has ended. A program that cannot be started gives a negative code and not 0,
// so a missing ffmpeg counts as a failure just as a bad run does.
bool MakeSound(const QString& path, int seconds) {
    return QProcess::execute(
               QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440"),
                QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-ac"),
                QStringLiteral("2"), path}) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin while it is
    // constructed; set later, it would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // atoi gives 0 for text that is no number, so "abc" and "-3" both become 1; the default of 8
    // applies when the argument is absent.
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    QTemporaryDir app;
    const QDir dir(app.path());
    if (!QFile::link(QStringLiteral(REAL_AVFORMAT), dir.filePath(QStringLiteral("avformat.dll")))) {
        std::fprintf(stderr, "cannot link the converter tool\n");
        return 2;
    }
    QuietDesktop desktop;
    for (int i = 0; i < files; ++i) {
        const QString input = dir.filePath(QStringLiteral("sound %1.wav").arg(i + 1));
        if (!MakeSound(input, seconds)) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", qPrintable(input));
            return 2;
        }
        desktop.choice << input;
    }

    window::SettingsOptionsStore options(dir.filePath(QStringLiteral("options.conf")));
    window::Form1 form(app.path(), options, desktop.Services());
    form.show();
    // The first paint is the window's start, not part of the queue.
    if (!QTest::qWaitForWindowExposed(&form)) {
        return 2;
    }
    QTest::qWait(200);
    const window::Form1Controls& c = form.Controls();
    c.Combo1->setCurrentText(QStringLiteral("MP3 Sound (MP3)"));
    emit c.Command2->Click();
    form.QueuePanel1()->RunsField()->setValue(kParallelRuns);

    QElapsedTimer clock;
    // Starts at 0 like the clock, so the first tick is measured from the start of the clock.
    qint64 last = 0;
    qint64 worstStall = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(kTickMs);
    qint64 worstAt = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // The lateness is the gap between two ticks less the interval: ticks at 100 and 137 ms
        // give 137 - 100 - 10 = 27 ms.
        if (now - last - kTickMs > worstStall) {
            worstStall = now - last - kTickMs;
            worstAt = now;
        }
        last = now;
    });
    // Runs before the probe starts, because the timer's handler reads it at each tick.
    clock.start();
    probe.start();
    emit c.Command1->Click();
    // Waiting this way keeps the event loop turning, so the probe and the queue both go on. The
    // condition is tested at once, so the click must already have taken the form out of Ready. The
    // limit is ten minutes.
    const bool ended =
        QTest::qWaitFor([&] { return form.State() == window::WindowState::Ready; }, 600000);
    probe.stop();
    const queue::QueueProgress progress = form.Queue().Progress();
    form.close();
    // Status 2 means that there is no valid measurement, which keeps it apart from 1, a stall over
    // the bar.
    if (!ended || progress.done != files) {
        std::fprintf(stderr, "the queue did not convert every file (%d of %d)\n", progress.done,
                     files);
        return 2;
    }
    // A stall of 30 ms gives 0.60 and status 0, one of 60 ms gives 1.20 and status 1; exactly 50
    // ms still passes.
    const double ratio = double(worstStall) / kBarMs;
    std::printf(
        "%d files of %d s, %d at once, %.2f s: worst event-loop stall %lld ms at %.2f s, "
        "ratio to the %.0f ms bar %.2f\n",
        files, seconds, kParallelRuns, double(clock.elapsed()) / 1000.0, (long long)worstStall,
        double(worstAt) / 1000.0, kBarMs, ratio);
    return ratio <= 1.0 ? 0 : 1;
}
