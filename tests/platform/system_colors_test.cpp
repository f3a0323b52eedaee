#include "platform/system_colors.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemColors, ResolvesReferencesAndKeepsRgb) {
    struct Case {
        std::uint32_t in;
        std::uint32_t out;
    };
    const Case cases[] = {
        {0x8000000Fu, 0x00C8D0D4u},  // button face
        {0x80000010u, 0x00808080u},  // button shadow
        {0x80000014u, 0x00FFFFFFu},  // button highlight
        {0x80000015u, 0x00404040u},  // 3-D dark shadow
        {0x8000000Du, 0x006A240Au},  // selection highlight
        {0x800000FFu, 0x00000000u},  // unknown index
        {0x00A85E33u, 0x00A85E33u},  // plain RGB
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ResolveSystemColor(c.in), c.out) << std::hex << c.in;
    }
}

}  // namespace
