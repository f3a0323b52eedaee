// The collision check before a batch grows with the number of files, not its
// square: the check of 4000 files whose old results exist (all of one size,
// so no size tells them apart) against four checks of 1000, run alternately;
// the median ratio must stay within 1.5. It also prints the check of 2000
// files, which the window runs inside one event.
//
//   cmake --build build --target collisions_bench && build/bin/collisions_bench [RUNS]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/median.h"
#include "queue/batch_collisions.h"

namespace {

constexpr int kLarge = 4000;
constexpr int kSmall = 1000;
constexpr double kBar = 1.5;

bool Write(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("same size") == 9;
}

// Inputs in/N.wav, each with its old result out/N.mp3.
std::vector<queue::BatchJob> MakeBatch(const QDir& root, int first, int count) {
    std::vector<queue::BatchJob> jobs;
    for (int i = first; i < first + count; ++i) {
        jobs.push_back({root.filePath(QStringLiteral("in/%1.wav").arg(i)),
                        root.filePath(QStringLiteral("out/%1.mp3").arg(i))});
    }
    return jobs;
}

double SecondsOf(const std::vector<std::vector<queue::BatchJob>>& batches) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t refused = 0;
    for (const auto& jobs : batches) {
        refused += queue::FindCollisions(jobs).size();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (refused != 0) {
        std::fprintf(stderr, "distinct files were refused\n");
        std::exit(2);
    }
    return took.count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("in"));
    root.mkpath(QStringLiteral("out"));
    for (const queue::BatchJob& job : MakeBatch(root, 0, kLarge)) {
        if (!Write(job.input) || !Write(job.destination)) {
            std::fprintf(stderr, "cannot write the files\n");
            return 2;
        }
    }
    const std::vector<std::vector<queue::BatchJob>> large{MakeBatch(root, 0, kLarge)};
    std::vector<std::vector<queue::BatchJob>> small;
    for (int part = 0; part < kLarge / kSmall; ++part) {
        small.push_back(MakeBatch(root, part * kSmall, kSmall));
    }
    const std::vector<std::vector<queue::BatchJob>> window{MakeBatch(root, 0, kLarge / 2)};

    std::vector<double> ratios;
    std::vector<double> largeSeconds;
    std::vector<double> fourSeconds;
    std::vector<double> windowSeconds;
    for (int run = 0; run < runs; ++run) {
        const double one = SecondsOf(large);
        const double four = SecondsOf(small);
        largeSeconds.push_back(one);
        fourSeconds.push_back(four);
        ratios.push_back(one / four);
        windowSeconds.push_back(SecondsOf(window));
    }
    const double ratio = bench_support::Median(ratios);
    std::printf(
        "collision check: %d files %.1f ms, %d x %d files %.1f ms (median of %d), ratio %.3f, "
        "bar %.1f; %d files %.1f ms\n",
        kLarge, bench_support::Median(largeSeconds) * 1e3, kLarge / kSmall, kSmall,
        bench_support::Median(fourSeconds) * 1e3, runs, ratio, kBar, kLarge / 2,
        bench_support::Median(windowSeconds) * 1e3);
    return ratio <= kBar ? 0 : 1;
}
