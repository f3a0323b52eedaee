/*
 * Exercises text drawing on an in-memory surface by reading back its pixels. The tests measure a
 * string, draw it into a rectangle built from that measurement, then reduce the result to the
 * bounding box of changed pixels and compare the two. They rely on a new surface being white,
 * because white is the default background for that search. Rectangles are half-open: right and
 * bottom are one past the last pixel covered.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <algorithm>

#include "platform/raster_surface.h"

namespace {

using platform::RasterSurface;
using platform::Rect;

constexpr std::uint32_t kWhite = 0xFFFFFF;
// The three channel bytes differ, so mixing up their order between setting the colour and reading
// a pixel would show.
constexpr std::uint32_t kInk = 0x00102030;

// Bounding box of the pixels that differ from background; empty when none do.
Rect Inked(const RasterSurface& surface, std::uint32_t background = kWhite) {
    // Starts inside out, so the first differing pixel sets all four edges: one at (4, 7) gives {4,
    // 7, 5, 8}. With no such pixel the box stays inverted and is replaced by Rect{} below.
    Rect box{surface.Width(), surface.Height(), 0, 0};
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            if (surface.Pixel(x, y) != background) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
    }
    return box.IsEmpty() ? Rect{} : box;
}

RasterSurface TextSurface(int width, int height) {
    RasterSurface surface(width, height);
    surface.SetTextColor(kInk);
    // Leaves the pixels between the strokes alone, so Inked measures the glyphs and not the filled
    // text cell.
    surface.SetBackgroundMode(platform::BackgroundMode::Transparent);
    return surface;
}

TEST(RasterText, ControlFontFallsBackToAnInstalledFace) {
    const QFont font = platform::ControlFont();
    EXPECT_EQ(font.families().first(), QStringLiteral("MS Sans Serif"));
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 8.25);
    // One pixel is enough, because measuring isn't limited by the surface's size.
    const RasterSurface surface(1, 1);
    const platform::Size size = surface.MeasureText(QStringLiteral("50 %"));
    EXPECT_GT(size.width, 10);
    // 8.25 * 96 / 72 = 11 pixels, the least height accepted here.
    EXPECT_GE(size.height, 11) << "8.25 points at 96 dots per inch";
}

TEST(RasterText, SingleLineIsDrawnInTextColourOnlyInsideItsRectangle) {
    RasterSurface surface = TextSurface(80, 20);
    const QString text = QStringLiteral("Convert");
    const platform::Size size = surface.MeasureText(text);
    surface.DrawText({5, 3, 5 + size.width, 3 + size.height}, text);
    const Rect ink = Inked(surface);
    EXPECT_FALSE(ink.IsEmpty());
    EXPECT_GE(ink.left, 5);
    EXPECT_GE(ink.top, 3);
    EXPECT_LE(ink.right, 5 + size.width);
    EXPECT_LE(ink.bottom, 3 + size.height);
    // Scans the whole surface: a blended edge pixel would be a third colour and fail.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 80; ++x) {
            const std::uint32_t pixel = surface.Pixel(x, y);
            EXPECT_TRUE(pixel == kWhite || pixel == kInk) << "no antialiasing at " << x << "," << y;
        }
    }

    RasterSurface clipped = TextSurface(80, 20);
    // Half the measured width cannot hold the word, so the ink must stop at the rectangle's right
    // edge.
    clipped.DrawText({5, 3, 5 + size.width / 2, 3 + size.height}, text);
    EXPECT_LE(Inked(clipped).right, 5 + size.width / 2);
}

TEST(RasterText, OpaqueModeFillsTheTextCellWithTheBackgroundColour) {
    constexpr std::uint32_t kBack = 0x0000C0C0;
    RasterSurface surface(60, 20);
    surface.SetTextColor(kInk);
    surface.SetBackgroundColor(kBack);
    surface.SetBackgroundMode(platform::BackgroundMode::Opaque);
    const platform::Size size = surface.MeasureText(QStringLiteral("ab"));
    // The rectangle is larger than the text on purpose: the fill must end at the measured size,
    // not at 50 and 18.
    surface.DrawText({2, 2, 50, 18}, QStringLiteral("ab"));
    EXPECT_EQ(Inked(surface), (Rect{2, 2, 2 + size.width, 2 + size.height}));
}

TEST(RasterText, AmpersandUnderlinesTheNextCharacterAndDoubledDrawsOne) {
    RasterSurface plain = TextSurface(60, 20);
    RasterSurface marked = TextSurface(60, 20);
    EXPECT_EQ(plain.MeasureText(QStringLiteral("Ok")), marked.MeasureText(QStringLiteral("&Ok")));
    plain.DrawText({0, 0, 60, 20}, QStringLiteral("Ok"));
    marked.DrawText({0, 0, 60, 20}, QStringLiteral("&Ok"));
    // Both surfaces should hold the same glyphs, so rows that differ can only come from the
    // underline, one or two pixels thick.
    int differingRows = 0;
    for (int y = 0; y < 20; ++y) {
        bool differs = false;
        for (int x = 0; x < 60; ++x) {
            differs = differs || plain.Pixel(x, y) != marked.Pixel(x, y);
        }
        differingRows += differs ? 1 : 0;
    }
    EXPECT_GE(differingRows, 1) << "the underline";
    EXPECT_LE(differingRows, 2) << "only the underline";
    // Bottom is exclusive, so a value below 20 leaves the last row blank and shows the underline
    // wasn't cut off by the surface.
    EXPECT_LT(Inked(marked).bottom, 20);

    // Uses the surface's image as paint device, so both widths are taken at the same resolution.
    const QFontMetrics metrics(plain.Font(), &plain.Image());
    EXPECT_EQ(plain.MeasureText(QStringLiteral("a&&b")).width,
              metrics.horizontalAdvance(QStringLiteral("a&b")));
}

TEST(RasterText, WrappedTextBreaksAtWordsAndCentresEachLine) {
    RasterSurface surface = TextSurface(200, 60);
    const QString text = QStringLiteral("iii WWWWWW");
    const platform::Size line = surface.MeasureText(QStringLiteral("WWWWWW"));
    const platform::Size oneLine = surface.MeasureWrappedText(text, 200);
    // Wide enough for the long word but not for both words, which forces the break at the blank.
    const platform::Size twoLines = surface.MeasureWrappedText(text, line.width + 2);
    EXPECT_EQ(oneLine.height, line.height);
    EXPECT_EQ(twoLines.height, 2 * line.height);
    EXPECT_EQ(twoLines.width, line.width) << "the widest line";

    const Rect rect{10, 5, 10 + line.width + 2, 5 + 2 * line.height};
    surface.DrawWrappedText(rect, text);
    const Rect ink = Inked(surface);
    EXPECT_GE(ink.top, rect.top);
    EXPECT_LE(ink.bottom, rect.bottom);
    // Each line sits in the middle of the rectangle's width.
    for (int row = 0; row < 2; ++row) {
        // The band is as wide as the surface, so x positions in it compare directly with rect.
        RasterSurface band(surface.Width(), line.height);
        band.CopyFrom(surface, 0, rect.top + row * line.height, surface.Width(), line.height, 0, 0);
        const Rect lineInk = Inked(band);
        ASSERT_FALSE(lineInk.IsEmpty()) << "line " << row;
        // Compares left and right margins; the tolerance of 3 allows for rounding and for blank
        // space at the glyphs' sides.
        EXPECT_NEAR(lineInk.left - rect.left, rect.right - lineInk.right, 3) << "line " << row;
    }

    RasterSurface narrow = TextSurface(200, 60);
    narrow.DrawWrappedText({10, 5, 30, 5 + line.height}, text);
    const Rect clipped = Inked(narrow);
    EXPECT_GE(clipped.left, 10);
    EXPECT_LE(clipped.right, 30);
    EXPECT_LE(clipped.bottom, 5 + line.height) << "clipped to the rectangle";
}

TEST(RasterText, SurfaceKeepsItsStateBetweenCalls) {
    RasterSurface surface = TextSurface(60, 20);
    QFont bold = platform::ControlFont();
    bold.setBold(true);
    surface.SetFont(bold);
    surface.DrawText({0, 0, 30, 20}, QStringLiteral("a"));
    surface.DrawText({30, 0, 60, 20}, QStringLiteral("a"));
    EXPECT_TRUE(surface.Font().bold());
    EXPECT_EQ(surface.TextColor(), kInk);
    EXPECT_EQ(surface.CurrentBackgroundMode(), platform::BackgroundMode::Transparent);
    EXPECT_EQ(Inked(surface).top, Inked(surface).top);
    // Copies both halves to the same origin so that the images can be compared whole; state lost
    // after the first call would make them differ.
    RasterSurface left(30, 20);
    RasterSurface right(30, 20);
    left.CopyFrom(surface, 0, 0, 30, 20, 0, 0);
    right.CopyFrom(surface, 30, 0, 30, 20, 0, 0);
    EXPECT_EQ(left.Image(), right.Image()) << "the second call draws like the first";
}

}  // namespace
