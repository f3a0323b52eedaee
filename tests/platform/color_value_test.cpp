/*
 * Checks the arithmetic that lightens a packed colour toward white, and the conversions between
 * that packed form, with red in the low byte, and Qt's colour types.
 */
#include "platform/color_value.h"

#include <gtest/gtest.h>

namespace {

using platform::LightenTowardWhite;
using platform::RgbColor;

// The classic selection highlight of the system table.
constexpr std::uint32_t kSystemHighlight = 0x6A240A;

TEST(ColorValue, LightenMapsEachChannelOntoTheFloorToWhite) {
    struct Case {
        std::uint32_t color;
        int floor;
        std::uint32_t expected;
    };
    // The expected values fit floor + channel * (255 - floor) / 255 with the fraction cut off:
    // blue 0x6A (106) from 176 gives 176 + 32.8, so 208 (0xD0), where rounding would give 0xD1.
    const Case cases[] = {
        {0x000000, 100, RgbColor(100, 100, 100)},
        {0x000000, 176, 0xB0B0B0},
        {0xA85E33, 150, RgbColor(171, 188, 219)},
        {kSystemHighlight, 176, 0xD0BBB3},
        {kSystemHighlight, 128, 0xB49184},
        {0xA85E33, 0, 0xA85E33},
        {0x123456, 0, 0x123456},
        {0xA85E33, 255, 0xFFFFFF},
        {0x000000, 255, 0xFFFFFF},
        {0xFFFFFF, 0, 0xFFFFFF},
        {0xFFFFFF, 1, 0xFFFFFF},
        {0xFFFFFF, 128, 0xFFFFFF},
        {0xFFFFFF, 176, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LightenTowardWhite(c.color, c.floor), c.expected)
            << std::hex << c.color << " from " << std::dec << c.floor;
    }
}

TEST(ColorValue, RedIsTheLowByteOnEitherSideOfQt) {
    // Three different bytes make a swap of red and blue show.
    const QColor color = platform::ToQColor(0x563412);
    EXPECT_EQ(color.red(), 0x12);
    EXPECT_EQ(color.green(), 0x34);
    EXPECT_EQ(color.blue(), 0x56);
    EXPECT_EQ(color.alpha(), 255);
    EXPECT_EQ(platform::FromQColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    // An alpha of 0 must not reach the packed value's top byte.
    EXPECT_EQ(platform::FromQRgb(qRgba(0x12, 0x34, 0x56, 0x00)), 0x563412u);
    // Only the three colour bytes travel.
    EXPECT_EQ(platform::ToQRgb(0x7F563412), qRgb(0x12, 0x34, 0x56));
}

}  // namespace
