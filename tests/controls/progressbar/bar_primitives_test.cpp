/*
 * Tests the bar's drawing helpers and its off-screen buffer by reading single pixels. Lines and
 * gradients go to separate small surfaces that start out white, so an untouched pixel is easy to
 * tell. The buffer cases look at what hdc returns, how pDraw copies from it and how resizing
 * replaces it. Both gradient directions share one method whose last argument changes what the X2
 * and Y2 arguments mean.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "bar_test_support.h"
#include "platform/system_colors.h"

namespace {

using namespace bar_test;
using platform::RasterSurface;

// From x = 1 to 4 the line paints pixels 1, 2 and 3. The last call passes no surface and must
// simply return.
TEST(BarPrimitives, DrawLineResolvesItsColourAndLeavesOutTheEndPoint) {
    auto bar = MakeBar();
    RasterSurface surface(6, 3);
    bar->DrawLine(1, 1, 4, 1, &surface, platform::kSystemColorFlag | platform::ColorButtonShadow);
    const std::uint32_t shadow = platform::SystemColor(platform::ColorButtonShadow);
    EXPECT_EQ(surface.Pixel(0, 1), kWhite);
    EXPECT_EQ(surface.Pixel(1, 1), shadow);
    EXPECT_EQ(surface.Pixel(3, 1), shadow);
    EXPECT_EQ(surface.Pixel(4, 1), kWhite) << "end point";
    bar->DrawLine(0, 0, 5, 0, nullptr, 0);
}

TEST(BarPrimitives, VerticalGradientRunsFromEndColourToStartColour) {
    auto bar = MakeBar();
    RasterSurface surface(5, 12);
    std::uint32_t end = 0x000000;
    std::uint32_t start = 0x0000FF;
    // With vertical lines X2 is a number of steps and Y2 an end row. Two steps give three columns,
    // from the end colour at x = 0 to the start colour at x = 2, and rows 0 to 9 are painted.
    bar->DrawGradient(end, start, 0, 0, 2, 10, &surface, true);
    const std::uint32_t reds[] = {0, 128, 255};  // 127.5 rounds to the even 128
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 10; ++y) {
            EXPECT_EQ(surface.Pixel(x, y), reds[x]) << x << "," << y;
        }
        EXPECT_EQ(surface.Pixel(x, 10), kWhite) << "row Y2 is excluded";
    }
    EXPECT_EQ(surface.Pixel(3, 0), kWhite);
}

TEST(BarPrimitives, HorizontalGradientCountsRowsAndMayRunLeftward) {
    auto bar = MakeBar();
    RasterSurface surface(8, 6);
    std::uint32_t end = 0x000000;
    std::uint32_t start = 0x00FF00;
    // With horizontal lines the roles swap: X2 = 2 is the column to stop before and Y2 = 2 the
    // number of steps. Rows 1 to 3 are painted from x = 6 leftward to x = 3, so a start to the
    // right of X2 is valid.
    bar->DrawGradient(end, start, 6, 1, 2, 2, &surface, false);
    for (int y = 1; y <= 3; ++y) {
        const std::uint32_t green = (y == 1 ? 0 : y == 2 ? 128 : 255) << 8;
        EXPECT_EQ(surface.Pixel(6, y), green) << "starts at x";
        EXPECT_EQ(surface.Pixel(3, y), green);
        EXPECT_EQ(surface.Pixel(2, y), kWhite) << "stops before X2";
    }
    EXPECT_EQ(surface.Pixel(6, 4), kWhite) << "Y2 + 1 rows";
}

TEST(BarPrimitives, GradientWithoutStepsDrawsOneLineOrNothing) {
    auto bar = MakeBar();
    RasterSurface one(4, 4);
    std::uint32_t end = 0x0000FF;
    std::uint32_t start = 0x00FF00;
    // Zero steps leave nothing to divide the colour range by, so this case must be handled apart
    // from the mixing. X2 = 0 paints column 1 alone, unmixed.
    bar->DrawGradient(end, start, 1, 0, 0, 3, &one, true);
    EXPECT_EQ(one.Pixel(1, 0), 0x0000FFu) << "n = 0 draws one line in the end colour";
    EXPECT_EQ(one.Pixel(1, 2), 0x0000FFu);
    EXPECT_EQ(one.Pixel(2, 0), kWhite);

    RasterSurface none(4, 4);
    bar->DrawGradient(end, start, 1, 0, -1, 3, &none, true);
    bar->DrawGradient(end, start, 0, 1, 3, -5, &none, false);
    EXPECT_EQ(none.Image(), RasterSurface(4, 4).Image()) << "n < 0 draws nothing";
}

TEST(BarPrimitives, GradientResolvesSystemColoursInPlace) {
    auto bar = MakeBar();
    RasterSurface surface(4, 4);
    std::uint32_t end = platform::kSystemColorFlag | platform::ColorHighlight;
    std::uint32_t start = platform::kSystemColorFlag | platform::ColorButtonFace;
    // The colours are passed by reference and come back as plain RGB, so a caller's variables are
    // overwritten. One step means column 0 shows the end colour and column 1 the start colour.
    bar->DrawGradient(end, start, 0, 0, 1, 4, &surface, true);
    EXPECT_EQ(end, platform::SystemColor(platform::ColorHighlight));
    EXPECT_EQ(start, platform::SystemColor(platform::ColorButtonFace));
    EXPECT_EQ(surface.Pixel(0, 0), end);
    EXPECT_EQ(surface.Pixel(1, 0), start);
}

TEST(BarPrimitives, GradientFarOffTheSurfaceDrawsOnlyItsVisibleLines) {
    auto bar = MakeBar();
    RasterSurface surface(4, 4);
    std::uint32_t end = 0;
    std::uint32_t start = 0;
    // The gradient spans about two billion columns, from -2000000000 to 10, of which 0 to 3 are on
    // the surface. It has to skip the hidden ones, or the call would take far too long.
    bar->DrawGradient(end, start, -2000000000, 0, 2000000010, 2, &surface, true);
    EXPECT_EQ(surface.Pixel(0, 0), 0u);
    EXPECT_EQ(surface.Pixel(3, 1), 0u);
    EXPECT_EQ(surface.Pixel(3, 2), kWhite);
}

TEST(BarPrimitives, PDrawCopiesTheBufferWholeOrInPart) {
    auto bar = MakeBar(0, 40, 10);
    bar->hdc()->Fill({0, 0, 40, 10}, 0x010203);
    bar->hdc()->SetPixel(39, 9, 0x0A0B0C);
    RasterSurface whole(50, 20);
    bar->pDraw(&whole);
    EXPECT_EQ(whole.Pixel(0, 0), 0x010203u);
    EXPECT_EQ(whole.Pixel(39, 9), 0x0A0B0Cu);
    EXPECT_EQ(whole.Pixel(40, 9), kWhite);
    EXPECT_EQ(whole.Pixel(39, 10), kWhite);

    RasterSurface part(50, 20);
    // Takes the 2 by 2 block at (38, 8) of the buffer and puts it at (5, 6). The marked pixel (39,
    // 9) is one further in both directions and lands on (6, 7).
    bar->pDraw(&part, 38, 8, 2, 2, 5, 6);
    EXPECT_EQ(part.Pixel(6, 7), 0x0A0B0Cu);
    EXPECT_EQ(part.Pixel(5, 6), 0x010203u);
    EXPECT_EQ(part.Pixel(7, 7), kWhite);
}

TEST(BarPrimitives, BufferGrowsButNeverShrinks) {
    QWidget host;
    XP_ProgressBar bar(&host);
    // hdc falls back to the window's own surface instead of null, so drawing code has a target
    // even before the bar gets a size.
    EXPECT_EQ(bar.hdc(), &bar.WindowSurface()) << "no extent yet, so no buffer";
    EXPECT_FALSE(bar.BufferInUse());
    RasterSurface untouched(3, 3);
    bar.pDraw(&untouched);
    EXPECT_EQ(untouched.Image(), RasterSurface(3, 3).Image()) << "nothing to copy";

    struct Step {
        int width, height;
        int bufferWidth, bufferHeight;
    };
    // A new buffer is made when either side outgrows the old one, and it takes exactly the current
    // size. That is why the step to 110 by 30 reduces the width from 120 to 110.
    const Step steps[] = {
        {0, 0, 0, 0},        // still no buffer
        {100, 20, 100, 20},  // the first one
        {120, 20, 120, 20},  // wider: recreated
        {100, 20, 120, 20},  // narrower: kept
        {110, 30, 110, 30},  // taller: recreated, narrower than before
        {50, 5, 110, 30},
    };
    for (const Step& step : steps) {
        Resize(bar, step.width, step.height);
        const platform::RasterSurface* surface = bar.hdc();
        ASSERT_NE(surface, nullptr);
        if (step.bufferWidth == 0) {
            EXPECT_EQ(surface, &bar.WindowSurface());
            EXPECT_FALSE(bar.BufferInUse());
            continue;
        }
        EXPECT_NE(surface, &bar.WindowSurface());
        EXPECT_TRUE(bar.BufferInUse());
        EXPECT_EQ(surface->Width(), step.bufferWidth) << step.width << "x" << step.height;
        EXPECT_EQ(surface->Height(), step.bufferHeight) << step.width << "x" << step.height;
    }
}

TEST(BarPrimitives, AssigningHdcOnlyRefreshesTheSurface) {
    auto bar = MakeBar();
    platform::RasterSurface* before = bar->hdc();
    // The number passed in is ignored: the bar keeps its own surface at the same address.
    bar->sethdc(12345);
    EXPECT_EQ(bar->hdc(), before);
    EXPECT_EQ(bar->hdc()->Width(), kWidth);
}

}  // namespace
