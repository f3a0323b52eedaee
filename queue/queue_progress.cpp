#include "queue/queue_progress.h"

#include <algorithm>

namespace queue {
namespace {

bool Counts(const ItemShare& share) {
    return share.kind != ShareKind::Excluded;
}

double MeasuredMedia(const ItemShare& share) {
    const engine::ConversionProgress& progress = share.progress;
    if (share.kind == ShareKind::Done && progress.totalKnown) {
        return progress.totalSeconds;
    }
    return std::max(0.0, progress.processedSeconds);
}

}  // namespace

WeightedProgress WeighProgress(const std::vector<ItemShare>& shares, double elapsedSeconds) {
    double knownSum = 0;
    int knownCount = 0;
    bool anyTimeLeft = false;
    for (const ItemShare& share : shares) {
        if (!Counts(share)) {
            continue;
        }
        if (share.progress.totalKnown) {
            knownSum += share.progress.totalSeconds;
            ++knownCount;
        }
        anyTimeLeft = anyTimeLeft ||
                      (share.kind == ShareKind::Running && share.progress.secondsLeft.has_value());
    }
    const double assumedWeight = knownCount > 0 ? knownSum / knownCount : 1.0;

    double weight = 0;
    double completed = 0;
    double media = 0;
    for (const ItemShare& share : shares) {
        if (!Counts(share)) {
            continue;
        }
        const engine::ConversionProgress& progress = share.progress;
        const double own = progress.totalKnown ? progress.totalSeconds : assumedWeight;
        weight += own;
        if (share.kind == ShareKind::Done || share.kind == ShareKind::Stopped) {
            completed += own;
        } else if (share.kind == ShareKind::Running && knownCount > 0) {
            completed += std::clamp(progress.processedSeconds, 0.0, own);
        }
        if (share.timed) {
            media += MeasuredMedia(share);
        }
    }

    WeightedProgress result;
    if (weight > 0) {
        result.fraction = std::clamp(completed / weight, 0.0, 1.0);
    }
    // Without one known duration the weights are not seconds of media.
    if (anyTimeLeft && knownCount > 0 && media > 0 && elapsedSeconds > 0) {
        const double throughput = media / elapsedSeconds;
        result.secondsLeft = std::max(0.0, (weight - completed) / throughput);
    }
    return result;
}

}  // namespace queue
