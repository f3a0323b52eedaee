/*
 * Draws shapes, edges, patterns and pictures into a 32-bit image whose callers use logical
 * coordinates, while the image itself has scaled device pixels. Most shapes are cut into
 * rectangles that go through Fill, which clips them and resolves the colour; FillDevice then
 * converts the corners with Device and writes the rows. Single pixels go through PutPixel, which
 * does not clip, so its callers check the bounds first. Rectangles are half-open: right and bottom
 * lie just outside. DrawImage leaves clipping and scaling to QPainter, and CopyFrom moves whole
 * rows of device pixels.
 */
#include "platform/raster_surface.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/color_value.h"
#include "platform/system_colors.h"

namespace platform {
namespace {

constexpr int kHatchCell = 8;

QRgb ResolvedQRgb(std::uint32_t color) {
    return ToQRgb(ResolveSystemColor(color));
}

// The % operator keeps the sign of value: -3 % 8 is -3, which becomes 5 here. A pattern thus runs
// on evenly across zero. divisor must be positive.
int PositiveModulo(int value, int divisor) {
    const int rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

// Decides from the coordinates alone, so neighbouring areas hatched separately join without a
// seam. The upward diagonal uses remainder 7 so that it runs through the cell's corners (0, 7) and
// (7, 0), as the downward one runs through (0, 0) and (7, 7).
bool IsHatchPixel(HatchStyle style, int x, int y) {
    const bool horizontal = PositiveModulo(y, kHatchCell) == 0;
    const bool vertical = PositiveModulo(x, kHatchCell) == 0;
    const bool down = PositiveModulo(x - y, kHatchCell) == 0;
    const bool up = PositiveModulo(x + y, kHatchCell) == kHatchCell - 1;
    switch (style) {
        case HatchStyle::Horizontal:
            return horizontal;
        case HatchStyle::Vertical:
            return vertical;
        case HatchStyle::DiagonalDown:
            return down;
        case HatchStyle::DiagonalUp:
            return up;
        case HatchStyle::Cross:
            return horizontal || vertical;
        case HatchStyle::DiagonalCross:
            return down || up;
    }
    return false;
}

// The ellipse with centre (cx, cy) and radii (rx, ry) covers, on row y, the pixels
// first..last whose centres lie inside it. False when it covers none.
bool EllipseSpan(double cx, double cy, double rx, double ry, int y, int& first, int& last) {
    // Also keeps the division below from a zero radius, and rejects the negative inner radii that
    // a wide pen gives in FrameEllipse.
    if (rx <= 0 || ry <= 0) {
        return false;
    }
    // The row is measured at its pixel centres, hence the 0.5. For centre (2, 2) and radii 2, row
    // 0 gives dy = -0.75 and half = 1.32, so first = ceil(0.18) = 1 and last = floor(2.82) = 2;
    // row 1 gives 0..3.
    const double dy = (y + 0.5 - cy) / ry;
    if (dy * dy > 1.0) {
        return false;
    }
    const double half = rx * std::sqrt(1.0 - dy * dy);
    first = static_cast<int>(std::ceil(cx - half - 0.5));
    last = static_cast<int>(std::floor(cx + half - 0.5));
    // Near the top and bottom the chord can be so short that it passes between two pixel centres;
    // then first is greater than last.
    return first <= last;
}

// Half-open range of coordinates, clamped to [-1, extent].
struct Span {
    std::int32_t first;
    std::int32_t last;
};

// The coordinates a straight line from start toward end covers, end excluded.
Span LineRun(std::int32_t start, std::int32_t end, std::int32_t extent) {
    // Takes 64 bits, because adding 1 to the largest 32-bit coordinate would overflow before the
    // clamp.
    const auto clamp = [extent](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -1, extent));
    };
    if (start <= end) {
        return {clamp(start), clamp(end)};
    }
    // A backward line covers its start but not its end, so both bounds move up by one: from 5
    // toward 2 gives the range 3 to 6, which is the pixels 3, 4 and 5.
    return {clamp(static_cast<std::int64_t>(end) + 1), clamp(static_cast<std::int64_t>(start) + 1)};
}

struct Ellipse {
    double cx, cy, rx, ry;
};

// The sums are made in double, so that large coordinates do not overflow and an odd size keeps its
// half-pixel centre: a box from 0 to 5 has its centre at 2.5.
Ellipse InscribedIn(const Rect& box) {
    return {(box.left + static_cast<double>(box.right)) / 2,
            (box.top + static_cast<double>(box.bottom)) / 2, box.Width() / 2.0, box.Height() / 2.0};
}

// Holds system colour indexes, not colours; DrawEdge looks them up each time it draws.
struct EdgeRing {
    int topLeftColor;
    int bottomRightColor;
};

constexpr EdgeRing kRaisedOuter{Color3DLight, Color3DDarkShadow};
constexpr EdgeRing kSunkenOuter{ColorButtonShadow, ColorButtonHighlight};
constexpr EdgeRing kRaisedInner{ColorButtonHighlight, ColorButtonShadow};
constexpr EdgeRing kSunkenInner{Color3DDarkShadow, Color3DLight};

}  // namespace

