// How soon the engine raises Complete after its converter has exited: a quiet
// stand-in converter, run many times; the median must stay within 5 ms (a
// run that waited for the next 300 ms polling tick would take up to 300).
//
//   cmake --build build --target exit_to_complete_bench && build/bin/exit_to_complete_bench [runs]
//
// Prints the median, its ratio to the bar, and exits with 1 above the bar.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/median.h"
#include "engine/avc.h"

namespace {

constexpr double kBarMs = 5.0;

double NowNs() {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// Milliseconds from the converter's exit to Complete, or a negative figure
// when the run did not tell its exit.
double OneRun(const QString& appDir) {
    QTimer timer;
    engine::AVC avc(timer, appDir);
    double completeAt = 0;
    QObject::connect(&avc, &engine::AVC::Complete, [&] { completeAt = NowNs(); });
    avc.setSourceFile(QDir(appDir).filePath(QStringLiteral("in.wav")));
    avc.setDestFile(QDir(appDir).filePath(QStringLiteral("out.mp3")));
    bool overWrite = true;
    avc.ConvertMedia(overWrite);
    while (completeAt == 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const QString last = avc.LastMessage();
    if (!last.startsWith(QLatin1String("exit-at "))) {
        return -1;
    }
    return (completeAt - last.mid(8).toDouble()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    QTemporaryDir appDir;
    const QString tool = appDir.filePath(QStringLiteral("avformat.dll"));
    if (!QFile::copy(QStringLiteral(QUIET_CONVERTER), tool)) {
        std::fprintf(stderr, "cannot copy the stand-in converter\n");
        return 2;
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    std::vector<double> latencies;
    for (int run = 0; run < runs; ++run) {
        const double latency = OneRun(appDir.path());
        if (latency < 0) {
            std::fprintf(stderr, "the stand-in did not report its exit\n");
            return 2;
        }
        latencies.push_back(latency);
    }
    const double median = bench_support::Median(latencies);
    std::printf(
        "exit to Complete: median %.3f ms, max %.3f ms over %d runs; bar %.1f ms, "
        "ratio %.3f\n",
        median, *std::max_element(latencies.begin(), latencies.end()), runs, kBarMs,
        median / kBarMs);
    return median <= kBarMs ? 0 : 1;
}
