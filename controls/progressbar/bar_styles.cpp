// The repaint pipeline and the ten drawing styles of XP_ProgressBar.
#include <cmath>

#include "controls/progressbar/bar_colors.h"
#include "controls/progressbar/bar_painter.h"
#include "platform/checked_int.h"
#include "platform/color_value.h"
#include "platform/rounding.h"

using platform::CheckedAdd;
using platform::CheckedSub;
using platform::Rect;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kSilver = 0xC0C0C0;
constexpr std::uint32_t kFrameLight = 0xBEBEBE;
constexpr std::uint32_t kFrameHighlight = 0xEFEFEF;
constexpr std::uint32_t kFrameOuter = 0x686868;

// The XP bar starts right of its frame.
constexpr std::int32_t kBarLeft = 3;
constexpr std::int32_t kBlockWidth = 6;
constexpr std::int32_t kBlockGap = 2;
constexpr std::int32_t kSearchBlockWidth = 10;
constexpr std::int32_t kSearchBlockCount = 3;
// How far the searching blocks trail the fill's edge at 0 %.
constexpr double kSearchTrail = 45;

// One pixel given relative to the edges, so the table fits bars of different sizes: with w = 100
// and h = 20, {true, -1, true, -3} is pixel (99, 17).
struct CornerPixel {
    bool fromRight;   // x counts from W instead of 0
    std::int32_t dx;  // offset from 0, or from W when fromRight
    bool fromBottom;
    std::int32_t dy;
    std::uint32_t color;
};

// Rounds off the XP frame's corners; set in this order.
constexpr CornerPixel kCornerPixels[] = {
    {false, 0, false, 0, 0xFFFFFF}, {false, 0, false, 1, 0xA6ABAC}, {false, 0, false, 2, 0x7D7E7F},
    {false, 1, false, 0, 0xA7ABAC}, {false, 1, false, 1, 0x777777}, {false, 2, false, 0, 0x7D7E7F},
    {false, 2, false, 2, 0xBEBEBE}, {false, 0, true, -1, 0xFFFFFF}, {false, 1, true, -1, 0xA6ABAC},
    {false, 2, true, -1, 0x7D7E7F}, {false, 0, true, -3, 0x7D7E7F}, {false, 0, true, -2, 0xA7ABAC},
    {false, 1, true, -2, 0x777777}, {true, -1, false, 0, 0xFFFFFF}, {true, -1, false, 1, 0xBEBEBE},
    {true, -1, false, 2, 0x7D7E7F}, {true, -2, false, 2, 0xBEBEBE}, {true, -2, false, 1, 0x686868},
    {true, -1, true, -1, 0xFFFFFF}, {true, -1, true, -2, 0xBEBEBE}, {true, -1, true, -3, 0x7D7E7F},
    {true, -2, true, -2, 0x777777}, {true, -2, true, -1, 0xBEBEBE}, {true, -3, true, -1, 0x7D7E7F},
};

}  // namespace

BarStatus RenderProgressBar(platform::RasterSurface& surface, const BarLook& look,
                            BarGeometry& geometry) {
    return BarPainter(surface, look, geometry).Compose();
}

BarPainter::BarPainter(platform::RasterSurface& surface, const BarLook& look, BarGeometry& geometry)
    : surface_(surface), look_(look), geometry_(geometry), percent_(std::min(look.percent, 100)) {}

// Stores the client rectangle first because every style reads its width and height from geometry_.
// When a style fails, what it has drawn so far stays on the surface and the caption is skipped.
BarStatus BarPainter::Compose() {
    geometry_.clientRect = look_.clientRect;
    FillSolid(geometry_.clientRect, look_.scrolling == ScrollingDark ? kBlack : kWhite);
    BarStatus status = BarStatus::Ok;
    switch (look_.scrolling) {
        case ScrollingFlat:
            status = DrawFlatStyle();
            break;
        case ScrollingEtched:
            status = DrawEtchedStyle();
            break;
        case ScrollingShaded:
            status = DrawShadedStyle();
            break;
        case ScrollingDark:
            status = DrawDarkStyle();
            break;
        case ScrollingHatch:
            status = DrawHatchStyle();
            break;
        case ScrollingPicture:
            status = DrawPictureStyle();
            break;
        case ScrollingMetallic:
            status = DrawMetallicStyle();
            break;
        // Layout comes first since the fill reads barRect. The gaps are white strips over the full
        // height, so the frame follows them; drawn earlier, it would be cut at each gap.
        default:
            status = LayoutBlocks();
            if (status == BarStatus::Ok) {
                status = DrawXPFill();
            }
            if (status == BarStatus::Ok && look_.scrolling == ScrollingBlocks) {
                CutBlockGaps();
            }
            if (status == BarStatus::Ok) {
                DrawXPFrame();
            }
            break;
    }
    if (status != BarStatus::Ok) {
        return status;
    }
    return DrawBarCaption();
}

