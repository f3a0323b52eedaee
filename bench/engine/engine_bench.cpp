// How long a converter that writes 50 MB takes when it runs directly (its
// output read through a pipe as fast as possible) and when it runs through the
// engine (ConvertMedia until Complete). The goal: the engine's run takes no
// more than 1.05 times the direct run plus one polling tick.
//
// Run from an optimised build (not the sanitizer build):
//   cmake --build build --target engine_bench && build/bin/engine_bench [rounds]
// It prints the median of each and exits with 1 when the goal is missed.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/avc.h"
#include "platform/posix/child_process.h"

namespace {

constexpr double kTickMs = 300.0;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The writer started through the same process layer, its output read until
// it closes.
double DirectRun(const QString& tool) {
    QElapsedTimer clock;
    clock.start();
    posix::ChildProcess child;
    if (!child.Start({QFile::encodeName(tool).toStdString()})) {
        return -1;
    }
    const auto discard = [](const char*, std::size_t) {};
    while (child.ReadWaiting(discard) == posix::ChildProcess::Pipe::Open) {
    }
    child.Reap();
    return double(clock.nsecsElapsed()) / 1e6;
}

double EngineRun(const QString& appDir) {
    QTimer timer;
    engine::AVC avc(timer, appDir);
    bool complete = false;
    QObject::connect(&avc, &engine::AVC::Complete, [&] { complete = true; });
    avc.setSourceFile(appDir + "/input.avi");
    avc.setDestFile(appDir + "/output.mp4");
    QElapsedTimer clock;
    clock.start();
    bool overWrite = true;
    avc.ConvertMedia(overWrite);
    while (!complete && avc.IsRunning()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    return complete && avc.LastOutcome() == engine::AVC::Outcome::Succeeded ? elapsed : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir appDir;
    const QString tool = appDir.filePath("avformat.dll");
    if (!QFile::copy(BENCH_WRITER, tool)) {
        std::fprintf(stderr, "cannot place the writer in %s\n", qPrintable(appDir.path()));
        return 2;
    }
    std::vector<double> direct;
    std::vector<double> engine;
    for (int round = 0; round < rounds; ++round) {
        direct.push_back(DirectRun(tool));
        engine.push_back(EngineRun(appDir.path()));
        if (direct.back() < 0 || engine.back() < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 2;
        }
    }
    const double directMs = Median(direct);
    const double engineMs = Median(engine);
    const double limitMs = 1.05 * directMs + kTickMs;
    std::printf("50 MB of output, median of %d rounds\n", rounds);
    std::printf("direct:  %8.1f ms\n", directMs);
    std::printf("engine:  %8.1f ms (ratio %.2f)\n", engineMs, engineMs / directMs);
    std::printf("limit:   %8.1f ms (1.05 x direct + one %g ms tick): %s\n", limitMs, kTickMs,
                engineMs <= limitMs ? "met" : "MISSED");
    return engineMs <= limitMs ? 0 : 1;
}
