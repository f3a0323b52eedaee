/*
 * Compares the exact bytes cli::LiveDisplay writes to a string stream. The tests pass the time in
 * as milliseconds, so the limit on redraws is checked without waiting.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/live_display.h"

namespace {

TEST(LiveDisplayTest, OneLineIsRedrawnInPlaceAtMostFourTimesASecond) {
    std::ostringstream out;
    cli::LiveDisplay display(out, 80);

    // 100 and 249 come less than 250 ms after the draw at 0, and 400 only 150 ms after the one at
    // 250; 520 is 270 ms after it and is drawn.
    for (qint64 ms : {0, 100, 249, 250, 400, 520}) {
        display.Draw({QString::number(ms)}, ms);
    }
    display.Clear();

    EXPECT_EQ(out.str(), "\r0\x1b[K\r250\x1b[K\r520\x1b[K\r\x1b[J");
}

TEST(LiveDisplayTest, ABlockReturnsToItsFirstLineAndWipesWhatItNoLongerNeeds) {
    std::ostringstream out;
    cli::LiveDisplay display(out, 80);

    display.Draw({"a", "b", "sum"}, 0);
    // The last argument forces a draw that the 250 ms limit would otherwise drop.
    display.Draw({"b", "sum"}, 10, true);
    display.Draw({"sum"}, 20, true);

    EXPECT_EQ(out.str(),
              "\ra\x1b[K\nb\x1b[K\nsum\x1b[K"
              "\r\x1b[2Ab\x1b[K\nsum\x1b[K\x1b[J"
              "\r\x1b[1Asum\x1b[K\x1b[J");
}

// A wrapped line would make the block taller than the cursor moves assume.
TEST(LiveDisplayTest, LinesStayNarrowerThanTheTerminal) {
    std::ostringstream out;
    cli::LiveDisplay display(out, 8);

    display.Draw({"0123456789"}, 0);

    // Six characters and the ellipsis take seven of the eight columns.
    EXPECT_EQ(out.str(), "\r012345\xe2\x80\xa6\x1b[K");
}

TEST(LiveDisplayTest, NothingToWipeWhenNothingWasDrawn) {
    std::ostringstream out;
    cli::LiveDisplay display(out, 80);

    display.Clear();

    EXPECT_EQ(out.str(), "");
}

}  // namespace