// --- shared steps --------------------------------------------------------------

void BarPainter::FillSolid(const Rect& rect, std::uint32_t c) {
    surface_.Fill(rect, xp_progressbar::ResolveSysColor(c));
}

void BarPainter::FrameSolid(const Rect& rect, std::uint32_t c) {
    surface_.Frame(rect, c);
}

void BarPainter::Line(std::int32_t x, std::int32_t y, std::int32_t x2, std::int32_t y2,
                      std::uint32_t c) {
    xp_progressbar::DrawBarLine(surface_, x, y, x2, y2, c);
}

// DrawGradientLines splits its colours into channels, so system colour references must be resolved
// before they reach it.
void BarPainter::Gradient(std::uint32_t endColor, std::uint32_t startColor, std::int32_t x,
                          std::int32_t y, std::int32_t x2, std::int32_t y2, bool vertical) {
    xp_progressbar::DrawGradientLines(surface_, xp_progressbar::ResolveSysColor(endColor),
                                      xp_progressbar::ResolveSysColor(startColor), x, y, x2, y2,
                                      vertical);
}

std::uint32_t BarPainter::L(std::int32_t amount) const {
    return platform::LightenTowardWhite(look_.color, amount);
}

std::uint32_t BarPainter::D(std::int32_t weight) const {
    return xp_progressbar::BlendColors(look_.color, kBlack, weight);
}

// The gradient wants the offset of the last column and an exclusive bottom. For a = 4, b = 8, t =
// 0, u = 19 that is 4 and 20: five columns over rows 0 to 19. With b below a the count is negative
// and nothing is drawn, still with Ok.
BarStatus BarPainter::VerticalLineGradient(std::uint32_t c1, std::uint32_t c2, std::int32_t a,
                                           std::int32_t b, std::int32_t t, std::int32_t u) {
    const auto count = CheckedSub(b, a);
    const auto bottom = CheckedAdd(u, 1);
    if (!count || !bottom) {
        return BarStatus::Overflow;
    }
    Gradient(c1, c2, a, t, *count, *bottom, true);
    return BarStatus::Ok;
}

// Here the columns become an exclusive end and the rows an offset: a = 4, b = 95, t = 3, u = 9
// gives 96 and 6, which is seven rows over columns 4 to 95.
BarStatus BarPainter::HorizontalLineGradient(std::uint32_t c1, std::uint32_t c2, std::int32_t a,
                                             std::int32_t b, std::int32_t t, std::int32_t u) {
    const auto right = CheckedAdd(b, 1);
    const auto count = CheckedSub(u, t);
    if (!right || !count) {
        return BarStatus::Overflow;
    }
    Gradient(c1, c2, a, t, *right, *count, false);
    return BarStatus::Ok;
}

// --- XP-style bar: styles 0, 1, 2 and every value outside 0 to 9 ----------------

BarStatus BarPainter::LayoutBlocks() {
    const std::int32_t w = geometry_.clientRect.right;
    const std::int32_t h = geometry_.clientRect.bottom;
    geometry_.blockWidth = look_.scrolling == ScrollingBlocks ? kBlockWidth : 0;
    geometry_.blockGap = kBlockGap;
    // 8 for blocks and 2 otherwise; it is never 0, so the remainders below are defined.
    const std::int32_t step = geometry_.blockWidth + geometry_.blockGap;
    geometry_.barRect = {kBarLeft, 0, w, h};
    // 98, not 100: the fill reaches the right end a little before 100 %.
    geometry_.fillFraction = std::max(percent_ / 98.0, 0.0);
    if (look_.orientation == OrientationHorizontal) {
        const auto x = platform::RoundToInt32(geometry_.fillFraction * (w - kBarLeft) + kBarLeft);
        if (!x) {
            return BarStatus::Overflow;
        }
        // Drops what lies beyond the last whole step. With w = 103 and blocks at 50 percent, x is
        // 54, the remainder of 51 by 8 is 3, and the edge falls back to 51, six steps from 3.
        const std::int32_t whole = *x - (*x - kBarLeft) % step;
        geometry_.barRect.right = std::max(whole, kBarLeft);
    } else {
        // A vertical bar grows upwards, so from here on the fraction is the empty part above the
        // fill.
        geometry_.fillFraction = 1 - geometry_.fillFraction;
        const auto y = platform::RoundToInt32(h * geometry_.fillFraction);
        if (!y) {
            return BarStatus::Overflow;
        }
        // Above h the remainder is zero or negative, which moves the edge down to whole steps from
        // the bottom: h = 100 with blocks at 50 percent gives y = 49, a remainder of -3 and a top
        // of 52.
        const std::int32_t whole = *y - (*y - h) % step;
        geometry_.barRect.top = std::min(whole, h);
    }
    return BarStatus::Ok;
}