RasterSurface::RasterSurface(std::int32_t width, std::int32_t height, std::uint32_t fill,
                             double scale) {
    // Leaves the image null. Written as !(scale > 0) so that a NaN scale is refused too.
    if (width <= 0 || height <= 0 || !(scale > 0)) {
        return;
    }
    width_ = width;
    height_ = height;
    scale_ = scale;
    image_ = QImage(Device(width), Device(height), QImage::Format_RGB32);
    image_.setDotsPerMeterX(kSurfaceDotsPerMeter);
    image_.setDotsPerMeterY(kSurfaceDotsPerMeter);
    // Makes QPainter take logical coordinates on this image, as the other drawing methods do.
    image_.setDevicePixelRatio(scale);
    image_.fill(ResolvedQRgb(fill));
}

RasterSurface::RasterSurface(const QImage& image)
    : image_(image.convertToFormat(QImage::Format_RGB32)),
      width_(image_.width()),
      height_(image_.height()) {
    image_.setDotsPerMeterX(kSurfaceDotsPerMeter);
    image_.setDotsPerMeterY(kSurfaceDotsPerMeter);
    image_.setDevicePixelRatio(1.0);
}

bool RasterSurface::IsNull() const {
    return image_.isNull();
}
Rect RasterSurface::Bounds() const {
    return {0, 0, Width(), Height()};
}

// Converts an edge, not a size. At scale 1.5 the edges 0, 1, 2, 3 become 0, 2, 3, 5, so logical
// pixels are two, one and two device pixels wide, yet neighbours share an edge and leave neither
// gap nor overlap. A width must therefore be the difference of two converted edges.
int RasterSurface::Device(std::int32_t v) const {
    return scale_ == 1.0 ? v : static_cast<int>(std::lround(v * scale_));
}

// Takes logical coordinates and writes straight into the rows without a bounds check; callers must
// have clipped them to the surface.
void RasterSurface::FillDevice(int left, int top, int right, int bottom, QRgb rgb) {
    const int deviceLeft = Device(left);
    const int deviceRight = Device(right);
    for (int y = Device(top); y < Device(bottom); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::fill(line + deviceLeft, line + deviceRight, rgb);
    }
}

void RasterSurface::PutPixel(int x, int y, QRgb rgb) {
    if (scale_ == 1.0) {
        image_.setPixel(x, y, rgb);
    } else {
        // One logical pixel is a block of device pixels, whose size depends on its position.
        FillDevice(x, y, x + 1, y + 1, rgb);
    }
}

std::uint32_t RasterSurface::Pixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return 0;
    }
    // Reads the top left device pixel of the block as the value of the whole logical pixel.
    return FromQRgb(image_.pixel(Device(x), Device(y)));
}

void RasterSurface::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t color) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return;
    }
    PutPixel(x, y, ResolvedQRgb(color));
}

void RasterSurface::Fill(const Rect& rect, std::uint32_t color) {
    const int left = std::max(rect.left, 0);
    const int right = std::min(rect.right, Width());
    const int top = std::max(rect.top, 0);
    const int bottom = std::min(rect.bottom, Height());
    // A rectangle that is empty, inverted or wholly outside ends here, so callers may pass such
    // ones.
    if (left >= right || top >= bottom) {
        return;
    }
    FillDevice(left, top, right, bottom, ResolvedQRgb(color));
}

