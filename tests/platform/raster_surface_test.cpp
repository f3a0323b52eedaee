/*
 * Draws on small RasterSurface objects and compares the result pixel by pixel with sets of points
 * worked out by hand. Changed collects the pixels that differ from the background and Box builds
 * the expected rectangles, so one comparison catches both missing and stray pixels. The first
 * group of tests works at scale 1 and covers shapes, edges, hatches, patterns and copies. The last
 * tests repeat a sample drawing at larger scales, where coordinates stay logical but the image
 * behind them has more device pixels.
 */
#include "platform/raster_surface.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "platform/system_colors.h"

namespace {

using platform::RasterSurface;
using platform::Rect;
using Points = std::set<std::pair<int, int>>;

constexpr std::uint32_t kWhite = 0xFFFFFF;
// Red is the lowest byte: red 0x11, green 0x22, blue 0x33. Three different values make a swapped
// channel visible.
constexpr std::uint32_t kInk = 0x00332211;

// Every pixel of the surface that differs from background.
Points Changed(const RasterSurface& surface, std::uint32_t background = kWhite) {
    Points points;
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            if (surface.Pixel(x, y) != background) {
                points.insert({x, y});
            }
        }
    }
    return points;
}

// Right and bottom are left out, as in the surface's own rectangles: Box(1, 2, 5, 6) is 4 x 4, or
// 16 points, and equal edges give none.
Points Box(int left, int top, int right, int bottom) {
    Points points;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            points.insert({x, y});
        }
    }
    return points;
}

TEST(RasterSurface, ColoursAreBgrValuesAndSystemColoursResolve) {
    RasterSurface surface(2, 1);
    surface.SetPixel(0, 0, kInk);
    // The flag marks the low bits as the index of a system colour. Reading the pixel back gives
    // the resolved colour, not the flagged value.
    surface.SetPixel(1, 0, platform::kSystemColorFlag | platform::ColorButtonFace);
    EXPECT_EQ(surface.Image().pixel(0, 0), qRgb(0x11, 0x22, 0x33));
    EXPECT_EQ(surface.Pixel(0, 0), kInk);
    EXPECT_EQ(surface.Pixel(1, 0), platform::SystemColor(platform::ColorButtonFace));
    EXPECT_EQ(surface.Pixel(5, 5), 0u) << "outside the surface";
}

TEST(RasterSurface, FillAndFrameExcludeRightAndBottom) {
    struct Case {
        const char* name;
        Rect rect;
        bool frame;
        Points expected;
    };
    // The frame is one pixel thick: the 16 points of the outer box less the 4 inner ones leave 12.
    Points ring = Box(1, 2, 5, 6);
    for (const auto& inner : Box(2, 3, 4, 5)) {
        ring.erase(inner);
    }
    const Case cases[] = {
        {"fill", {1, 2, 5, 6}, false, Box(1, 2, 5, 6)},
        {"fill clipped at the edges", {-3, -3, 2, 1}, false, Box(0, 0, 2, 1)},
        {"empty fill", {4, 4, 4, 7}, false, {}},
        {"inverted fill", {5, 5, 2, 2}, false, {}},
        {"frame", {1, 2, 5, 6}, true, ring},
        {"one-pixel frame", {3, 3, 4, 4}, true, {{3, 3}}},
    };
    for (const Case& c : cases) {
        RasterSurface surface(8, 8);
        if (c.frame) {
            surface.Frame(c.rect, kInk);
        } else {
            surface.Fill(c.rect, kInk);
        }
        EXPECT_EQ(Changed(surface), c.expected) << c.name;
    }
}

