// The line primitives the bar's styles are drawn with.
#include <algorithm>

#include "controls/progressbar/bar_colors.h"
#include "controls/progressbar/bar_render.h"
#include "platform/color_value.h"
#include "platform/rounding.h"

namespace xp_progressbar {

// Resolving here leaves plain RGB as it is, so the gradient below can send its mixed colours
// through the same call.
void DrawBarLine(platform::RasterSurface& surface, std::int32_t x, std::int32_t y, std::int32_t x2,
                 std::int32_t y2, std::uint32_t color) {
    surface.DrawLine(x, y, x2, y2, ResolveSysColor(color));
}

void DrawGradientLines(platform::RasterSurface& surface, std::uint32_t endColor,
                       std::uint32_t startColor, std::int32_t x, std::int32_t y, std::int32_t x2,
                       std::int32_t y2, bool vertical) {
    const platform::ColorChannels endChannels = platform::ChannelsOf(endColor);
    const platform::ColorChannels startChannels = platform::ChannelsOf(startColor);
    const std::int32_t end[3] = {endChannels.red, endChannels.green, endChannels.blue};
    const std::int32_t start[3] = {startChannels.red, startChannels.green, startChannels.blue};
    // n is the offset of the last line, so n + 1 lines are drawn; a negative n draws none.
    const std::int32_t n = vertical ? x2 : y2;
    if (n < 0) {
        return;
    }
    // With n = 0 the increments cannot be computed and stay 0: one line in endColor.
    float increment[3] = {0, 0, 0};
    if (n != 0) {
        for (int channel = 0; channel < 3; ++channel) {
            // Over n = 4 steps from 0 to 255 the increment is 63.75 and the lines get 0, 64, 128,
            // 191 and 255.
            increment[channel] = static_cast<float>(start[channel] - end[channel]) / n;
        }
    }
    // Lines that lie wholly off the surface change nothing, so only the visible
    // part of a long gradient is walked.
    const std::int64_t origin = vertical ? x : y;
    const std::int64_t extent = vertical ? surface.Width() : surface.Height();
    // Clips i in 64 bits, since negating an extreme origin would overflow 32. With x = -5, n = 20
    // and a width of 10, i runs from 5 to 14 and hits columns 0 to 9.
    const std::int64_t first = std::max<std::int64_t>(0, -origin);
    const std::int64_t last = std::min<std::int64_t>(n, extent - 1 - origin);
    for (std::int64_t i = first; i <= last; ++i) {
        std::int32_t channels[3] = {0, 0, 0};
        for (int channel = 0; channel < 3; ++channel) {
            // Computed from end each time rather than added up, so a walk that starts at first > 0
            // gets the same colours as an unclipped one.
            const double value = end[channel] + static_cast<double>(increment[channel]) * i;
            channels[channel] = static_cast<std::int32_t>(platform::RoundHalfEven(value));
        }
        const std::uint32_t color = platform::RgbColor(channels[0], channels[1], channels[2]);
        const auto offset = static_cast<std::int32_t>(i);
        if (vertical) {
            DrawBarLine(surface, x + offset, y, x + offset, y2, color);
        } else {
            DrawBarLine(surface, x, y + offset, x2, y + offset, color);
        }
    }
}

}  // namespace xp_progressbar