void RasterSurface::Frame(const Rect& rect, std::uint32_t color) {
    if (rect.IsEmpty()) {
        return;
    }
    // The four sides overlap at the corners, which does no harm with a plain colour. A rectangle
    // one pixel wide or high is simply filled.
    Fill({rect.left, rect.top, rect.right, rect.top + 1}, color);
    Fill({rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    Fill({rect.left, rect.top, rect.left + 1, rect.bottom}, color);
    Fill({rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

// The end point is left out in all three branches, so joined segments paint their shared point
// once, and a line of no length paints nothing.
void RasterSurface::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                             std::uint32_t color) {
    // Straight runs are filled directly, so that far-off end points cost nothing.
    if (y1 == y2) {
        const Span run = LineRun(x1, x2, Width());
        // Below the surface the height becomes 0 and Fill drops the rectangle; adding 1 only when
        // y1 is less than Height() also avoids overflow at the largest coordinate.
        Fill({run.first, y1, run.last, y1 + (y1 < Height() ? 1 : 0)}, color);
        return;
    }
    if (x1 == x2) {
        const Span run = LineRun(y1, y2, Height());
        Fill({x1, run.first, x1 + (x1 < Width() ? 1 : 0), run.last}, color);
        return;
    }
    // Bresenham's method for all directions: dy is kept negative, and error tells which axis is
    // due to step. From (0, 0) to (3, 1), dx = 3, dy = -1 and error starts at 2; the line paints
    // (0, 0), (1, 0) and (2, 1).
    const std::int64_t dx = std::abs(static_cast<std::int64_t>(x2) - x1);
    const std::int64_t dy = -std::abs(static_cast<std::int64_t>(y2) - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    std::int64_t error = dx + dy;
    std::int64_t x = x1;
    std::int64_t y = y1;
    bool entered = false;
    while (x != x2 || y != y2) {
        const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
        if (inside) {
            entered = true;
            PutPixel(static_cast<int>(x), static_cast<int>(y), ResolvedQRgb(color));
        } else if (entered) {
            return;  // a straight line that has left the surface does not come back
        }
        // Taken once before both tests, because the first one changes error; both axes may step in
        // the same round, which gives a diagonal move.
        const std::int64_t doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += stepX;
        }
        if (doubled <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

// Only rows on the surface are visited, and Fill clips each span sideways. A box without width has
// no radius, so EllipseSpan finds nothing to paint.
void RasterSurface::FillEllipse(const Rect& box, std::uint32_t color) {
    const Ellipse e = InscribedIn(box);
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, Height()); ++y) {
        int first = 0;
        int last = 0;
        if (EllipseSpan(e.cx, e.cy, e.rx, e.ry, y, first, last)) {
            // EllipseSpan's last pixel is included, while Fill's right edge is not, hence the + 1.
            Fill({first, y, last + 1, y + 1}, color);
        }
    }
}

// The pen lies half outside and half inside the outline. A box of 10 by 10 with a pen of 2 is the
// area between radii 6 and 4, so painting reaches one pixel beyond the box.
void RasterSurface::FrameEllipse(const Rect& box, std::uint32_t color, std::int32_t penWidth) {
    if (penWidth <= 0 || box.IsEmpty()) {
        return;
    }
    const Ellipse e = InscribedIn(box);
    const double half = penWidth / 2.0;
    const int top = static_cast<int>(std::floor(box.top - half));
    const int bottom = static_cast<int>(std::ceil(box.bottom + half));
    for (int y = std::max(top, 0); y < std::min(bottom, Height()); ++y) {
        int outerFirst = 0;
        int outerLast = 0;
        if (!EllipseSpan(e.cx, e.cy, e.rx + half, e.ry + half, y, outerFirst, outerLast)) {
            continue;
        }
        int innerFirst = 0;
        int innerLast = 0;
        // Rows above or below the hole, and all rows when the pen fills the ellipse, are painted
        // in one piece. Other rows get a left and a right part, which leave the inner pixels as
        // they were.
        if (!EllipseSpan(e.cx, e.cy, e.rx - half, e.ry - half, y, innerFirst, innerLast)) {
            Fill({outerFirst, y, outerLast + 1, y + 1}, color);
            continue;
        }
        Fill({outerFirst, y, innerFirst, y + 1}, color);
        Fill({innerLast + 1, y, outerLast + 1, y + 1}, color);
    }
}

// Built row by row from the same spans as FillEllipse, so at scale 1 the region matches the filled
// pixels. It is not clipped to a surface, and an ellipse without pixels gives an empty region.
QRegion RasterSurface::EllipseRegion(const Rect& box) {
    const Ellipse e = InscribedIn(box);
    QRegion region;
    for (int y = box.top; y < box.bottom; ++y) {
        int first = 0;
        int last = 0;
        if (EllipseSpan(e.cx, e.cy, e.rx, e.ry, y, first, last)) {
            region += QRect(first, y, last - first + 1, 1);
        }
    }
    return region;
}

void RasterSurface::DrawEdge(const Rect& rect, Edge edge) {
    const auto ring = [this](const Rect& r, EdgeRing colors) {
        if (r.IsEmpty()) {
            return;
        }
        const std::uint32_t light = SystemColor(colors.topLeftColor);
        const std::uint32_t dark = SystemColor(colors.bottomRightColor);
        // The light sides stop one pixel short, so the top right and bottom left corners belong to
        // the dark sides. A ring of a single pixel is dark only.
        Fill({r.left, r.top, r.right - 1, r.top + 1}, light);
        Fill({r.left, r.top, r.left + 1, r.bottom - 1}, light);
        Fill({r.right - 1, r.top, r.right, r.bottom}, dark);
        Fill({r.left, r.bottom - 1, r.right, r.bottom}, dark);
    };
    // The two-ring edges put their second ring one pixel further in. For a rectangle too small to
    // hold it, inner is empty and ring draws nothing.
    const Rect inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    switch (edge) {
        case Edge::RaisedOuter:
            ring(rect, kRaisedOuter);
            break;
        case Edge::SunkenOuter:
            ring(rect, kSunkenOuter);
            break;
        case Edge::RaisedInner:
            ring(rect, kRaisedInner);
            break;
        case Edge::SunkenInner:
            ring(rect, kSunkenInner);
            break;
        case Edge::Raised:
            ring(rect, kRaisedOuter);
            ring(inner, kRaisedInner);
            break;
        case Edge::Sunken:
            ring(rect, kSunkenOuter);
            ring(inner, kSunkenInner);
            break;
        // Opposite rings make a groove here, and a ridge in the case below.
        case Edge::Etched:
            ring(rect, kSunkenOuter);
            ring(inner, kRaisedInner);
            break;
        case Edge::Bump:
            ring(rect, kRaisedOuter);
            ring(inner, kSunkenInner);
            break;
    }
}

void RasterSurface::FillHatch(const Rect& rect, HatchStyle style, std::uint32_t color) {
    // In the other mode the pixels between the hatch lines keep what was there.
    if (backgroundMode_ == BackgroundMode::Opaque) {
        Fill(rect, backgroundColor_);
    }
    for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, Height()); ++y) {
        for (int x = std::max(rect.left, 0); x < std::min(rect.right, Width()); ++x) {
            if (IsHatchPixel(style, x, y)) {
                SetPixel(x, y, color);
            }
        }
    }
}

void RasterSurface::FillPattern(const Rect& rect, const QImage& pattern) {
    if (pattern.isNull()) {
        return;
    }
    // The conversion lets each row be read as QRgb values.
    const QImage tile = pattern.convertToFormat(QImage::Format_RGB32);
    for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, Height()); ++y) {
        // Tiles are counted from the surface's origin, not from rect, so adjoining fills continue
        // the same pattern.
        const auto* source =
            reinterpret_cast<const QRgb*>(tile.constScanLine(PositiveModulo(y, tile.height())));
        for (int x = std::max(rect.left, 0); x < std::min(rect.right, Width()); ++x) {
            PutPixel(x, y, source[PositiveModulo(x, tile.width())]);
        }
    }
}

void RasterSurface::DrawImage(std::int32_t x, std::int32_t y, const QImage& picture) {
    // QPainter cannot paint on a null image.
    if (IsNull() || picture.isNull()) {
        return;
    }
    QPainter painter(&image_);
    painter.drawImage(x, y, picture);
}

void RasterSurface::DrawFocusRect(const Rect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    // Inverts every other pixel, counted from the rectangle's top left corner, so at scale 1 the
    // same call again restores the picture. Each pixel must be inverted just once per call, or the
    // second time would undo the first.
    const auto invert = [this, &rect](int x, int y) {
        if ((x - rect.left + y - rect.top) % 2 != 0 || x < 0 || y < 0 || x >= Width() ||
            y >= Height()) {
            return;
        }
        // The mask leaves the alpha byte alone.
        PutPixel(x, y, image_.pixel(Device(x), Device(y)) ^ 0x00FFFFFFu);
    };
    const int lastX = rect.right - 1;
    const int lastY = rect.bottom - 1;
    for (int x = rect.left; x <= lastX; ++x) {
        invert(x, rect.top);
        // A rectangle one row high has the same top and bottom row, which must not be inverted
        // twice; the column check below does the same for a width of one.
        if (lastY != rect.top) {
            invert(x, lastY);
        }
    }
    // Starts and ends inside the corners, which the rows have already handled.
    for (int y = rect.top + 1; y < lastY; ++y) {
        invert(rect.left, y);
        if (lastX != rect.left) {
            invert(lastX, y);
        }
    }
}

void RasterSurface::CopyFrom(const RasterSurface& source, std::int32_t xSrc, std::int32_t ySrc,
                             std::int32_t width, std::int32_t height, std::int32_t xDst,
                             std::int32_t yDst) {
    // Clip against the source first, then against this surface, moving both corners together.
    const std::int64_t shiftLeft = std::max<std::int64_t>(
        {0, -static_cast<std::int64_t>(xSrc), -static_cast<std::int64_t>(xDst)});
    const std::int64_t shiftTop = std::max<std::int64_t>(
        {0, -static_cast<std::int64_t>(ySrc), -static_cast<std::int64_t>(yDst)});
    const std::int64_t sx = xSrc + shiftLeft;
    const std::int64_t sy = ySrc + shiftTop;
    const std::int64_t dx = xDst + shiftLeft;
    const std::int64_t dy = yDst + shiftTop;
    const std::int64_t w =
        std::min({static_cast<std::int64_t>(width) - shiftLeft, source.Width() - sx, Width() - dx});
    const std::int64_t h = std::min(
        {static_cast<std::int64_t>(height) - shiftTop, source.Height() - sy, Height() - dy});
    if (w <= 0 || h <= 0) {
        return;
    }
    // In device pixels; a source of another scale is resized to this one's.
    const auto at = [](const RasterSurface& surface, std::int64_t x, std::int64_t y,
                       std::int64_t width, std::int64_t height) {
        const int left = surface.Device(static_cast<std::int32_t>(x));
        const int top = surface.Device(static_cast<std::int32_t>(y));
        return QRect(left, top, surface.Device(static_cast<std::int32_t>(x + width)) - left,
                     surface.Device(static_cast<std::int32_t>(y + height)) - top);
    };
    const QRect from = at(source, sx, sy, w, h);
    const QRect to = at(*this, dx, dy, w, h);
    // A copy of its own, so source may be this surface and the two areas may overlap.
    QImage block = source.image_.copy(from);
    // Sizes can differ even at equal scales, because edges are rounded: at 1.5 a column is two
    // device pixels wide at 0 but one at 1. The row copy below needs equal sizes.
    if (block.size() != to.size()) {
        block = block.scaled(to.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    for (int row = 0; row < to.height(); ++row) {
        std::memcpy(image_.scanLine(to.top() + row) + to.left() * sizeof(QRgb),
                    block.constScanLine(row), static_cast<std::size_t>(to.width()) * sizeof(QRgb));
    }
}

}  // namespace platform
