/*
 * Pins down what an XP_ProgressBar paints, pixel by pixel. A test builds a bar with MakeBar,
 * changes it through its setters, then reads the window surface back through Pixel or compares
 * whole pictures; no explicit draw is needed in between, because a setter repaints at once and
 * reports how that went. Geometry gives the rectangles the same paint left behind, so figures and
 * pixels are checked against each other. Colours are written as 0xBBGGRR. Expected values are tied
 * to the 281 x 25 size of the helpers, so a change of that size invalidates most numbers here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bar_test_support.h"
#include "platform/rounding.h"
#include "platform/system_colors.h"

namespace {

using namespace bar_test;
using platform::Rect;

// With 25 rows, row 12 has twelve rows above and twelve below it. It lies outside the graded rows
// at the top and bottom of the smooth fill, so the fill shows there in its plain colour.
constexpr int kMiddleRow = 12;

// Columns 3 .. W - 3 of the middle row: true where the fill shows, false where it is white.
std::vector<bool> FilledColumns(const XP_ProgressBar& bar) {
    // Entry 0 stands for column 3 and the last entry for column 278, 276 in total. Blocks builds
    // its vector over the same range, so the two can be compared directly. A frame pixel inside
    // the range would fail the colour check rather than pass as white.
    std::vector<bool> filled;
    for (int x = 3; x <= kWidth - 3; ++x) {
        const std::uint32_t pixel = Pixel(bar, x, kMiddleRow);
        EXPECT_TRUE(pixel == kBlue || pixel == kWhite) << "column " << x;
        filled.push_back(pixel == kBlue);
    }
    return filled;
}

// Blocks of six columns from column 4, two white columns between them, up to column last.
std::vector<bool> Blocks(int blockCount, int last) {
    std::vector<bool> filled;
    for (int x = 3; x <= kWidth - 3; ++x) {
        const int offset = x - 4;
        // The test x >= 4 is needed for column 3: its offset is -1, and in C++ -1 / 8 is 0 and -1
        // % 8 is -1, so it would otherwise count as part of the first block. For x = 18 the offset
        // is 14, 14 % 8 is 6, and the column is a gap.
        filled.push_back(x >= 4 && x <= last && offset / 8 < blockCount && offset % 8 < 6);
    }
    return filled;
}

TEST(BarRendering, BlockStyleShowsWholeBlocksAndGaps) {
    struct Case {
        int percent;
        int barRight;
        int blockCount;
        int lastColumn;
    };
    // lastColumn matters where the last block is cut. At 100 % block 35 starts at 4 + 34 * 8 = 276
    // and would run to 281, but shows only up to 278. At 50 % block 17 starts at 132 and ends
    // whole at 137.
    const Case cases[] = {
        {0, 12, 1, 9},        // the first block shows even at 0 %
        {10, 27, 3, 25},      // blocks at 4-9, 12-17, 20-25
        {50, 139, 17, 137},   // the last gap at 138 and 139
        {100, 283, 35, 278},  // the fill reaches column 278, the frame 279 and 280
    };
    for (const Case& c : cases) {
        auto bar = MakeBar(XP_ProgressBar::ScrollingBlocks);
        bar->setValue(c.percent);
        EXPECT_EQ(bar->Geometry().barRect.right, c.barRight) << c.percent;
        EXPECT_EQ(FilledColumns(*bar), Blocks(c.blockCount, c.lastColumn)) << c.percent;
    }
    auto full = MakeBar(XP_ProgressBar::ScrollingBlocks);
    full->setValue(100);
    // These two columns lie beyond the range of FilledColumns, which accepts only blue and white.
    // They show that a full bar, whose barRect.right of 283 exceeds the width, does not paint over
    // the frame.
    EXPECT_EQ(Pixel(*full, 279, kMiddleRow), 0xEFEFEFu);
    EXPECT_EQ(Pixel(*full, 280, kMiddleRow), 0x686868u);
}

TEST(BarRendering, XPFrameRoundsItsCorners) {
    auto bar = MakeBar(XP_ProgressBar::ScrollingSmooth);
    bar->setValue(50);
    struct Case {
        int x, y;
        std::uint32_t color;
    };
    const int w = kWidth;
    const int h = kHeight;
    // The outermost corner pixels stay white, which makes the frame look round. Opposite sides
    // differ: the inner line is 0xBEBEBE at the top and left but 0xEFEFEF at the bottom, so
    // mirrored coordinates cannot share one expected colour.
    const Case cases[] = {
        {0, 0, 0xFFFFFF},         {1, 1, 0x777777},     {2, 0, 0x7D7E7F},
        {2, 2, 0xBEBEBE},         {1, 12, 0xBEBEBE},    {0, 12, 0x686868},
        {w - 2, 1, 0x686868},     {w - 2, 2, 0xBEBEBE}, {w - 1, h - 1, 0xFFFFFF},
        {w - 3, h - 1, 0x7D7E7F}, {100, 1, 0xBEBEBE},   {100, h - 2, 0xEFEFEF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pixel(*bar, c.x, c.y), c.color) << c.x << "," << c.y;
    }
}

TEST(BarRendering, SmoothFillIsGradedTopAndBottom) {
    auto bar = MakeBar(XP_ProgressBar::ScrollingSmooth);
    bar->setValue(50);
    EXPECT_EQ(Pixel(*bar, 50, 3), L(150)) << "first row of the upper gradient";
    EXPECT_EQ(Pixel(*bar, 50, kMiddleRow), kBlue);
    // Row 21 mirrors row 3: three frame rows lie above the fill and three below it.
    EXPECT_EQ(Pixel(*bar, 50, kHeight - 4), L(150)) << "last row of the lower gradient";
    EXPECT_EQ(Pixel(*bar, 144, kMiddleRow), kBlue) << "r = barRect.right 145, exclusive";
    EXPECT_EQ(Pixel(*bar, 145, kMiddleRow), kWhite);
}

TEST(BarRendering, SearchingBlocksTrailTheFill) {
    auto bar = MakeBar(XP_ProgressBar::ScrollingSearching);
    bar->setValue(50);
    // Three blocks of ten columns start twelve columns apart, so two white columns separate them:
    // 122-131, 134-143, 146-155. The blocks darken from left to right. For the second one i = 1,
    // which gives L(180) at its first column and L(160) at its last.
    for (int left : {122, 134, 146}) {
        const int i = (left - 122) / 12;
        EXPECT_EQ(Pixel(*bar, left, kMiddleRow), L(220 - 40 * i)) << left;
        EXPECT_EQ(Pixel(*bar, left + 9, kMiddleRow), L(200 - 40 * i)) << left;
        EXPECT_EQ(Pixel(*bar, left - 1, kMiddleRow), kWhite) << left;
        EXPECT_EQ(Pixel(*bar, left + 10, kMiddleRow), kWhite) << left;
    }

    // At 0 % the trailing blocks would have negative columns. The whole inner area must then stay
    // white, with no block clipped to the left edge.
    auto empty = MakeBar(XP_ProgressBar::ScrollingSearching);
    empty->setValue(0);
    for (int x = 3; x < kWidth - 3; ++x) {
        for (int y = 3; y < kHeight - 3; ++y) {
            ASSERT_EQ(Pixel(*empty, x, y), kWhite) << "blocks lie left of the window";
        }
    }
}

TEST(BarRendering, UprightBarsGrowFromTheBottomInWholeSteps) {
    // Width and height are swapped, so the bar is 25 columns wide and 281 rows high, and column 12
    // is its middle.
    auto bar = MakeBar(XP_ProgressBar::ScrollingBlocks, kHeight, kWidth);
    bar->setOrientation(XP_ProgressBar::OrientationVertical);
    bar->setValue(50);
    // The fill grows upward, so barRect.top is its moving edge and is itself the first filled row.
    // The block there covers rows 145 to 150, and row 151 begins the gap below it.
    EXPECT_EQ(bar->Geometry().barRect.top, 145);
    EXPECT_EQ(Pixel(*bar, 12, 144), kWhite);
    EXPECT_EQ(Pixel(*bar, 12, 145), kBlue);
    EXPECT_EQ(Pixel(*bar, 12, 151), kWhite) << "a gap";
    bar->setValue(100);
    EXPECT_EQ(bar->Geometry().barRect.top, 1);
    EXPECT_EQ(Pixel(*bar, 12, 3), kBlue);
}

TEST(BarRendering, HorizontalStylesFillToTheirFigures) {
    struct Probe {
        int x, y;
        std::uint32_t color;
    };
    struct Case {
        // Styles are given as plain numbers because the expected figures belong to the number. A
        // barRight of -1 means that barRect.right is not checked for that style.
        int style;
        int barRight;  // the fill's figure kept in barRect.right
        std::vector<Probe> probes;
    };
    const std::uint32_t shadow = platform::SystemColor(platform::ColorButtonShadow);
    const std::uint32_t light = platform::SystemColor(platform::Color3DLight);
    const std::uint32_t darkGlow = platform::LightenTowardWhite(D(100), 10);
    // Probes come in pairs around the end of the fill, the last painted column and the first one
    // after it, so a fill one column too long or too short fails. The columns differ between
    // styles at the same 50 % because each places and counts its fill differently.
    const Case cases[] = {
        // f = 140: the fill covers columns 1..139
        {3, 140, {{0, 0, L(100)}, {1, 12, L(180)}, {139, 12, L(180)}, {140, 12, kWhite}}},
        // n = 138: the gradient covers columns 2..140
        {4, -1, {{0, 0, shadow}, {2, 10, L(140)}, {140, 10, L(200)}, {141, 10, kWhite}}},
        // f = 139: the edge line in L(25) at column 139
        {5, 139, {{0, 0, L(10)}, {139, 12, L(25)}, {2, 2, kBlue}, {2, kHeight - 3, L(100)}}},
        // n = 138 on black
        {6, -1, {{0, 0, D(200)}, {2, 10, kBlack}, {140, 10, darkGlow}, {141, 10, kBlack}}},
        // f = 139: hatch from column 2 to 138
        {7, 139, {{0, 0, light}, {138, 8, kBlue}, {138, 9, L(140)}, {139, 9, kWhite}}},
        // f = 138, h = 11: the fill's lower part ends on row 22 in C
        {9, 138, {{137, 22, kBlue}, {138, 22, 0xC0C0C0}, {137, 11, D(190)}, {200, 12, 0xC0C0C0}}},
    };
    for (const Case& c : cases) {
        auto bar = MakeBar(c.style);
        // The hatch case depends on the brush style: with 0, row 8 is in the bar's colour and row
        // 9 in L(140). It is set before the value so that the last paint uses it.
        bar->setBrushStyle(0);
        bar->setValue(50);
        if (c.barRight >= 0) {
            EXPECT_EQ(bar->Geometry().barRect.right, c.barRight) << "style " << c.style;
        }
        for (const Probe& p : c.probes) {
            EXPECT_EQ(Pixel(*bar, p.x, p.y), p.color)
                << "style " << c.style << " at " << p.x << "," << p.y;
        }
    }
}

TEST(BarRendering, FlatStyleBarRect) {
    auto bar = MakeBar(XP_ProgressBar::ScrollingFlat);
    bar->setValue(50);
    EXPECT_EQ(bar->Geometry().barRect, (Rect{1, 1, 140, 24}));
}

TEST(BarRendering, PictureStyleTilesItsImageOrShowsOnlyItsBorder) {
    auto bar = MakeBar(XP_ProgressBar::ScrollingPicture);
    bar->setValue(50);
    const std::uint32_t shadow = platform::SystemColor(platform::ColorButtonShadow);
    EXPECT_EQ(Pixel(*bar, 0, 0), shadow);
    // Without an image the picture style must paint its border and leave the inside white, even at
    // 50 %.
    for (int x = 1; x < kWidth - 1; ++x) {
        ASSERT_EQ(Pixel(*bar, x, kMiddleRow), kWhite) << "no image, no fill";
    }
    // One red pixel in a blue tile makes the phase of the tiling visible. Qt's red reads back as
    // 0x0000FF and its blue as 0xFF0000, since the surface keeps red in the low byte.
    QImage tile(3, 3, QImage::Format_RGB32);
    tile.fill(qRgb(0, 0, 255));
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    bar->setImage(tile);
    EXPECT_EQ(bar->Geometry().barRect.right, 139);
    // The red pixel falls where both coordinates are multiples of three. Had the tiling started at
    // the fill's corner (2, 2), the pixel at (3, 3) would be blue.
    EXPECT_EQ(Pixel(*bar, 3, 3), 0x0000FFu) << "tiles start at the surface origin";
    EXPECT_EQ(Pixel(*bar, 3, 4), 0xFF0000u);
    // Here barRect.right is a count of columns, not an edge: 139 columns from column 2 end at 140.
    // Likewise 25 - 4 = 21 rows from row 2 end at row 22.
    EXPECT_EQ(Pixel(*bar, 140, 4), 0xFF0000u) << "f columns from column 2";
    EXPECT_EQ(Pixel(*bar, 141, 4), kWhite);
    EXPECT_EQ(Pixel(*bar, 140, kHeight - 3), 0xFF0000u) << "H - 4 rows from row 2";
    EXPECT_EQ(Pixel(*bar, 140, kHeight - 2), kWhite);
}

// Bounding box of the pixels of one colour inside rect.
Rect Ink(const XP_ProgressBar& bar, std::uint32_t color, const Rect& rect) {
    // The box starts inside out, so the first hit sets all four sides: a lone pixel at (5, 6)
    // gives {5, 6, 6, 7}. Without a hit it stays inverted and is returned as an empty Rect.
    Rect box{rect.right, rect.bottom, rect.left, rect.top};
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (Pixel(bar, x, y) == color) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
    }
    return box.IsEmpty() ? Rect{} : box;
}

Rect ExpectedCaption(const XP_ProgressBar& bar, const QString& text) {
    // Only the text's size is wanted, so a one-pixel surface with the bar's own font is enough.
    platform::RasterSurface probe(1, 1);
    probe.SetFont(bar.Font());
    const platform::Size size = probe.MeasureText(text);
    // Halves go to the even neighbour: a text 30 wide gives 140.5 - 15 = 125.5 and starts at 126,
    // one 31 wide starts at exactly 125. Rounding halves upward would differ by one for some
    // widths.
    const int left = static_cast<int>(platform::RoundHalfEven(kWidth / 2.0 - size.width / 2.0));
    const int top = static_cast<int>(platform::RoundHalfEven(kHeight / 2.0 - size.height / 2.0));
    return {left, top, left + size.width, top + size.height};
}

TEST(BarRendering, CaptionIsCentredOnItsMeasuredSize) {
    struct Case {
        int style;
        int percent;
        const char* text;
    };
    const Case cases[] = {
        {0, 50, "50 %"}, {3, 7, "7 %"}, {2, 50, "Searching.."}, {1, -20, "-20 %"}};
    for (const Case& c : cases) {
        auto bar = MakeBar(c.style);
        // The caption "-20 %" is reached through the minimum: the range starts at -20 while the
        // value is 0.
        bar->setMin(c.percent < 0 ? c.percent : 0);
        bar->setValue(c.percent < 0 ? 0 : c.percent);
        // Taken before the caption is shown, to prove at the end that hiding it restores the
        // picture completely.
        const QImage plain = bar->WindowSurface().Image();
        bar->setShowText(true);
        const Rect expected = ExpectedCaption(*bar, QString::fromLatin1(c.text));
        EXPECT_EQ(bar->Geometry().textRect, expected) << c.text;
        // The search covers the whole window, so black painted anywhere outside the caption's
        // rectangle fails the four comparisons below.
        const Rect ink = Ink(*bar, kBlack, {0, 0, kWidth, kHeight});
        ASSERT_FALSE(ink.IsEmpty()) << c.text;
        EXPECT_GE(ink.left, expected.left) << c.text;
        EXPECT_LE(ink.right, expected.right) << c.text;
        EXPECT_GE(ink.top, expected.top) << c.text;
        EXPECT_LE(ink.bottom, expected.bottom) << c.text;
        bar->setShowText(false);
        EXPECT_EQ(bar->WindowSurface().Image(), plain) << c.text;
    }
}

TEST(BarRendering, TwoColouredCaptionSwitchesColourAtTheFillEdge) {
    struct Case {
        int style;
        std::uint32_t normal;
        std::uint32_t inverse;
    };
    const Case cases[] = {{9, kBlack, kWhite}, {6, 0xC0C0C0, L(80)}};
    for (const Case& c : cases) {
        auto bar = MakeBar(c.style);
        bar->setShowText(true);
        bar->setValue(50);
        const Rect caption = ExpectedCaption(*bar, QStringLiteral("50 %"));
        // The caption must straddle the fill's edge, otherwise one of the two halves below would
        // be empty and the colour checks would mean nothing.
        ASSERT_LT(caption.left, 140);
        ASSERT_GT(caption.right, 141) << "the fill's edge at 140.5 lies inside the caption";
        // With two colours, textRect describes only the part over the fill, so it ends at 140 and
        // not at the caption's own right side.
        EXPECT_EQ(bar->Geometry().textRect, (Rect{caption.left, caption.top, 140, caption.bottom}));
        const Rect overFill{caption.left, caption.top, 140, caption.bottom};
        const Rect overTrack{140, caption.top, caption.right, caption.bottom};
        EXPECT_FALSE(Ink(*bar, c.inverse, overFill).IsEmpty()) << c.style;
        EXPECT_TRUE(Ink(*bar, c.normal, overFill).IsEmpty()) << c.style;
        EXPECT_FALSE(Ink(*bar, c.normal, overTrack).IsEmpty()) << c.style;
        EXPECT_TRUE(Ink(*bar, c.inverse, overTrack).IsEmpty()) << c.style;

        bar->setValue(100);
        const Rect whole = ExpectedCaption(*bar, QStringLiteral("100 %"));
        EXPECT_TRUE(Ink(*bar, c.normal, whole).IsEmpty()) << "past the caption: inverse only";
        EXPECT_FALSE(Ink(*bar, c.inverse, whole).IsEmpty()) << c.style;
    }
}

TEST(BarRendering, PercentAboveHundredIsDrawnAndKeptAsHundred) {
    auto bar = MakeBar(XP_ProgressBar::ScrollingFlat);
    bar->setValue(100);
    const QImage full = bar->WindowSurface().Image();
    bar->setMin(50);
    bar->setValue(100);
    EXPECT_EQ(bar->Percent(), 100);
    EXPECT_EQ(bar->WindowSurface().Image(), full);
}

TEST(BarRendering, OutOfRangeStylesDrawLikeSmoothAndOnlyXPStylesStandUpright) {
    auto smooth = MakeBar(XP_ProgressBar::ScrollingSmooth);
    smooth->setValue(40);
    for (int style : {-1, 10, 12345}) {
        auto bar = MakeBar(style);
        bar->setValue(40);
        // The reference bar has the same size, colour and value, so the whole pictures can be
        // compared.
        EXPECT_EQ(bar->WindowSurface().Image(), smooth->WindowSurface().Image()) << style;
    }
    for (int style = 3; style <= 9; ++style) {
        auto lying = MakeBar(style);
        lying->setValue(40);
        auto upright = MakeBar(style);
        upright->setOrientation(5);
        upright->setValue(40);
        EXPECT_EQ(upright->WindowSurface().Image(), lying->WindowSurface().Image()) << style;
    }
    auto blocks = MakeBar(XP_ProgressBar::ScrollingBlocks);
    blocks->setValue(40);
    const QImage lying = blocks->WindowSurface().Image();
    blocks->setOrientation(5);
    EXPECT_NE(blocks->WindowSurface().Image(), lying) << "any non-zero value is vertical";
}

TEST(BarRendering, SameStatePaintsTheSamePicture) {
    // The picture style needs an image, or its fill would not take part in the comparison.
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(qRgb(9, 99, 199));
    for (int style = -1; style <= 10; ++style) {
        for (bool caption : {false, true}) {
            for (int orientation : {0, 1}) {
                auto bar = MakeBar(style);
                bar->setImage(tile);
                bar->setShowText(caption);
                bar->setOrientation(orientation);
                bar->setValue(30);
                const QImage first = bar->WindowSurface().Image();
                // The second paint goes over a finished picture. A difference would mean that the
                // result depends on old pixels or on state the first paint changed.
                ASSERT_EQ(bar->DrawProgressBar(), BarStatus::Ok);
                EXPECT_EQ(bar->WindowSurface().Image(), first)
                    << "style " << style << (caption ? " with caption" : "") << " orientation "
                    << orientation;
            }
        }
    }
}

TEST(BarRendering, FailedRepaintNeverReachesTheWindow) {
    struct Case {
        const char* name;
        int style;
        int brushStyle;
        int min;
    };
    const Case cases[] = {
        {"hatch style outside 16 bits", XP_ProgressBar::ScrollingHatch, 40000, 0},
        {"flat fill overflows", XP_ProgressBar::ScrollingFlat, 0, -2000000000},
        {"etched fill overflows", XP_ProgressBar::ScrollingEtched, 0, -2000000000},
        {"searching blocks overflow", XP_ProgressBar::ScrollingSearching, 0, -2147483600},
    };
    for (const Case& c : cases) {
        // The awkward values are stored under the smooth style, which leaves a picture to compare
        // with. Only the later change of style can then fail.
        auto bar = MakeBar(XP_ProgressBar::ScrollingSmooth);
        bar->setBrushStyle(c.brushStyle);
        bar->setMin(c.min);
        bar->setValue(0);
        const QImage before = bar->WindowSurface().Image();
        EXPECT_NE(bar->setScrolling(c.style), BarStatus::Ok) << c.name;
        // Setting and painting are separate: the getter returns the new style although the window
        // still shows the old one, so the explicit draw below fails in the same way.
        EXPECT_EQ(bar->Scrolling(), c.style) << "the value is stored anyway";
        EXPECT_EQ(bar->WindowSurface().Image(), before) << c.name;
        EXPECT_NE(bar->DrawProgressBar(), BarStatus::Ok) << c.name;
        EXPECT_EQ(bar->WindowSurface().Image(), before) << c.name;
    }
}

TEST(BarRendering, UnknownHatchStyleFillsNothing) {
    auto bar = MakeBar(XP_ProgressBar::ScrollingHatch);
    // Unlike 40000 in the test above, 9 fits into 16 bits. It is no known pattern, so the paint
    // succeeds and simply leaves the track white.
    bar->setBrushStyle(9);
    EXPECT_EQ(bar->setValue(50), BarStatus::Ok);
    EXPECT_EQ(Pixel(*bar, 50, kMiddleRow), kWhite);
}

}  // namespace
