#include "engine/progress_estimate.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double kWindowSeconds = 4.0;
// Records closer together than this refresh the newest sample, so that the
// window stays small however often the converter reports.
constexpr double kMinSampleGapSeconds = 0.2;
// The speed has settled when the newer half of the window agrees this well
// with the whole of it.
constexpr double kSettledTolerance = 0.25;
constexpr double kWarmUpSeconds = 2.0;
constexpr double kWarmUpFraction = 0.01;
// How far the time left may move, per second of wall time, beyond counting
// down: a part of itself and one second.
constexpr double kMaxRelativeChangePerSecond = 0.25;
constexpr double kMaxAbsoluteChangePerSecond = 1.0;

double Rate(const auto& from, const auto& to) {
    return (to.mediaSeconds - from.mediaSeconds) / (to.wallSeconds - from.wallSeconds);
}

}  // namespace

void ProgressEstimate::Add(const protocol::ProgressRecord& record, Clock::time_point now) {
    if (ended_) {
        return;
    }
    const double wallSeconds = WorkingSeconds(now);
    progress_.reported = true;
    progress_.processedSeconds =
        std::max(progress_.processedSeconds, double(record.processedUs) / 1e6);
    progress_.totalKnown = record.totalUs && *record.totalUs > 0;
    progress_.totalSeconds = progress_.totalKnown ? double(*record.totalUs) / 1e6 : 0;
    // Never back, as the processed time never goes back.
    progress_.fraction = progress_.totalKnown
                             ? std::min(1.0, progress_.processedSeconds / progress_.totalSeconds)
                             : 0;
    if (record.end) {
        ended_ = true;
        if (progress_.totalKnown) {
            progress_.fraction = 1;
            progress_.secondsLeft = 0;
        }
        return;
    }
    MeasureSpeed(wallSeconds);
    UpdateTimeLeft(wallSeconds);
}

void ProgressEstimate::Pause(Clock::time_point now) {
    if (!pausedAt_) {
        pausedAt_ = now;
    }
}

void ProgressEstimate::Resume(Clock::time_point now) {
    if (pausedAt_) {
        paused_ += std::max(Clock::duration::zero(), now - *pausedAt_);
        pausedAt_.reset();
    }
}

double ProgressEstimate::WorkingSeconds(Clock::time_point now) const {
    // What was already in the pipe when the pause began counts as read then.
    const Clock::time_point upTo = pausedAt_ ? std::min(now, *pausedAt_) : now;
    return std::max(0.0, std::chrono::duration<double>(upTo - runStart_ - paused_).count());
}

void ProgressEstimate::MeasureSpeed(double wallSeconds) {
    const Sample sample{wallSeconds, progress_.processedSeconds};
    // FFmpeg opens its input and encoders first; the time that takes says
    // nothing about its speed.
    if (sample.mediaSeconds <= 0) {
        return;
    }
    if (!window_.empty() && wallSeconds - window_.back().wallSeconds < kMinSampleGapSeconds) {
        if (window_.size() > 1) {
            window_.back() = sample;
        }
    } else {
        window_.push_back(sample);
    }
    while (window_.size() > 2 && window_[1].wallSeconds <= wallSeconds - kWindowSeconds) {
        window_.pop_front();
    }
    if (window_.size() < 2) {
        return;
    }
    const Sample& first = window_.front();
    const Sample& last = window_.back();
    const double span = last.wallSeconds - first.wallSeconds;
    progress_.speed = Rate(first, last);
    const auto middle = std::find_if(window_.begin(), window_.end(), [&](const Sample& s) {
        return s.wallSeconds >= last.wallSeconds - span / 2;
    });
    speedSettled_ =
        progress_.speed > 0 && middle->wallSeconds < last.wallSeconds &&
        std::abs(Rate(*middle, last) - progress_.speed) <= kSettledTolerance * progress_.speed;
}

void ProgressEstimate::UpdateTimeLeft(double wallSeconds) {
    if (!progress_.totalKnown || progress_.speed <= 0) {
        // Nothing moves: no figure rather than an endless one.
        progress_.secondsLeft.reset();
        return;
    }
    const double measured =
        std::max(0.0, progress_.totalSeconds - progress_.processedSeconds) / progress_.speed;
    if (!progress_.secondsLeft) {
        if (wallSeconds >= kWarmUpSeconds && progress_.fraction >= kWarmUpFraction &&
            speedSettled_) {
            progress_.secondsLeft = measured;
            timeLeftSetAt_ = wallSeconds;
        }
        return;
    }
    const double elapsed = wallSeconds - timeLeftSetAt_;
    const double countedDown = std::max(0.0, *progress_.secondsLeft - elapsed);
    const double maxChange =
        elapsed * (kMaxRelativeChangePerSecond * countedDown + kMaxAbsoluteChangePerSecond);
    progress_.secondsLeft = std::clamp(measured, countedDown - maxChange, countedDown + maxChange);
    timeLeftSetAt_ = wallSeconds;
}

}  // namespace engine
