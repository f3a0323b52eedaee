/*
 * Checks the texts that tell progress, built from hand-made records with no conversion running.
 * FileLine and SummaryLine give the lines of the live display, while StepLog decides when a log
 * deserves another line and keeps the last one in mind between calls. The times passed in are
 * milliseconds; those inside the records are seconds.
 */
#include <gtest/gtest.h>

#include "cli/progress_lines.h"
#include "cli/step_log.h"

namespace {

// The processed time is derived from the fraction, so the two agree: 0.42 of 60 seconds is 25.2.
engine::ConversionProgress Known(double fraction, double total, double speed,
                                 std::optional<double> left) {
    engine::ConversionProgress progress;
    progress.reported = true;
    progress.totalKnown = true;
    progress.fraction = fraction;
    progress.totalSeconds = total;
    progress.processedSeconds = fraction * total;
    progress.speed = speed;
    progress.secondsLeft = left;
    return progress;
}

// totalKnown, fraction and secondsLeft keep their defaults, which the lines treat as not known.
engine::ConversionProgress UnknownTotal(double processed, double speed) {
    engine::ConversionProgress progress;
    progress.reported = true;
    progress.processedSeconds = processed;
    progress.speed = speed;
    return progress;
}

TEST(ElapsedTextTest, MinutesAndSecondsThenHours) {
    EXPECT_EQ(cli::ElapsedText(0).toStdString(), "0:00");
    // Parts of a second are cut off, not rounded: one millisecond short of a minute is still 0:59.
    EXPECT_EQ(cli::ElapsedText(59'999).toStdString(), "0:59");
    EXPECT_EQ(cli::ElapsedText(754'000).toStdString(), "12:34");
    EXPECT_EQ(cli::ElapsedText(3'723'000).toStdString(), "1:02:03");
}

TEST(ProgressLinesTest, FileLineShowsWhatIsKnown) {
    // The name is padded to the width of 6 and followed by two spaces, and 1500 ms show as 0:01.
    // The bar has 20 cells and rounds down: 0.42 fills 8 of 8.4, and 0.999 fills 19 of 19.98. A
    // speed of 0 is left out.
    const struct {
        engine::ConversionProgress progress;
        std::string line;
    } cases[] = {
        // Before the first record only the clock runs.
        {{}, "a.wav   0:01 elapsed"},
        // Warm-up: no time left yet, and the first speed readings are shown as they are.
        {Known(0.004, 60, 0.01, std::nullopt),
         "a.wav     0% [--------------------] 0:01 elapsed, 0.01x"},
        {Known(0.42, 60, 2.13, 35.4),
         "a.wav    42% [########------------] 0:01 elapsed, 0:35 left, 2.1x"},
        // 99.9 % is not done.
        {Known(0.999, 60, 2, 0.1),
         "a.wav    99% [###################-] 0:01 elapsed, 0:00 left, 2.0x"},
        {Known(1, 60, 2, 0), "a.wav   100% [####################] 0:01 elapsed, 0:00 left, 2.0x"},
        // A fraction out of range never draws outside the bar.
        {Known(1.7, 60, 0, std::nullopt), "a.wav   100% [####################] 0:01 elapsed"},
        // No total: processed time only, no speed, no bar.
        {UnknownTotal(41.6, 3), "a.wav   0:01 elapsed, 0:41 processed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::FileLine("a.wav", 6, c.progress, 1'500).toStdString(), c.line);
    }
}

TEST(ProgressLinesTest, SummaryCountsFailuresAndGivesTheTimeLeftWhenKnown) {
    queue::QueueProgress progress;
    progress.total = 16;
    progress.done = 3;
    progress.running = 4;
    EXPECT_EQ(cli::SummaryLine(progress).toStdString(), "3 of 16 done, 4 running");
    progress.secondsLeft = 70.2;
    EXPECT_EQ(cli::SummaryLine(progress).toStdString(), "3 of 16 done, 4 running, 1:10 left");
    // Refused files are counted with the failed ones, so one of each gives "2 failed".
    progress.failed = 1;
    progress.refused = 1;
    EXPECT_EQ(cli::SummaryLine(progress).toStdString(),
              "3 of 16 done, 2 failed, 4 running, 1:10 left");
}

TEST(ProgressLinesTest, ShortenedKeepsCharactersWhole) {
    EXPECT_EQ(cli::Shortened("clip.avi", 8).toStdString(), "clip.avi");
    // The ellipsis counts towards the width: four letters and the ellipsis make five.
    EXPECT_EQ(cli::Shortened("clip.avi", 5).toStdString(), "clip\xe2\x80\xa6");
    // The emoji takes two UTF-16 units. Width 4 leaves three before the ellipsis, which would cut
    // it in half, so it is dropped and the result is one shorter than allowed.
    EXPECT_EQ(cli::Shortened(QString::fromUtf8("ab\xf0\x9f\x98\x80zz"), 4).toStdString(),
              "ab\xe2\x80\xa6");
    // With no room at all, not even the ellipsis is written.
    EXPECT_EQ(cli::Shortened("clip.avi", 0).toStdString(), "");
}

TEST(StepLogTest, ALineAtEachTenthAndAfterEveryQuietInterval) {
    cli::StepLog log(30'000);
    std::vector<std::string> lines;
    const auto feed = [&](const engine::ConversionProgress& progress, qint64 ms) {
        if (const auto line = log.Update(progress, ms)) {
            lines.push_back(line->toStdString());
        }
    };
    feed(Known(0.05, 600, 1, std::nullopt), 1'000);
    // The first tenth is reached exactly here and gives a line; 0.05 before it and 0.15 after it
    // enter no new tenth.
    feed(Known(0.10, 600, 1, 540), 2'000);
    feed(Known(0.15, 600, 1, 510), 3'000);
    // Two tenths passed between records: one line, not two.
    feed(Known(0.31, 600, 1, 414), 4'000);
    // Slow from here: the quiet interval counts from the last line.
    feed(Known(0.32, 600, 1, 400), 33'999);
    // The last line came at 4'000. The record at 33'999 is 29'999 ms later and stays silent; this
    // one completes the 30'000 and gives a line although no new tenth is reached.
    feed(Known(0.33, 600, 1, 400), 34'000);
    // The end is the end line's to tell.
    feed(Known(1.0, 600, 1, 0), 35'000);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "10%, 0:02 elapsed, 9:00 left, 1.0x",
                         "31%, 0:04 elapsed, 6:54 left, 1.0x",
                         "33%, 0:34 elapsed, 6:40 left, 1.0x",
                     }));
}

TEST(StepLogTest, UnknownTotalGetsOnlyTheQuietLines) {
    cli::StepLog log(30'000);
    std::vector<std::string> lines;
    // Steps of 300 ms hit 30'000 and 60'000 exactly, and the loop ends before a third line is due
    // at 90'000. Processed time is ms / 500 seconds, twice the clock, so 0:30 elapsed goes with
    // 1:00 processed.
    for (qint64 ms = 0; ms <= 65'000; ms += 300) {
        if (const auto line = log.Update(UnknownTotal(double(ms) / 500.0, 2), ms)) {
            lines.push_back(line->toStdString());
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"0:30 elapsed, 1:00 processed",
                                               "1:00 elapsed, 2:00 processed"}));
}

}  // namespace
