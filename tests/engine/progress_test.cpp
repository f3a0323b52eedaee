// The progress a run reports from the converter's progress records.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/progress_estimate.h"
#include "protocol/progress_records.h"

namespace protocol {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ProgressRecord; in the unnamed namespace below it would not be found.
void PrintTo(const ProgressRecord& record, std::ostream* out) {
    *out << FormatProgressRecord(record);
}

}  // namespace protocol

namespace {

using protocol::FormatProgressRecord;
using protocol::ProgressRecord;

// The estimate -------------------------------------------------------------

using Clock = engine::ProgressEstimate::Clock;
using engine::ConversionProgress;
using engine::ProgressEstimate;

constexpr double kReportInterval = 0.5;  // FFmpeg's default
// The clock's epoch serves as the start of each run. The times handed to an estimate are counted
// from here with At, so no test has to wait for real time to pass.
const Clock::time_point kRunStart{};

Clock::time_point At(double seconds) {
    return kRunStart +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Builds the record a converter would send after `wall` seconds of run: 2.5 seconds of media
// become 2500000 in processedUs. Without a total, totalUs keeps its default. A wall of zero gives
// speed 0 rather than a division by zero.
ProgressRecord Record(double mediaSeconds, std::optional<double> totalSeconds, double wall,
                      bool end = false) {
    ProgressRecord record;
    record.processedUs = std::llround(mediaSeconds * 1e6);
    if (totalSeconds) {
        record.totalUs = std::llround(*totalSeconds * 1e6);
    }
    // FFmpeg's own reading: media time over the time since it started.
    record.speed = wall > 0 ? mediaSeconds / wall : 0;
    record.end = end;
    return record;
}

// A stretch of a run at one speed; the last one lasts until the end.
struct Phase {
    double seconds;
    double speed;
};

// Adds up the media done phase by phase, taking the time spent in each off `wall`. With {10, 2.0}
// and {0, 0.5} at 12 seconds, the first phase gives 10 * 2 = 20 and the remaining 2 seconds give
// 1, so 21. The last phase takes whatever is left, so its own `seconds` is not read.
double MediaAt(const std::vector<Phase>& phases, double wall) {
    double media = 0;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        const bool last = i + 1 == phases.size();
        const double spent = last ? wall : std::min(wall, phases[i].seconds);
        media += spent * phases[i].speed;
        wall -= spent;
    }
    return media;
}

// When the run has done `total` seconds of media.
double EndOf(const std::vector<Phase>& phases, double total) {
    // The inverse of MediaAt: it walks the phases until one of them can finish the media that is
    // left. For {10, 2.0} and {0, 0.5} with 60 seconds of media, the first phase would need 30
    // seconds but has 10, which leaves 40 seconds of media; those take 80 seconds at 0.5, so the
    // run ends at 90.
    double wall = 0;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        // An opening phase of speed 0 gives infinity here, which is more than its length, so the
        // walk goes on to the next phase with the media undiminished.
        const double inPhase = total / phases[i].speed;
        if (i + 1 == phases.size() || inPhase <= phases[i].seconds) {
            return wall + inPhase;
        }
        wall += phases[i].seconds;
        total -= phases[i].seconds * phases[i].speed;
    }
    return wall;
}

struct Seen {
    double wall;
    double trueSecondsLeft;
    ConversionProgress progress;
};

// A converter that reports every half second until it has done `total`
// seconds of media (or until `endWall` when the total is not known).
std::vector<Seen> Simulate(const std::vector<Phase>& phases, std::optional<double> total,
                           double endWall) {
    ProgressEstimate estimate(kRunStart);
    std::vector<Seen> seen;
    // The strict comparison leaves the end itself to the end record below, so no ordinary record
    // shares its time. A run of 30 seconds gives 59 ordinary records, the last at 29.5, and then
    // the end record. The time is worked out from the tick and not added up, so it gathers no
    // rounding error.
    for (int tick = 1; tick * kReportInterval < endWall; ++tick) {
        const double wall = tick * kReportInterval;
        estimate.Add(Record(MediaAt(phases, wall), total, wall), At(wall));
        seen.push_back({wall, endWall - wall, estimate.Progress()});
    }
    estimate.Add(Record(MediaAt(phases, endWall), total, endWall, true), At(endWall));
    seen.push_back({endWall, 0, estimate.Progress()});
    return seen;
}

// Needs a last phase with a speed above 0. Otherwise EndOf gives infinity and the ticks would have
// no end, so a run that stalls for good passes its own `endWall` to the other overload.
std::vector<Seen> Simulate(const std::vector<Phase>& phases, double total) {
    return Simulate(phases, total, EndOf(phases, total));
}

