#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "engine/conversion_progress.h"
#include "protocol/progress_records.h"

namespace engine {

// Turns one run's progress records into what the front ends show: a fraction
// that never goes back, a speed measured over the last seconds, and a time
// left that waits for the speed to settle and then changes calmly. The wall
// clock is passed in, so that a test can drive it.
class ProgressEstimate {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressEstimate(Clock::time_point runStart) : runStart_(runStart) {}

    // A record that arrived at `now`; records after the last one are ignored.
    void Add(const protocol::ProgressRecord& record, Clock::time_point now);
    const ConversionProgress& Progress() const { return progress_; }

    // The time between Pause and Resume is no time of the run: the time left
    // stays as it was, and the speed is measured as if the pause never was.
    void Pause(Clock::time_point now);
    void Resume(Clock::time_point now);

  private:
    // Seconds the run has worked by `now`, pauses left out.
    double WorkingSeconds(Clock::time_point now) const;

    struct Sample {
        double wallSeconds;
        double mediaSeconds;
    };

    void MeasureSpeed(double wallSeconds);
    void UpdateTimeLeft(double wallSeconds);

    Clock::time_point runStart_;
    Clock::duration paused_{};
    std::optional<Clock::time_point> pausedAt_;
    ConversionProgress progress_;
    // Processed media time over the last seconds of the run.
    std::deque<Sample> window_;
    bool speedSettled_ = false;
    double timeLeftSetAt_ = 0;
    bool ended_ = false;
};

}  // namespace engine
