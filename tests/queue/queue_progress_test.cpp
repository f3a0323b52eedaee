// The whole queue's fraction and time left, from its items' shares.
#include "queue/queue_progress.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using engine::ConversionProgress;
using queue::ItemShare;
using queue::ShareKind;
using queue::WeighProgress;

// A report with a duration. total must not be zero, since the fraction is processed / total. The
// fraction is not capped: Known(10, 25) gives 2.5, which lets a case check how progress past the
// end is handled.
ConversionProgress Known(double total, double processed = 0,
                         std::optional<double> secondsLeft = std::nullopt) {
    ConversionProgress progress;
    progress.reported = true;
    progress.totalKnown = true;
    progress.totalSeconds = total;
    progress.processedSeconds = processed;
    progress.fraction = processed / total;
    progress.secondsLeft = secondsLeft;
    return progress;
}

// A report without a duration: totalKnown and the fraction keep their defaults. With nothing
// processed it counts as not reported at all, like a converter that has said nothing yet.
ConversionProgress Unknown(double processed = 0) {
    ConversionProgress progress;
    progress.reported = processed > 0;
    progress.processedSeconds = processed;
    return progress;
}

// This helper and the four after it differ only in the kind. The last value is the timed flag, set
// here and cleared by Untimed. The default progress stands for an item whose duration was never
// learned.
ItemShare Done(ConversionProgress progress = {}) {
    return {ShareKind::Done, progress, true};
}
ItemShare Stopped(ConversionProgress progress) {
    return {ShareKind::Stopped, progress, true};
}
ItemShare Running(ConversionProgress progress) {
    return {ShareKind::Running, progress, true};
}
ItemShare Waiting(ConversionProgress progress = {}) {
    return {ShareKind::Waiting, progress, true};
}
ItemShare Excluded(ConversionProgress progress = {}) {
    return {ShareKind::Excluded, progress, true};
}
// Works on its own copy of the share. An untimed item keeps its weight and its completed part in
// the fraction, but its media is left out of the speed: 60 s untimed and 30 s timed in 30 s make 1
// per second, not 3.
ItemShare Untimed(ItemShare share) {
    share.timed = false;
    return share;
}

// One row of the table: the shares and the clock go in, the fraction and the time left are
// expected out. An empty secondsLeft means that no estimate may be given, which is not the same as
// 0.
struct WeightCase {
    const char* title;
    std::vector<ItemShare> shares;
    double elapsedSeconds;
    double fraction;
    std::optional<double> secondsLeft;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// WeightCase. A failing case then shows its title instead of raw bytes.
void PrintTo(const WeightCase& c, std::ostream* out) {
    *out << c.title;
}

class WeighProgressTest : public ::testing::TestWithParam<WeightCase> {};

TEST_P(WeighProgressTest, WeighsEachItemByItsDuration) {
    const WeightCase& c = GetParam();
    const auto result = WeighProgress(c.shares, c.elapsedSeconds);
    EXPECT_NEAR(result.fraction, c.fraction, 1e-9);
    // Has to stop the test on a mismatch: the check below dereferences the result, which is
    // undefined when it is empty.
    ASSERT_EQ(result.secondsLeft.has_value(), c.secondsLeft.has_value());
    if (c.secondsLeft) {
        EXPECT_NEAR(*result.secondsLeft, *c.secondsLeft, 1e-9);
    }
}

// Weights are durations. An unknown one takes the mean of the known ones: with 10 and 30 known,
// two unknown items weigh 20 each, so 10 + 10 completed of 80 is 0.25. With none known, all weigh
// the same. Time left is the remaining weight divided by the timed media per second: 180 - 90 = 90
// left at 90 / 30 = 3 per second is 30 s. A running item without its own time left withholds the
// estimate.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeighProgressTest,
    ::testing::Values(
        WeightCase{"an empty queue", {}, 0, 0, std::nullopt},
        WeightCase{"no duration known: items weigh alike",
                   {Done(), Running(Unknown(30)), Waiting(), Waiting()},
                   10,
                   0.25,
                   std::nullopt},
        WeightCase{"a done item counts its whole duration",
                   {Done(Known(30)), Waiting(Known(90))},
                   10,
                   0.25,
                   std::nullopt},
        WeightCase{"a running item counts its processed part",
                   {Done(Known(10)), Running(Known(30, 15))},
                   10,
                   25.0 / 40,
                   std::nullopt},
        WeightCase{"an unknown duration weighs the mean of the known ones",
                   {Done(Known(10)), Running(Known(30, 10)), Waiting(), Waiting()},
                   10,
                   20.0 / 80,
                   std::nullopt},
        WeightCase{"a running item without a duration counts at most its assumed weight",
                   {Running(Known(20, 10)), Running(Unknown(50))},
                   10,
                   30.0 / 40,
                   std::nullopt},
        WeightCase{"excluded items do not weigh",
                   {Done(Known(10)), Excluded(Known(1000)), Excluded(), Waiting(Known(30))},
                   10,
                   0.25,
                   std::nullopt},
        WeightCase{"processed seconds beyond the duration count as the duration",
                   {Running(Known(10, 25)), Waiting(Known(10))},
                   10,
                   0.5,
                   std::nullopt},
        WeightCase{"the time left waits for a running item's own",
                   {Done(Known(60)), Running(Known(60, 30)), Waiting(Known(60))},
                   30,
                   0.5,
                   std::nullopt},
        WeightCase{"the time left comes from the media converted per second",
                   // 90 s of media in 30 s: 3 per second; 90 s of media left.
                   {Done(Known(60)), Running(Known(60, 30, 5.0)), Waiting(Known(60))},
                   30,
                   0.5,
                   30.0},
        WeightCase{"media converted before the clock started does not count",
                   // 30 s of media in 30 s; 90 s left.
                   {Untimed(Done(Known(60))), Running(Known(60, 30, 5.0)), Waiting(Known(60))},
                   30,
                   0.5,
                   90.0},
        WeightCase{"a done item without a duration counts what it processed",
                   // 20 + 10 s of media in 10 s; 40 s left.
                   {Done(Unknown(20)), Running(Known(40, 10, 9.0)), Waiting(Known(10))},
                   10,
                   // weights 25 (mean), 40, 10; completed 25 + 10
                   35.0 / 75,
                   40.0 / 3},
        WeightCase{"a stopped run counts whole, but only its processed part was converted",
                   // 15 + 15 s of media in 10 s; 60 s left.
                   {Stopped(Known(60, 15)), Running(Known(60, 15, 9.0)), Waiting(Known(15))},
                   10,
                   // weights 60, 60, 15; completed 60 + 15
                   75.0 / 135,
                   20.0},
        WeightCase{"never negative once everything is processed",
                   {Done(Known(10)), Running(Known(10, 12, 0.0))},
                   5,
                   1.0,
                   0.0},
        WeightCase{"no estimate before any media is converted",
                   {Running(Known(10, 0, 3.0))},
                   5,
                   0.0,
                   std::nullopt}));

}  // namespace