// Holds for runs with a known total; without one the end record leaves the fraction at 0 and gives
// no time left.
void ExpectEndsComplete(const std::vector<Seen>& seen) {
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().progress.fraction, 1);
    EXPECT_EQ(seen.back().progress.secondsLeft, 0);
}

TEST(ProgressEstimate, SteadyRunShowsTheTrueTimeLeftAfterTheWarmUp) {
    const std::vector<Seen> seen = Simulate({{0, 2.0}}, 60);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.wall);
        EXPECT_TRUE(s.progress.reported);
        EXPECT_TRUE(s.progress.totalKnown);
        EXPECT_EQ(s.progress.totalSeconds, 60);
        // One percent of 60 seconds is 0.6, which the first record already passes with 1.0, so
        // here it is the two seconds that hold the figure back. After that it has to be exact: at
        // 10 seconds 20 are done, and the other 40 take 20 more.
        if (s.wall < 2) {
            EXPECT_FALSE(s.progress.secondsLeft);
            continue;
        }
        ASSERT_TRUE(s.progress.secondsLeft);
        EXPECT_NEAR(*s.progress.secondsLeft, s.trueSecondsLeft, 0.01);
        EXPECT_NEAR(s.progress.speed, 2.0, 1e-6);
        EXPECT_NEAR(s.progress.fraction, s.wall * 2 / 60, 1e-6);
    }
    ExpectEndsComplete(seen);
}

// FFmpeg's first readings are near 0.01x: a time left drawn from them would
// be a hundred times too long.
class SlowStartTest : public ::testing::TestWithParam<double> {};

TEST_P(SlowStartTest, GivesNoWildFigureAndConvergesOnceTheSpeedIsSteady) {
    const double slowSeconds = GetParam();
    const std::vector<Seen> seen = Simulate({{slowSeconds, 0.01}, {0, 2.0}}, 60);
    int shown = 0;
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.wall);
        if (!s.progress.secondsLeft) {
            EXPECT_EQ(shown, 0) << "a time left once shown stays";
            continue;
        }
        ++shown;
        EXPECT_GE(*s.progress.secondsLeft, 0);
        // The upper bound is what catches a figure drawn from the slow readings. With 5 slow
        // seconds the run ends at 34.975, so at 10 seconds 24.975 are left: up to 31.7 would pass
        // here, while the check below, which applies from that moment on, allows an error of about
        // 1.35.
        EXPECT_LE(*s.progress.secondsLeft, 1.25 * s.trueSecondsLeft + 0.5);
        if (s.wall >= slowSeconds + 5) {
            EXPECT_NEAR(*s.progress.secondsLeft, s.trueSecondsLeft, 0.05 * s.trueSecondsLeft + 0.1);
        }
    }
    // Without this the test would pass for an estimate that shows nothing at all, since reports
    // without a time left skip the other checks.
    EXPECT_GT(shown, 20);
    ExpectEndsComplete(seen);
}

// The slow stretch is shorter than the two seconds of warm-up, equal to it and longer, so the
// change of speed falls on both sides of the first moment a figure may appear.
INSTANTIATE_TEST_SUITE_P(SlowSeconds, SlowStartTest, ::testing::Values(0.5, 1.0, 2.0, 3.0, 5.0));

TEST(ProgressEstimate, AnOpeningWithoutOutputDoesNotDelayTheTimeLeft) {
    // FFmpeg probing its input and opening its encoders.
    const std::vector<Seen> seen = Simulate({{3, 0.0}, {0, 2.0}}, 60);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.wall);
        // At 4.5 seconds the converter has worked for 1.5 and done 3 seconds of media. An average
        // over the whole run would be 0.67x and promise 85.5 seconds for the other 57; the true
        // figure is 28.5, so the silent opening must not count towards the speed.
        if (s.wall >= 4.5) {
            ASSERT_TRUE(s.progress.secondsLeft);
            EXPECT_NEAR(*s.progress.secondsLeft, s.trueSecondsLeft, 0.01);
        }
    }
}

struct WarmUpCase {
    const char* name;
    double totalSeconds;
    double speed;
    double firstShownAt;  // at this report and not before
};

void PrintTo(const WarmUpCase& c, std::ostream* out) {
    *out << c.name;
}

class WarmUpTest : public ::testing::TestWithParam<WarmUpCase> {};

TEST_P(WarmUpTest, ShowsTheTimeLeftOnlyAfterTwoSecondsAndOnePercent) {
    const std::vector<Seen> seen = Simulate({{0, GetParam().speed}}, GetParam().totalSeconds);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.wall);
        if (s.progress.fraction < 1) {
            // Compares both ways: a figure shown too early fails as well as one shown too late. At
            // 20x, one percent of 600 seconds is done after 0.3 seconds, so the two seconds
            // decide; at 2x, one percent of 1000 seconds takes 5.
            EXPECT_EQ(s.progress.secondsLeft.has_value(), s.wall >= GetParam().firstShownAt);
        }
    }
}