TEST(RasterSurface, LinesStepLikeBresenhamAndLeaveOutTheirEnd) {
    struct Case {
        int x1, y1, x2, y2;
        Points expected;
    };
    // From (0,0) to (5,2) y rises by 0.4 a step, so 0, 0.4, 0.8, 1.2 and 1.6 round to rows 0, 0,
    // 1, 1 and 2. The way back starts at its own first point and leaves out the other end, so the
    // two directions cover different pixels. In the far case the width alone is 4000000000, which
    // does not fit a 32-bit int, and walking to the surface pixel by pixel would take far too
    // long.
    const Case cases[] = {
        {1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {5, 1, 1, 1, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        {2, 6, 2, 3, {{2, 6}, {2, 5}, {2, 4}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {1, 2, 2, 0, {{1, 2}, {2, 1}}},  // a tie steps both ways
        {3, 3, 3, 3, {}},
        // End points far outside the surface: only the visible part is drawn.
        {-2000000000, 4, 2000000000, 4, Box(0, 4, 8, 5)},
        {6, 5, 6, -2147483647, Box(6, 0, 7, 6)},
        {-6, 2, 2, 10, {{0, 8}, {1, 9}}},
    };
    for (const Case& c : cases) {
        RasterSurface surface(8, 8);
        surface.DrawLine(c.x1, c.y1, c.x2, c.y2, kInk);
        // Expected points may lie off the surface. The line from (-6,2) enters the columns at
        // (0,8) and (1,9), both below row 7, so nothing at all may be drawn for it.
        Points visible;
        for (const auto& p : c.expected) {
            if (p.first >= 0 && p.first < 8 && p.second >= 0 && p.second < 8) {
                visible.insert(p);
            }
        }
        EXPECT_EQ(Changed(surface), visible)
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

TEST(RasterSurface, EllipseFillMatchesItsRegionAndOutlineSurroundsIt) {
    // The box is 12 wide and 8 high, which puts its centre at (8,5).
    const Rect box{2, 1, 14, 9};
    RasterSurface filled(16, 10);
    filled.FillEllipse(box, kInk);
    const Points inside = Changed(filled);
    EXPECT_EQ(inside.count({8, 5}), 1u) << "centre";
    EXPECT_EQ(inside.count({2, 1}), 0u) << "corner of the box";
    for (const auto& [x, y] : inside) {
        EXPECT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom);
        // The edges are half-open, so a column and its mirror add up to 2 + 14 - 1 = 15: column 2
        // pairs with 13. For rows the sum is 9, and row 1 pairs with 8.
        EXPECT_EQ(inside.count({box.left + box.right - 1 - x, y}), 1u) << "mirrored left-right";
        EXPECT_EQ(inside.count({x, box.top + box.bottom - 1 - y}), 1u) << "mirrored top-bottom";
    }
    Points region;
    for (const QRect& r : RasterSurface::EllipseRegion(box)) {
        // QRect's right and bottom are the last pixels inside, while Box wants the first ones
        // outside, hence the added 1.
        for (const auto& p : Box(r.left(), r.top(), r.right() + 1, r.bottom() + 1)) {
            region.insert(p);
        }
    }
    // A region used for clipping or hit tests has to cover exactly the pixels that the fill
    // paints.
    EXPECT_EQ(region, inside);

    RasterSurface outlined(16, 10);
    outlined.FrameEllipse(box, kInk, 2);
    const Points ring = Changed(outlined);
    EXPECT_EQ(ring.count({8, 5}), 0u) << "the outline leaves the inside alone";
    for (int y = box.top; y < box.bottom; ++y) {
        bool leftSide = false;
        // Starts one column left of the box because an outline two pixels wide may reach past its
        // edge, and stops at the centre column. A row without a hit would be a gap in the left
        // half.
        for (int x = box.left - 1; x <= 8; ++x) {
            leftSide = leftSide || ring.count({x, y}) != 0;
        }
        EXPECT_TRUE(leftSide) << "row " << y << " of a closed outline";
    }
}

TEST(RasterSurface, EdgesUseTheThreeDColours) {
    const std::uint32_t shadow = platform::SystemColor(platform::ColorButtonShadow);
    const std::uint32_t highlight = platform::SystemColor(platform::ColorButtonHighlight);
    const std::uint32_t light = platform::SystemColor(platform::Color3DLight);
    const std::uint32_t dark = platform::SystemColor(platform::Color3DDarkShadow);
    struct Case {
        platform::Edge edge;
        // Outer top-left, outer top-right corner, outer bottom, inner top-left, inner bottom-right.
        std::uint32_t outerTop, outerTopRight, outerBottom, innerTop, innerBottom;
    };
    // An edge is two nested rings, each with one colour for top and left and one for bottom and
    // right. SunkenOuter draws only the outer ring, so its inner values are the untouched white.
    const Case cases[] = {
        {platform::Edge::Etched, shadow, highlight, highlight, highlight, shadow},
        {platform::Edge::Bump, light, dark, dark, dark, light},
        {platform::Edge::Sunken, shadow, highlight, highlight, dark, light},
        {platform::Edge::Raised, light, dark, dark, highlight, shadow},
        {platform::Edge::SunkenOuter, shadow, highlight, highlight, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        RasterSurface surface(8, 6);
        surface.DrawEdge({0, 0, 8, 6}, c.edge);
        EXPECT_EQ(surface.Pixel(0, 0), c.outerTop);
        // Row 4 is the last one in the top-left colour: the corner in row 5 belongs to the bottom
        // line, just as the top-right corner belongs to the right one.
        EXPECT_EQ(surface.Pixel(0, 4), c.outerTop) << "left side";
        EXPECT_EQ(surface.Pixel(7, 0), c.outerTopRight);
        EXPECT_EQ(surface.Pixel(0, 5), c.outerBottom) << "bottom-left corner";
        EXPECT_EQ(surface.Pixel(7, 5), c.outerBottom);
        EXPECT_EQ(surface.Pixel(1, 1), c.innerTop);
        EXPECT_EQ(surface.Pixel(6, 4), c.innerBottom);
        EXPECT_EQ(surface.Pixel(3, 2), kWhite) << "inside stays";
    }
}

TEST(RasterSurface, HatchesTileFromTheOriginInBothBackgroundModes) {
    using platform::HatchStyle;
    struct Case {
        HatchStyle style;
        std::vector<std::pair<int, int>> onLine;
        std::vector<std::pair<int, int>> between;
    };
    // The patterns repeat every 8 pixels. Horizontal lines lie where y % 8 is 0, falling diagonals
    // where x % 8 equals y % 8, as at (9,1), and rising ones where (x + y) % 8 is 7, as at (3,4).
    // At (4,4) the sum is 8, so the rising pattern misses it.
    const Case cases[] = {
        {HatchStyle::Horizontal, {{3, 8}, {9, 0}}, {{3, 7}, {0, 1}}},
        {HatchStyle::Vertical, {{8, 3}, {0, 9}}, {{7, 3}, {1, 0}}},
        {HatchStyle::DiagonalDown, {{0, 0}, {3, 3}, {9, 1}}, {{1, 0}, {3, 4}}},
        {HatchStyle::DiagonalUp, {{7, 0}, {0, 7}, {3, 4}}, {{0, 0}, {4, 4}}},
        {HatchStyle::Cross, {{8, 3}, {3, 8}}, {{3, 3}}},
        {HatchStyle::DiagonalCross, {{3, 3}, {3, 4}}, {{3, 5}, {0, 1}}},
    };
    constexpr std::uint32_t kBack = 0x00AA9988;
    for (const Case& c : cases) {
        for (auto mode :
             {platform::BackgroundMode::Opaque, platform::BackgroundMode::Transparent}) {
            RasterSurface surface(16, 16);
            surface.SetBackgroundMode(mode);
            surface.SetBackgroundColor(kBack);
            surface.FillHatch({0, 0, 12, 12}, c.style, kInk);
            // Opaque mode paints the gaps in the background colour; transparent mode leaves what
            // was there, here the white of a new surface.
            const std::uint32_t gap = mode == platform::BackgroundMode::Opaque ? kBack : kWhite;
            for (const auto& [x, y] : c.onLine) {
                EXPECT_EQ(surface.Pixel(x, y), kInk) << static_cast<int>(c.style);
            }
            for (const auto& [x, y] : c.between) {
                EXPECT_EQ(surface.Pixel(x, y), gap) << static_cast<int>(c.style);
            }
            // Row 8 carries a horizontal line, so this pixel would be inked if the right edge, 12,
            // were counted in.
            EXPECT_EQ(surface.Pixel(12, 8), kWhite) << "outside the rectangle";
        }
    }
}

TEST(RasterSurface, PatternTilesAlignWithTheSurfaceOrigin) {
    QImage tile(2, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            // Red gives the tile's column and green its row, so each pixel shows which part of the
            // tile it came from.
            tile.setPixel(x, y, qRgb(10 * x, 20 * y, 7));
        }
    }
    RasterSurface surface(8, 8);
    surface.FillPattern({1, 2, 6, 7}, tile);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 6 && y >= 2 && y < 7;
            // At (1,2) the tile pixel is column 1, row 2: red 10, green 40, blue 7. A tile laid
            // from the rectangle's corner would have its first pixel there, with red and green 0.
            const std::uint32_t expected =
                inside ? (10u * (x % 2)) | ((20u * (y % 3)) << 8) | (7u << 16) : kWhite;
            EXPECT_EQ(surface.Pixel(x, y), expected) << x << "," << y;
        }
    }
    surface.FillPattern({0, 0, 8, 8}, QImage());
    EXPECT_EQ(surface.Pixel(0, 0), kWhite) << "no pattern, no fill";
}

TEST(RasterSurface, FocusRectInvertsEveryOtherBorderPixel) {
    RasterSurface surface(8, 6);
    surface.Fill({0, 0, 8, 6}, kInk);
    surface.DrawFocusRect({1, 1, 6, 5});
    // Inverting is an exclusive or with white, 0x332211 to 0xCCDDEE, so a second pass over the
    // same pixels restores them without a saved copy.
    const std::uint32_t inverted = kInk ^ 0xFFFFFF;
    const Points dots = Changed(surface, kInk);
    // The border runs over columns 1 to 5 and rows 1 to 4, and a pixel is marked when x + y is
    // even. That carries the dots round the corners: (5,1) and (5,3) are marked, (5,4) is not.
    EXPECT_EQ(dots, (Points{{1, 1}, {3, 1}, {5, 1}, {2, 4}, {4, 4}, {1, 3}, {5, 3}}));
    EXPECT_EQ(surface.Pixel(1, 1), inverted);
    surface.DrawFocusRect({1, 1, 6, 5});
    EXPECT_TRUE(Changed(surface, kInk).empty()) << "a second mark removes the first";
}

TEST(RasterSurface, CopyFromClipsToBothSurfacesAndAllowsOverlap) {
    RasterSurface source(4, 4);
    source.Fill({0, 0, 4, 4}, kInk);
    RasterSurface target(6, 6);
    // The arguments are the source corner, the size and the target corner. Source columns 0 to 3
    // land on 5 to 8, of which only 5 exists in the target; source rows 2 and 3 land on 1 and 2.
    target.CopyFrom(source, -1, 2, 10, 10, 4, 1);
    EXPECT_EQ(Changed(target), Box(5, 1, 6, 3));

    RasterSurface self(6, 1);
    for (int x = 0; x < 6; ++x) {
        self.SetPixel(x, 0, static_cast<std::uint32_t>(x));
    }
    // Moves four pixels two to the right within one row. Copying from left to right would read
    // pixels already overwritten and give 0, 1, 0, 1, 0, 1.
    self.CopyFrom(self, 0, 0, 4, 1, 2, 0);
    const std::vector<std::uint32_t> expected = {0, 1, 0, 1, 2, 3};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(self.Pixel(x, 0), expected[static_cast<std::size_t>(x)]) << x;
    }
}

// One zero dimension is enough to make a surface null. The drawing calls have no pixels to change,
// so the test is that they return normally.
TEST(RasterSurface, NullSurfaceIgnoresDrawing) {
    RasterSurface surface(0, 5);
    EXPECT_TRUE(surface.IsNull());
    surface.Fill({0, 0, 5, 5}, kInk);
    surface.DrawLine(0, 0, 4, 4, kInk);
    surface.DrawText({0, 0, 5, 5}, QStringLiteral("x"));
    EXPECT_EQ(surface.Width(), 0);
}

}  // namespace

namespace {

// image drawn at scale 1, each pixel a scale x scale block.
QImage Upscaled(const QImage& image, int scale) {
    // The fast transformation repeats the nearest pixel, so no blended colours appear that the
    // comparison would take for differences.
    return image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Whether a block of image's device pixels holds more than one colour.
bool BlockIsMixed(const QImage& image, int x, int y, int scale) {
    for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
            if (image.pixel(x * scale + dx, y * scale + dy) != image.pixel(x * scale, y * scale)) {
                return true;
            }
        }
    }
    return false;
}

// The text rectangle, columns 4 to 55 and rows 6 to 21, is the area the scale test treats as the
// caption; a change here has to be made there too. The transparent mode keeps the text from
// painting a background over the line and the focus mark.
void DrawSample(RasterSurface& surface) {
    surface.Frame({0, 0, 60, 24}, kInk);
    surface.DrawLine(2, 2, 30, 9, kInk);
    surface.DrawFocusRect({3, 3, 57, 21});
    surface.SetBackgroundMode(platform::BackgroundMode::Transparent);
    surface.DrawWrappedText({4, 6, 56, 22}, QStringLiteral("&Convert"));
}

}  // namespace

