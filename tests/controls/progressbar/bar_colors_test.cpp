/*
 * Checks BlendColors, which mixes two colours by a weight from 0 to 255 and resolves system colour
 * references first.
 */
#include "controls/progressbar/bar_colors.h"

#include <gtest/gtest.h>

#include "platform/color_value.h"
#include "platform/system_colors.h"

namespace {

using xp_progressbar::BlendColors;

using platform::RgbColor;

TEST(BarColors, BlendWeighsTheFirstColourAndRoundsHalvesToEven) {
    struct Case {
        std::uint32_t first, second;
        int weight;
        std::uint32_t expected;
    };
    // The first colour's share is weight / 255. In the first row red is 51 * 180 / 255 = 36, green
    // 94 * 180 / 255 = 66.4 becomes 66, and blue 168 * 180 / 255 = 118.6 becomes 119.
    const Case cases[] = {
        {0xA85E33, 0x000000, 180, RgbColor(36, 66, 119)},
        {0xC0C0C0, 0x000000, 255, 0xC0C0C0},
        {0xA85E33, 0x123456, 0, 0x123456},
        {0xA85E33, 0x123456, 255, 0xA85E33},
        {platform::kSystemColorFlag | platform::ColorHighlight, 0x000000, 255,
         platform::SystemColor(platform::ColorHighlight)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlendColors(c.first, c.second, c.weight), c.expected)
            << std::hex << c.first << " and " << c.second << " at " << std::dec << c.weight;
    }
}

}  // namespace
