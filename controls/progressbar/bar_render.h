#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>

#include "platform/raster_surface.h"

// How an operation that does arithmetic ended. Failures leave the stored state
// as the operation describes and are never thrown.
enum class BarStatus {
    Ok,
    Overflow,        // a value left the 32-bit range
    DivisionByZero,  // Max is 0
};

// Working geometry of the last repaint (rectangles right and bottom exclusive).
struct BarGeometry {
    platform::Rect clientRect;
    platform::Rect barRect;
    platform::Rect gapRect;
    platform::Rect textRect;
    std::int32_t blockWidth = 0;
    std::int32_t blockGap = 0;
    double fillFraction = 0;
};

// Everything one repaint of the bar draws from.
struct BarLook {
    // The client area of the window that sizes the bar; empty without one.
    platform::Rect clientRect;
    // Above 100 it is drawn as 100.
    std::int32_t percent = 0;
    std::uint32_t color = 0;
    std::int32_t orientation = 0;
    std::int32_t scrolling = 0;
    std::int32_t brushStyle = 0;
    bool showText = false;
    // Pattern of the picture style; a null image is none.
    QImage image;
    // The caption's font.
    QFont font;
};

// Composes the whole bar of look on surface. geometry is the working geometry:
// each style updates the parts it computes and leaves the rest as the previous
// repaint left them. A failure stops the drawing where it happened.
BarStatus RenderProgressBar(platform::RasterSurface& surface, const BarLook& look,
                            BarGeometry& geometry);

namespace xp_progressbar {

// The caption of style scrolling at percent (at most 100): "Searching.." or "37 %".
QString CaptionText(std::int32_t scrolling, std::int32_t percent);

// A one-pixel line from (x, y) to the point (x2, y2), end excluded, in color
// resolved first.
void DrawBarLine(platform::RasterSurface& surface, std::int32_t x, std::int32_t y, std::int32_t x2,
                 std::int32_t y2, std::uint32_t color);

// A two-colour gradient of lines from endColor at the origin to startColor
// (both RGB); with vertical one vertical line per column x..x + x2 over rows
// y..y2 - 1, else one horizontal line per row y..y + y2 over columns x..x2 - 1.
void DrawGradientLines(platform::RasterSurface& surface, std::uint32_t endColor,
                       std::uint32_t startColor, std::int32_t x, std::int32_t y, std::int32_t x2,
                       std::int32_t y2, bool vertical);

}  // namespace xp_progressbar
