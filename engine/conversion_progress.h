#pragma once

#include <optional>

namespace engine {

// How far a running conversion has come, as its converter reports it. All
// times are seconds of media, except secondsLeft, which is wall-clock time.
struct ConversionProgress {
    bool reported = false;    // at least one progress record has arrived
    bool totalKnown = false;  // the input's duration is known
    double fraction = 0;      // 0..1, only when totalKnown
    double processedSeconds = 0;
    double totalSeconds = 0;  // only when totalKnown
    double speed = 0;         // smoothed, media seconds per second; 0 while unknown
    // Shown only after the warm-up; never negative.
    std::optional<double> secondsLeft;
};

}  // namespace engine