// At any scale the shapes keep their pixels, each drawn as its block of
// device pixels; the text is drawn at the device resolution.
TEST(RasterSurface, AtAScaleShapesKeepTheirPixelsAndTextIsDrawnFiner) {
    RasterSurface single(60, 24, kWhite);
    DrawSample(single);
    for (const double scale : {1.25, 1.5, 2.0}) {
        RasterSurface scaled(60, 24, kWhite, scale);
        ASSERT_EQ(scaled.Width(), 60);
        // At 1.25 the 60 columns become 75 device pixels, while Width still answers 60.
        EXPECT_EQ(scaled.Image().width(), std::lround(60 * scale));
        EXPECT_EQ(scaled.Image().devicePixelRatio(), scale);
        DrawSample(scaled);
        // Pixel reads the block's first device pixel: the frame, line and
        // focus mark are where they are at scale 1.
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 60; ++x) {
                // Leaves out the caption, where finer glyphs may differ from those at scale 1.
                if (y < 6 || y >= 22 || x < 4 || x >= 56) {
                    ASSERT_EQ(scaled.Pixel(x, y), single.Pixel(x, y))
                        << scale << " " << x << "," << y;
                }
            }
        }
    }
    RasterSurface doubled(60, 24, kWhite, 2.0);
    DrawSample(doubled);
    const QImage image = doubled.Image();
    // The reference is the scale 1 drawing with each pixel repeated as a 2 x 2 block.
    const QImage blocks = Upscaled(single.Image(), 2);
    // Outside the caption the drawing is the pixel-doubled one, device pixel
    // for device pixel; inside it the glyph edges are not 2 x 2 blocks.
    int mixedBlocks = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool inCaption = y >= 6 && y < 22 && x >= 4 && x < 56;
            if (!inCaption) {
                // Compares all four device pixels of a block, where Pixel would see only the
                // first.
                for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                    ASSERT_EQ(image.pixel(2 * x + dx, 2 * y + dy),
                              blocks.pixel(2 * x + dx, 2 * y + dy))
                        << x << "," << y;
                }
            } else if (BlockIsMixed(image, x, y, 2)) {
                ++mixedBlocks;
            }
        }
    }
    // Glyphs that were merely doubled would leave each block in one colour and the count at 0, so
    // a count above 10 shows text drawn at the device resolution.
    EXPECT_GT(mixedBlocks, 10);
}

// The coordinates are logical on both sides although the target has 20 x 20 device pixels. The
// square at columns 2 to 4 moves one to the right, to 3 to 5: its first and last pixels are inked,
// and columns 2 and 6 stay white.
TEST(RasterSurface, CopiesBetweenScalesResizeTheBlock) {
    RasterSurface source(10, 10, kWhite);
    source.Fill({2, 2, 5, 5}, kInk);
    RasterSurface target(10, 10, kWhite, 2.0);
    target.CopyFrom(source, 0, 0, 10, 10, 1, 0);
    EXPECT_EQ(target.Pixel(3, 2), kInk);
    EXPECT_EQ(target.Pixel(5, 4), kInk);
    EXPECT_EQ(target.Pixel(6, 4), kWhite);
    EXPECT_EQ(target.Pixel(2, 2), kWhite);
}
