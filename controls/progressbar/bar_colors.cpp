/*
 * Mixes two colours channel by channel, after turning system colours into plain ones, since only
 * those can be split into red, green and blue.
 */
#include "controls/progressbar/bar_colors.h"

#include "platform/color_value.h"
#include "platform/rounding.h"
#include "platform/system_colors.h"

namespace xp_progressbar {
namespace {

// Weight 255 gives first and 0 gives second; 200 and 100 at weight 51 give 40 + 80 = 120. Rounding
// happens once, on the sum.
std::int32_t Blend(std::int32_t first, std::int32_t second, std::int32_t weight) {
    const double mixed = static_cast<double>((255 - weight) * second) / 255 +
                         static_cast<double>(weight * first) / 255;
    return static_cast<std::int32_t>(platform::RoundHalfEven(mixed));
}

}  // namespace

std::uint32_t ResolveSysColor(std::uint32_t color) {
    return platform::ResolveSystemColor(color);
}

std::uint32_t BlendColors(std::uint32_t first, std::uint32_t second, std::int32_t weight) {
    const platform::ColorChannels a = platform::ChannelsOf(ResolveSysColor(first));
    const platform::ColorChannels b = platform::ChannelsOf(ResolveSysColor(second));
    return platform::RgbColor(Blend(a.red, b.red, weight), Blend(a.green, b.green, weight),
                              Blend(a.blue, b.blue, weight));
}

}  // namespace xp_progressbar