const WarmUpCase kWarmUpCases[] = {
    // One percent in a split second, but not two seconds of run.
    {"TwoSeconds", 600, 20, 2.0},
    // Two seconds of run, but one percent only after five.
    {"OnePercent", 1000, 2, 5.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, WarmUpTest, ::testing::ValuesIn(kWarmUpCases));

TEST(ProgressEstimate, FractionAndProcessedTimeNeverGoBack) {
    ProgressEstimate estimate(kRunStart);
    // Three of the values fall back: 2.5 after 3, 3.9 after 4, and 0 after 6. At those the shown
    // figures must hold still, and the last value has to count again in full, as 8 of 20.
    const double media[] = {1, 3, 2.5, 4, 3.9, 6, 0, 8};
    double fraction = 0;
    double processed = 0;
    double wall = 0;
    for (const double m : media) {
        wall += kReportInterval;
        estimate.Add(Record(m, 20, wall), At(wall));
        const ConversionProgress& progress = estimate.Progress();
        EXPECT_GE(progress.fraction, fraction) << wall;
        EXPECT_GE(progress.processedSeconds, processed) << wall;
        fraction = progress.fraction;
        processed = progress.processedSeconds;
    }
    EXPECT_DOUBLE_EQ(fraction, 8.0 / 20);
}

TEST(ProgressEstimate, MediaBeyondTheTotalGivesAFullBarAndNoNegativeTime) {
    // An encoder's padding can take the output past the input's duration.
    const std::vector<Seen> seen = Simulate({{0, 2.0}}, 60, 33);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.wall);
        EXPECT_LE(s.progress.fraction, 1);
        if (s.progress.secondsLeft) {
            EXPECT_GE(*s.progress.secondsLeft, 0);
        }
    }
    ASSERT_GE(seen.size(), 2u);
    // The last but one is the ordinary record at 32.5 seconds, with 65 seconds of media against a
    // total of 60. So the full bar comes from the limit on the fraction and not from the end
    // record.
    EXPECT_EQ(seen[seen.size() - 2].progress.fraction, 1);
    EXPECT_EQ(seen[seen.size() - 2].progress.secondsLeft, 0);
    ExpectEndsComplete(seen);
}

TEST(ProgressEstimate, UnknownTotalGivesProcessedTimeAndSpeedOnly) {
    const std::vector<Seen> seen = Simulate({{0, 2.0}}, std::nullopt, 30);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.wall);
        EXPECT_TRUE(s.progress.reported);
        EXPECT_FALSE(s.progress.totalKnown);
        EXPECT_EQ(s.progress.fraction, 0);
        EXPECT_FALSE(s.progress.secondsLeft);
        EXPECT_NEAR(s.progress.processedSeconds, s.wall * 2, 1e-6);
        if (s.wall >= 2) {
            EXPECT_NEAR(s.progress.speed, 2.0, 1e-6);
        }
    }
}

// The first half second brings 3 of the 60 seconds, which is over one percent, so from two seconds
// on the warm-up no longer explains a missing figure. The speed has to read 0 throughout, even at
// the first report, whose own record says 6.
TEST(ProgressEstimate, NoProgressGivesNoTimeLeftRatherThanAnEndlessOne) {
    // A converter stuck on a slow source: its media time stands still.
    std::vector<Seen> seen = Simulate({{0.5, 6.0}, {0, 0.0}}, 60, 20);
    seen.pop_back();  // the end record's full bar
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.wall);
        EXPECT_FALSE(s.progress.secondsLeft);
        EXPECT_EQ(s.progress.speed, 0);
    }
}

TEST(ProgressEstimate, AStallHidesTheTimeLeftAfterItRoseCalmly) {
    ProgressEstimate estimate(kRunStart);
    std::optional<double> previous;
    // Media stops at 20 seconds when the run is 10 seconds old. The figure may then grow by 15
    // percent and one second from one report to the next, so from 20 to at most 24, and by 16
    // seconds it has to be gone.
    for (double wall = kReportInterval; wall <= 30; wall += kReportInterval) {
        estimate.Add(Record(std::min(wall, 10.0) * 2, 60, wall), At(wall));
        const std::optional<double> left = estimate.Progress().secondsLeft;
        if (wall >= 16) {
            EXPECT_FALSE(left) << wall;
        }
        if (left) {
            EXPECT_TRUE(std::isfinite(*left));
            if (previous) {
                EXPECT_LE(*left, *previous * 1.15 + 1) << wall;
            }
        }
        previous = left;
    }
}