BarStatus BarPainter::DrawXPFill() {
    const std::int32_t w = geometry_.clientRect.right;
    const std::int32_t h = geometry_.clientRect.bottom;
    if (look_.orientation != OrientationHorizontal) {
        if (look_.scrolling == ScrollingSearching) {
            return DrawSearchingBlocks();
        }
        const std::int32_t top = geometry_.barRect.top;
        // Light edge, solid middle, light edge: for w = 30 the gradients take columns 4 to 8 and
        // 22 to 26, and the fill takes 9 to 21.
        VerticalLineGradient(L(150), look_.color, 4, 8, top, h - 1);
        FillSolid({9, top, w - 8, h}, look_.color);
        return VerticalLineGradient(look_.color, L(150), w - 8, w - 4, top, h - 1);
    }
    // So that a bar at 0 % still shows its first block.
    if (geometry_.barRect.right <= 14) {
        // Written back to geometry_, so CutBlockGaps also sees 12 and cuts its gap at columns 10
        // and 11, leaving a first block of columns 4 to 9.
        geometry_.barRect.right = 12;
    }
    const std::int32_t right = geometry_.barRect.right;
    // Only the fill is pulled back near the right end; barRect keeps its edge for the gaps. With w
    // = 110 an edge of 107 gives r = 103.
    const std::int32_t r = right + 4 > w ? right - 4 : right;
    if (look_.scrolling == ScrollingSearching) {
        return DrawSearchingBlocks();
    }
    // The three bands overlap, so their order counts. For h = 20 the gradients cover rows 3 to 9
    // and 10 to 16 and the fill rows 8 to 11: the fill replaces the end of the first gradient, and
    // the second replaces the end of the fill.
    HorizontalLineGradient(L(150), look_.color, 4, r - 1, 3, 9);
    FillSolid({4, 8, r, h - 8}, look_.color);
    return HorizontalLineGradient(look_.color, L(150), 4, r - 1, h - 10, h - 4);
}

// Draws three blocks, each less lightened than the one before: the first runs from L(220) to
// L(200), the last from L(140) to L(120). Horizontal blocks trail the fill's edge by less as
// percent_ nears 100; vertical ones start at barRect.top without a trail.
BarStatus BarPainter::DrawSearchingBlocks() {
    const std::int32_t w = geometry_.clientRect.right;
    const std::int32_t h = geometry_.clientRect.bottom;
    const std::int32_t pitch = geometry_.blockGap + kSearchBlockWidth;
    const auto missing = CheckedSub(100, percent_);
    if (!missing) {
        return BarStatus::Overflow;
    }
    for (std::int32_t i = 0; i < kSearchBlockCount; ++i) {
        std::uint32_t lighter = L(220 - 40 * i);
        std::uint32_t darker = L(200 - 40 * i);
        if (look_.orientation == OrientationHorizontal) {
            // At 60 percent with w = 103 the edge is 63 and the trail 18, so the blocks start at
            // 45, 57 and 69.
            const auto left = platform::RoundToInt32(geometry_.barRect.right + pitch * i -
                                                     *missing / 100.0 * kSearchTrail);
            if (!left) {
                return BarStatus::Overflow;
            }
            // The gradient draws one line more than its count, hence the - 1 for a block ten
            // columns wide.
            Gradient(lighter, darker, *left, 3, kSearchBlockWidth - 1, h - 2, true);
        } else {
            const std::int32_t top = geometry_.barRect.top + pitch * i;
            Gradient(lighter, darker, w - 2, top, 2, kSearchBlockWidth - 1, false);
        }
    }
    return BarStatus::Ok;
}

