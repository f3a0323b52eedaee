#pragma once

#include <optional>
#include <vector>

#include "engine/conversion_progress.h"

namespace queue {

// How an item weighs in the queue's progress.
enum class ShareKind {
    Excluded,  // never ran (refused, cancelled or failed before it started)
    Waiting,
    Running,
    Done,
    Stopped,  // ran, then failed or was cancelled: no work left, only part of it converted
};

struct ItemShare {
    ShareKind kind = ShareKind::Waiting;
    engine::ConversionProgress progress;
    // It ran while the queue's clock was going, so its media counts toward
    // the measured throughput.
    bool timed = true;
};

struct WeightedProgress {
    double fraction = 0;                // 0..1
    std::optional<double> secondsLeft;  // wall-clock seconds, never negative
};

// Each item weighs its duration; one whose duration is not known yet weighs
// the mean of the known ones (all weigh alike when none is known). A done or
// stopped item counts whole, a running one its processed part. The time left is the
// remaining media divided by the media converted per second of
// elapsedSeconds, once some running item has a time left of its own.
WeightedProgress WeighProgress(const std::vector<ItemShare>& shares, double elapsedSeconds);

// The queue at a glance, for a status line or a summary.
struct QueueProgress {
    int total = 0;
    int waiting = 0;
    int running = 0;
    int paused = 0;
    int done = 0;
    int failed = 0;
    int cancelled = 0;
    int refused = 0;
    int skipped = 0;
    double fraction = 0;
    std::optional<double> secondsLeft;
};

}  // namespace queue
