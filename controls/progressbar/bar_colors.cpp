#include "controls/progressbar/bar_colors.h"

#include <algorithm>

#include "platform/rounding.h"
#include "platform/system_colors.h"

namespace xp_progressbar {
namespace {

std::int32_t Red(std::uint32_t color) {
    return static_cast<std::int32_t>(color & 0xFF);
}
std::int32_t Green(std::uint32_t color) {
    return static_cast<std::int32_t>((color >> 8) & 0xFF);
}
std::int32_t Blue(std::uint32_t color) {
    return static_cast<std::int32_t>((color >> 16) & 0xFF);
}

std::uint32_t Compose(std::int32_t red, std::int32_t green, std::int32_t blue) {
    return static_cast<std::uint32_t>(red + 256 * green + 65536 * blue);
}

std::int32_t Lighten(std::int32_t channel, std::int32_t amount) {
    return std::min(amount + ((255 - amount) * channel) / 255, 255);
}

std::int32_t Blend(std::int32_t first, std::int32_t second, std::int32_t weight) {
    const double mixed = static_cast<double>((255 - weight) * second) / 255 +
                         static_cast<double>(weight * first) / 255;
    return static_cast<std::int32_t>(platform::RoundHalfEven(mixed));
}

}  // namespace

std::uint32_t ResolveSysColor(std::uint32_t color) {
    return platform::ResolveSystemColor(color);
}

std::uint32_t LightenColor(std::uint32_t color, std::int32_t amount) {
    return Compose(Lighten(Red(color), amount), Lighten(Green(color), amount),
                   Lighten(Blue(color), amount));
}

std::uint32_t BlendColors(std::uint32_t first, std::uint32_t second, std::int32_t weight) {
    first = ResolveSysColor(first);
    second = ResolveSysColor(second);
    return Compose(Blend(Red(first), Red(second), weight),
                   Blend(Green(first), Green(second), weight),
                   Blend(Blue(first), Blue(second), weight));
}

}  // namespace xp_progressbar