// With a step of 8 the horizontal gaps are columns 10 and 11, 18 and 19 and so on up to the fill's
// edge, with six columns left between them. gapRect keeps the last strip.
void BarPainter::CutBlockGaps() {
    const std::int32_t w = geometry_.clientRect.right;
    const std::int32_t h = geometry_.clientRect.bottom;
    const std::int32_t step = geometry_.blockWidth + geometry_.blockGap;
    if (look_.orientation == OrientationHorizontal) {
        for (std::int32_t x = kBarLeft + geometry_.blockWidth; x <= geometry_.barRect.right;
             x += step) {
            geometry_.gapRect = {x + 1, 0, x + 1 + geometry_.blockGap, h};
            FillSolid(geometry_.gapRect, kWhite);
        }
    } else {
        // Counts up from the bottom, beginning with a gap: h = 100 and a top of 52 give gaps
        // starting at rows 98, 90 and so on to 58, and the topmost block stays whole in rows 52 to
        // 57.
        for (std::int32_t y = h; y >= geometry_.barRect.top + geometry_.blockWidth; y -= step) {
            geometry_.gapRect = {kBarLeft, y - 2, w, y - 2 + geometry_.blockGap};
            FillSolid(geometry_.gapRect, kWhite);
        }
    }
}

// Draws the inner lines, then the outer frame, then the corner pixels. The corners overwrite the
// ends of the frame, so they must stay last. Line excludes its end point, so the top line covers
// columns 2 to w - 3.
void BarPainter::DrawXPFrame() {
    const std::int32_t w = geometry_.clientRect.right;
    const std::int32_t h = geometry_.clientRect.bottom;
    Line(2, 1, w - 2, 1, kFrameLight);
    Line(2, h - 2, w - 2, h - 2, kFrameHighlight);
    Line(1, 2, 1, h - 2, kFrameLight);
    Line(2, 2, 2, h - 2, kFrameHighlight);
    Line(2, 2, w - 2, 2, kFrameHighlight);
    Line(w - 2, 2, w - 2, h - 2, kFrameHighlight);
    FrameSolid(geometry_.clientRect, kFrameOuter);
    for (const CornerPixel& corner : kCornerPixels) {
        surface_.SetPixel(corner.fromRight ? w + corner.dx : corner.dx,
                          corner.fromBottom ? h + corner.dy : corner.dy, corner.color);
    }
}

// --- styles 3 to 9, always horizontal -----------------------------------------

BarStatus BarPainter::DrawFlatStyle() {
    const std::int32_t w = geometry_.clientRect.right;
    const std::int32_t h = geometry_.clientRect.bottom;
    FrameSolid(geometry_.clientRect, L(100));
    const auto right = platform::RoundToInt32(percent_ / 100.0 * w);
    if (!right) {
        return BarStatus::Overflow;
    }
    // The right side is exclusive: w = 200 at 25 percent gives 50, so columns 1 to 49 are filled.
    geometry_.barRect = {1, 1, *right, h - 1};
    FillSolid(geometry_.barRect, L(180));
    return BarStatus::Ok;
}

// The gradient is stretched over the filled part, so L(200) sits at the bar's edge whenever n is
// above 0. With w = 204 at 50 percent, n is 100 and columns 2 to 102 are drawn; at 0 percent a
// single column in L(140) remains.
BarStatus BarPainter::DrawEtchedStyle() {
    const std::int32_t w = geometry_.clientRect.right;
    const std::int32_t h = geometry_.clientRect.bottom;
    surface_.DrawEdge(geometry_.clientRect, platform::Edge::Etched);
    const auto n = platform::RoundToInt32(percent_ / 100.0 * (w - 4));
    const auto last = n ? CheckedAdd(2, *n) : std::nullopt;
    if (!last) {
        return BarStatus::Overflow;
    }
    return VerticalLineGradient(L(140), L(200), 2, *last, 2, h - 4);
}

// Layers a gradient track, the fill over it and a one-pixel edge at column f. With w = 202 at 50
// percent f is 100: the fill takes columns 3 to 99 and the edge column 100.
BarStatus BarPainter::DrawShadedStyle() {
    const std::int32_t w = geometry_.clientRect.right;
    const std::int32_t h = geometry_.clientRect.bottom;
    FrameSolid(geometry_.clientRect, L(10));
    // 101, not 100, as the bar has always been drawn.
    const auto f = platform::RoundToInt32(percent_ / 101.0 * w);
    if (!f) {
        return BarStatus::Overflow;
    }
    geometry_.barRect.right = *f;
    HorizontalLineGradient(look_.color, L(100), 2, w - 3, 2, h - 3);
    const auto lastColumn = CheckedSub(*f, 1);
    if (!lastColumn) {
        return BarStatus::Overflow;
    }
    HorizontalLineGradient(L(250), look_.color, 3, *lastColumn, 3, h - 3);
    Line(*f, 2, *f, h - 2, L(25));
    return BarStatus::Ok;
}

