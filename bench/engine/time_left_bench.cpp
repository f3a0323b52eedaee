// How true the time left is: the real converter tool and FFmpeg convert a
// generated video that takes about 30 s here; when the fraction done first
// reaches one half, the time left shown then is compared with the time the
// run really took from there. The bar: within 25 %.
//
//   cmake --build build --target time_left_bench && build/bin/time_left_bench [appdir]
//
// appdir holds the avformat.dll to use (default: the directory of this
// program, where the build puts the tool). FFmpeg is taken from PATH to make
// the input. Prints the figures and the ratio, exits with 1 above the bar.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/avc.h"
#include "platform/posix/child_process.h"

namespace {

constexpr double kBar = 0.25;
// A 320x240 source scaled up to 1280x720 MPEG-4 runs at about 10x here.
constexpr const char* kInputSeconds = "300";

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool MakeInput(const QString& path) {
    posix::ChildOptions options;
    options.output = posix::ChildOutput::Inherited;
    posix::ChildProcess ffmpeg;
    const bool started =
        bool(ffmpeg.Start({"/usr/bin/env", "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f",
                           "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", kInputSeconds,
                           "-c:v", "mpeg4", "-q:v", "8", QFile::encodeName(path).toStdString()},
                          options));
    return started && ffmpeg.Reap().ShellCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString appDir =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath();
    QTemporaryDir work;
    const QString input = work.filePath(QStringLiteral("input.avi"));
    if (!MakeInput(input)) {
        std::fprintf(stderr, "cannot make the input with ffmpeg\n");
        return 2;
    }

    QTimer timer;
    engine::AVC avc(timer, appDir);
    bool complete = false;
    QObject::connect(&avc, &engine::AVC::Complete, [&] { complete = true; });
    QObject::connect(&avc, &engine::AVC::ErrorEvent, [&](const QString& message) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        complete = true;
    });
    avc.setSourceFile(input);
    avc.setDestFile(work.filePath(QStringLiteral("output.avi")));
    avc.setVideoCodec(QStringLiteral("mpeg4"));
    avc.setVideoSize(QStringLiteral("1280x720"));
    avc.setVideoBitrate(QStringLiteral("4000"));
    const Clock::time_point start = Clock::now();
    bool overWrite = true;
    avc.ConvertMedia(overWrite);

    // Sampled more finely than the engine's own ticks.
    std::optional<double> halfWayAt;
    std::optional<double> shownLeft;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const engine::ConversionProgress progress = avc.Progress();
        if (!halfWayAt && progress.totalKnown && progress.fraction >= 0.5) {
            halfWayAt = SecondsSince(start);
            shownLeft = progress.secondsLeft;
        }
    });
    sampler.start();
    while (!complete) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double total = SecondsSince(start);

    if (avc.LastOutcome() != engine::ConversionState::Done) {
        std::fprintf(stderr, "the conversion failed: %s\n",
                     avc.LastMessage().toLocal8Bit().constData());
        return 2;
    }
    if (!halfWayAt) {
        std::fprintf(stderr, "the converter reported no progress with a known total\n");
        return 2;
    }
    if (!shownLeft) {
        std::printf("run %.1f s; half way at %.1f s, but no time left was shown then\n", total,
                    *halfWayAt);
        return 1;
    }
    const double actualLeft = total - *halfWayAt;
    const double error = std::abs(*shownLeft - actualLeft) / actualLeft;
    std::printf(
        "run %.1f s; half way at %.1f s: shown %.1f s left, took %.1f s; off by %.1f %%, "
        "bar %.0f %%, ratio %.2f\n",
        total, *halfWayAt, *shownLeft, actualLeft, 100 * error, 100 * kBar, error / kBar);
    return error <= kBar ? 0 : 1;
}
