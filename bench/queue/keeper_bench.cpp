// Keeping the queue does not hold up the event loop: 20,000 files are added
// in one event and the loop is run until the list is handed over, with a
// keeper and without, alternately; the median ratio of the event loop's time
// must stay within 2 (a save on the loop's thread makes it about 2.5). It
// also prints one snapshot of the list (what each item's end costs the loop)
// and one save of it (the writer's time), and the restore of the saved list
// into an empty queue at the next start.
//
//   cmake --build build --target keeper_bench && build/bin/keeper_bench [RUNS]
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/support/median.h"
#include "queue/conversion_queue.h"
#include "queue/kept_queue.h"
#include "queue/queue_keeper.h"

namespace {

constexpr int kFiles = 20000;
constexpr double kBar = 2.0;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The event loop's time for adding the files and handling what that set off.
double AddSeconds(const QTemporaryDir& dir, bool kept, int run) {
    queue::ConversionQueue queue(dir.path());
    std::unique_ptr<queue::QueueKeeper> keeper;
    if (kept) {
        keeper = std::make_unique<queue::QueueKeeper>(
            queue, dir.filePath(QStringLiteral("state-%1/queue.json").arg(run)).toStdString());
        keeper->Restore();
    }
    const auto start = Clock::now();
    for (int i = 0; i < kFiles; ++i) {
        queue.Add({dir.filePath(QStringLiteral("in/%1.wav").arg(i)),
                   QStringLiteral("MP3 Sound (MP3)"),
                   dir.filePath(QStringLiteral("out")),
                   {}});
    }
    QCoreApplication::processEvents();
    // The keeper's last save, at its end, is the window's close, not the loop's.
    return SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    std::vector<double> ratios;
    std::vector<double> plain;
    std::vector<double> kept;
    for (int run = 0; run < runs; ++run) {
        plain.push_back(AddSeconds(dir, false, run));
        kept.push_back(AddSeconds(dir, true, run));
        ratios.push_back(kept.back() / plain.back());
    }

    queue::ConversionQueue queue(dir.path());
    for (int i = 0; i < kFiles; ++i) {
        queue.Add({dir.filePath(QStringLiteral("in/%1.wav").arg(i)),
                   QStringLiteral("MP3 Sound (MP3)"),
                   dir.filePath(QStringLiteral("out")),
                   {}});
    }
    auto start = Clock::now();
    const queue::StoredQueue snapshot = queue::KeptQueue(queue);
    const double snapshotSeconds = SecondsSince(start);
    start = Clock::now();
    const posix::Status saved =
        queue::QueueStore(dir.filePath(QStringLiteral("save/queue.json")).toStdString())
            .Save(snapshot);
    const double saveSeconds = SecondsSince(start);
    if (!saved) {
        std::fprintf(stderr, "%s\n", saved.Error().c_str());
        return 2;
    }
    queue::ConversionQueue restoredQueue(dir.path());
    queue::QueueKeeper keeper(restoredQueue,
                              dir.filePath(QStringLiteral("save/queue.json")).toStdString());
    start = Clock::now();
    keeper.Restore();
    const double restoreSeconds = SecondsSince(start);
    const double ratio = bench_support::Median(ratios);
    std::printf(
        "adding %d files: %.1f ms kept, %.1f ms not kept (median of %d), ratio %.3f, bar %.1f; "
        "one snapshot %.1f ms, one save %.1f ms; restoring %d files %.1f ms\n",
        kFiles, bench_support::Median(kept) * 1e3, bench_support::Median(plain) * 1e3, runs, ratio,
        kBar, snapshotSeconds * 1e3, saveSeconds * 1e3, restoredQueue.Count(),
        restoreSeconds * 1e3);
    return ratio <= kBar ? 0 : 1;
}