TEST(ProgressEstimate, ASlowerStretchMovesTheTimeLeftWithoutJumps) {
    const std::vector<Seen> seen = Simulate({{10, 2.0}, {0, 0.5}}, 60);
    std::optional<double> previous;
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.wall);
        const std::optional<double> left = s.progress.secondsLeft;
        if (left && previous && s.progress.fraction < 1) {
            // Limits the step in both directions. At 10 seconds the figure stands near 20 while
            // the truth has become 80, so it has to climb over many reports. The end record is
            // left out, as it may drop what is left to 0 at once.
            EXPECT_LE(std::abs(*left - *previous), 0.15 * *previous + 1);
        }
        if (s.wall >= 30 && s.trueSecondsLeft > 0) {
            ASSERT_TRUE(left);
            // At 30 seconds half of the media is done and the rest takes 60 seconds at 0.5, so the
            // figure may be off by 6.5.
            EXPECT_NEAR(*left, s.trueSecondsLeft, 0.1 * s.trueSecondsLeft + 0.5);
        }
        previous = left;
    }
    ExpectEndsComplete(seen);
}

TEST(ProgressEstimate, EndRecordFillsAKnownTotalAndIsTheLast) {
    ProgressEstimate estimate(kRunStart);
    estimate.Add(Record(4, 20, 1), At(1));
    estimate.Add(Record(9, 20, 3, true), At(3));
    EXPECT_EQ(estimate.Progress().fraction, 1);
    EXPECT_EQ(estimate.Progress().secondsLeft, 0);
    // This record comes after the end and must change nothing: the processed time stays 9, and the
    // fraction stays 1 although 9 of 20 seconds is less than half.
    estimate.Add(Record(10, 20, 4), At(4));
    EXPECT_EQ(estimate.Progress().processedSeconds, 9);
    EXPECT_EQ(estimate.Progress().fraction, 1);
}

TEST(ProgressEstimate, EndRecordLeavesAnUnknownTotalUnknown) {
    ProgressEstimate estimate(kRunStart);
    estimate.Add(Record(9, std::nullopt, 3, true), At(3));
    EXPECT_TRUE(estimate.Progress().reported);
    EXPECT_FALSE(estimate.Progress().totalKnown);
    EXPECT_EQ(estimate.Progress().fraction, 0);
    EXPECT_FALSE(estimate.Progress().secondsLeft);
}

// A run paused for a minute goes on as if the minute never was; while it is
// paused, what it shows stays, even for a record that was still in the pipe.
TEST(ProgressEstimate, APauseIsNoTimeOfTheRun) {
    constexpr double kPauseAt = 10;
    constexpr double kPause = 60;
    ProgressEstimate steady(kRunStart);
    ProgressEstimate paused(kRunStart);
    for (double wall = kReportInterval; wall <= kPauseAt; wall += kReportInterval) {
        steady.Add(Record(wall * 2, 60, wall), At(wall));
        paused.Add(Record(wall * 2, 60, wall), At(wall));
    }
    const ConversionProgress before = paused.Progress();
    ASSERT_TRUE(before.secondsLeft);
    paused.Pause(At(kPauseAt));
    // Neither record brings new media, and their arrival times lie inside the pause. Counted as
    // running time, they would look like a stall and lower the speed.
    paused.Add(Record(kPauseAt * 2, 60, kPauseAt), At(kPauseAt + 0.3));
    paused.Add(Record(kPauseAt * 2, 60, kPauseAt), At(kPauseAt + kPause / 2));
    EXPECT_EQ(paused.Progress().secondsLeft, before.secondsLeft);
    EXPECT_EQ(paused.Progress().speed, before.speed);
    paused.Resume(At(kPauseAt + kPause));

    for (double wall = kPauseAt + kReportInterval; wall < 30; wall += kReportInterval) {
        SCOPED_TRACE(wall);
        steady.Add(Record(wall * 2, 60, wall), At(wall));
        // The record is the same as the steady run's, with the running time in its speed, but it
        // arrives a minute later. The two estimates agree only if Resume takes the whole pause out
        // of the clock.
        paused.Add(Record(wall * 2, 60, wall), At(wall + kPause));
        ASSERT_TRUE(paused.Progress().secondsLeft);
        EXPECT_NEAR(*paused.Progress().secondsLeft, *steady.Progress().secondsLeft, 1e-9);
        EXPECT_NEAR(paused.Progress().speed, steady.Progress().speed, 1e-9);
    }
}

TEST(ProgressEstimate, NothingReportedBeforeTheFirstRecord) {
    const ProgressEstimate estimate(kRunStart);
    EXPECT_FALSE(estimate.Progress().reported);
    EXPECT_FALSE(estimate.Progress().secondsLeft);
}

}  // namespace
