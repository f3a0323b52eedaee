#include "controls/progressbar/bar_colors.h"

#include <gtest/gtest.h>

#include "platform/system_colors.h"

namespace {

using xp_progressbar::BlendColors;
using xp_progressbar::LightenColor;

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r | (g << 8) | (b << 16);
}

TEST(BarColors, LightenMovesEachChannelTowardWhite) {
    struct Case {
        std::uint32_t color;
        int amount;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0x000000, 100, Rgb(100, 100, 100)},
        {0xA85E33, 150, Rgb(171, 188, 219)},
        {0xA85E33, 0, 0xA85E33},
        {0x123456, 0, 0x123456},
        {0xA85E33, 255, 0xFFFFFF},
        {0x000000, 255, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LightenColor(c.color, c.amount), c.expected)
            << std::hex << c.color << " by " << std::dec << c.amount;
    }
}

TEST(BarColors, BlendWeighsTheFirstColourAndRoundsHalvesToEven) {
    struct Case {
        std::uint32_t first, second;
        int weight;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0xA85E33, 0x000000, 180, Rgb(36, 66, 119)},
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