BarStatus BarPainter::DrawDarkStyle() {
    const std::int32_t w = geometry_.clientRect.right;
    const std::int32_t h = geometry_.clientRect.bottom;
    FrameSolid(geometry_.clientRect, D(200));
    const std::uint32_t glow = platform::LightenTowardWhite(D(100), 10);
    // Scaling by w - 5 keeps the fill inside the frame: w = 105 at 100 percent ends at column 102,
    // and the frame is at 104.
    const auto n = platform::RoundToInt32(percent_ / 100.0 * (w - 5));
    const auto last = n ? CheckedAdd(2, *n) : std::nullopt;
    if (!last) {
        return BarStatus::Overflow;
    }
    return VerticalLineGradient(kBlack, glow, 2, *last, 2, h - 3);
}

BarStatus BarPainter::DrawHatchStyle() {
    const std::int32_t w = geometry_.clientRect.right;
    const std::int32_t h = geometry_.clientRect.bottom;
    surface_.DrawEdge(geometry_.clientRect, platform::Edge::Bump);
    const auto f = platform::RoundToInt32(percent_ / 101.0 * w);
    if (!f) {
        return BarStatus::Overflow;
    }
    geometry_.barRect = {2, 2, *f, h - 2};
    // A value such as 40000 that does not fit 16 bits ends the repaint with Overflow after the
    // edge is drawn, so the caption is missing too. A value that fits but is no hatch style counts
    // as success.
    if (look_.brushStyle < INT16_MIN || look_.brushStyle > INT16_MAX) {
        return BarStatus::Overflow;
    }
    // Both background settings have to precede FillHatch, as they determine how the space between
    // the hatch lines is painted.
    surface_.SetBackgroundMode(platform::BackgroundMode::Opaque);
    surface_.SetBackgroundColor(L(140));
    // An unknown hatch style makes no brush, so nothing is filled.
    if (look_.brushStyle >= static_cast<int>(platform::HatchStyle::Horizontal) &&
        look_.brushStyle <= static_cast<int>(platform::HatchStyle::DiagonalCross)) {
        surface_.FillHatch(geometry_.barRect, static_cast<platform::HatchStyle>(look_.brushStyle),
                           xp_progressbar::ResolveSysColor(look_.color));
    }
    return BarStatus::Ok;
}

BarStatus BarPainter::DrawPictureStyle() {
    const std::int32_t w = geometry_.clientRect.right;
    const std::int32_t h = geometry_.clientRect.bottom;
    surface_.DrawEdge(geometry_.clientRect, platform::Edge::SunkenOuter);
    // Returning Ok without a picture lets Compose go on to the caption.
    if (look_.image.isNull()) {
        return BarStatus::Ok;
    }
    const auto f = platform::RoundToInt32(percent_ / 101.0 * w);
    const auto right = f ? CheckedAdd(2, *f) : std::nullopt;
    if (!right) {
        return BarStatus::Overflow;
    }
    geometry_.barRect.right = *f;
    // The pattern starts at column 2 and is f wide: w = 202 at 50 percent fills columns 2 to 101.
    surface_.FillPattern({2, 2, *right, 2 + (h - 4)}, look_.image);
    return BarStatus::Ok;
}

// Paints the track in two halves, the bar over it in two halves, and the frame on top. With h = 21
// half is 9: the upper gradient covers rows 2 to 11 and the lower one rows 9 to 18, so the lower
// replaces the last three rows of the upper.
BarStatus BarPainter::DrawMetallicStyle() {
    const std::int32_t w = geometry_.clientRect.right;
    const std::int32_t h = geometry_.clientRect.bottom;
    const auto f = platform::RoundToInt32(percent_ / 100.0 * (w - 4));
    const auto half = platform::RoundToInt32((h - 3) / 2.0);
    if (!f || !half) {
        return BarStatus::Overflow;
    }
    geometry_.barRect.right = *f;
    const std::int32_t upperEnd = 2 + *half;
    const std::int32_t lowerEnd = 2 * *half;
    HorizontalLineGradient(kWhite, kSilver, 2, w - 4, 2, upperEnd);
    HorizontalLineGradient(xp_progressbar::BlendColors(kSilver, kBlack, 255), kSilver, 2, w - 4,
                           *half, lowerEnd);
    const auto lastColumn = CheckedSub(*f, 1);
    if (!lastColumn) {
        return BarStatus::Overflow;
    }
    HorizontalLineGradient(L(150), D(180), 2, *lastColumn, 2, upperEnd);
    HorizontalLineGradient(D(190), look_.color, 2, *lastColumn, *half, lowerEnd);
    DrawXPFrame();
    return BarStatus::Ok;
}
