/*
 * Checks cli::ProgressReport in its two forms, chosen by the second constructor argument: one line
 * redrawn in place on a terminal, or separate lines at long intervals in a log. Each test calls
 * Start, then Update with the elapsed milliseconds, then Finish, and compares all that was
 * written.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/progress_report.h"

namespace {

TEST(ElapsedTextTest, MinutesAndSecondsThenHours) {
    EXPECT_EQ(cli::ElapsedText(0).toStdString(), "0:00");
    EXPECT_EQ(cli::ElapsedText(59'999).toStdString(), "0:59");
    EXPECT_EQ(cli::ElapsedText(60'000).toStdString(), "1:00");
    EXPECT_EQ(cli::ElapsedText(754'000).toStdString(), "12:34");
    EXPECT_EQ(cli::ElapsedText(3'723'000).toStdString(), "1:02:03");
}

TEST(ProgressReportTest, TerminalRedrawsOneLineOncePerSecond) {
    std::ostringstream out;
    cli::ProgressReport report(out, true);

    report.Start();
    // Drawn at 0, 1000 and 2100; the other ticks come less than a second after the last draw.
    for (qint64 ms : {0, 300, 600, 1000, 1300, 2100}) {
        report.Update(ms);
    }
    report.Finish();

    EXPECT_EQ(out.str(),
              "\r  converting, 0:00 elapsed"
              "\r  converting, 0:01 elapsed"
              "\r  converting, 0:02 elapsed"
              "\r\x1b[K");
}

TEST(ProgressReportTest, LogGetsALineOnlyPerQuietInterval) {
    std::ostringstream out;
    cli::ProgressReport report(out, false, 30'000);

    report.Start();
    for (qint64 ms = 0; ms <= 95'000; ms += 300) {
        report.Update(ms);
    }
    // A late tick skips the intervals it missed instead of catching up.
    report.Update(200'000);
    // A log has nothing to wipe, so Finish adds no text here.
    report.Finish();

    EXPECT_EQ(out.str(),
              "  converting, 0:30 elapsed\n"
              "  converting, 1:00 elapsed\n"
              "  converting, 1:30 elapsed\n"
              "  converting, 3:20 elapsed\n");
}

TEST(ProgressReportTest, NothingToWipeWhenNothingWasDrawn) {
    std::ostringstream out;
    cli::ProgressReport report(out, true);

    report.Start();
    report.Finish();

    EXPECT_EQ(out.str(), "");
}

}  // namespace
