/*
 * Weighs items by their duration to tell how much of the work is done and how long the rest will
 * take. SettledShares holds sums that a share enters or leaves by its sign, so settled items need
 * not be gone through again; WeighProgress adds the running ones on top. The overload with a
 * single list splits it and calls the other, so both share the same arithmetic.
 */
#include "queue/queue_progress.h"

#include <algorithm>

namespace queue {
namespace {

bool Counts(const ItemShare& share) {
    return share.kind != ShareKind::Excluded;
}

// A done item of known length counts in full, whatever position was last reported; the others
// count what they processed, with a negative position raised to 0.
double MeasuredMedia(const ItemShare& share) {
    const engine::ConversionProgress& progress = share.progress;
    if (share.kind == ShareKind::Done && progress.totalKnown) {
        return progress.totalSeconds;
    }
    return std::max(0.0, progress.processedSeconds);
}

}  // namespace

// Taking a share back with -1 needs the same values it was added with, or the sums keep the
// difference.
void SettledShares::Add(const ItemShare& share, int sign) {
    if (!Counts(share)) {
        return;
    }
    const engine::ConversionProgress& progress = share.progress;
    const bool completed = share.kind == ShareKind::Done || share.kind == ShareKind::Stopped;
    if (progress.totalKnown) {
        knownSeconds += sign * progress.totalSeconds;
        known += sign;
        if (completed) {
            completedKnownSeconds += sign * progress.totalSeconds;
        }
    } else {
        unknown += sign;
        completedUnknown += completed ? sign : 0;
    }
    if (share.timed) {
        media += sign * MeasuredMedia(share);
    }
}

WeightedProgress WeighProgress(const std::vector<ItemShare>& shares, double elapsedSeconds) {
    SettledShares settled;
    std::vector<ItemShare> running;
    for (const ItemShare& share : shares) {
        if (share.kind == ShareKind::Running) {
            running.push_back(share);
        } else {
            settled.Add(share);
        }
    }
    return WeighProgress(settled, running, elapsedSeconds);
}

WeightedProgress WeighProgress(const SettledShares& settled, const std::vector<ItemShare>& running,
                               double elapsedSeconds) {
    double knownSum = settled.knownSeconds;
    int knownCount = settled.known;
    int unknownCount = settled.unknown;
    bool anyTimeLeft = false;
    for (const ItemShare& share : running) {
        if (share.progress.totalKnown) {
            knownSum += share.progress.totalSeconds;
            ++knownCount;
        } else {
            ++unknownCount;
        }
        anyTimeLeft = anyTimeLeft || share.progress.secondsLeft.has_value();
    }
    // An item of unknown length is assumed to be average: with 100 s and 200 s known, a third
    // weighs 150 and the total is 450. With none known each weighs 1, so the fraction counts
    // items.
    const double assumedWeight = knownCount > 0 ? knownSum / knownCount : 1.0;

    const double weight = knownSum + unknownCount * assumedWeight;
    double completed = settled.completedKnownSeconds + settled.completedUnknown * assumedWeight;
    double media = settled.media;
    for (const ItemShare& share : running) {
        const engine::ConversionProgress& progress = share.progress;
        const double own = progress.totalKnown ? progress.totalSeconds : assumedWeight;
        // With no known length the weights are plain counts, to which seconds cannot be added. A
        // running item then contributes nothing until it ends: one done of four gives 0.25.
        if (knownCount > 0) {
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
        // For a weight of 450 with 150 completed, 100 s of media in 50 s elapsed is a throughput
        // of 2, which leaves 300 / 2 = 150 s.
        const double throughput = media / elapsedSeconds;
        result.secondsLeft = std::max(0.0, (weight - completed) / throughput);
    }
    return result;
}

}  // namespace queue
