#include "platform/system_colors.h"

#include <array>

#include "platform/color_value.h"

namespace platform {
namespace {

// Index order; index 25 has no colour of its own and stays black.
constexpr std::array<std::uint32_t, 31> kClassicScheme = {
    RgbColor(212, 208, 200),  // scroll bar
    RgbColor(58, 110, 165),   // desktop
    RgbColor(10, 36, 106),    // active caption
    RgbColor(128, 128, 128),  // inactive caption
    RgbColor(212, 208, 200),  // menu
    RgbColor(255, 255, 255),  // window
    RgbColor(0, 0, 0),        // window frame
    RgbColor(0, 0, 0),        // menu text
    RgbColor(0, 0, 0),        // window text
    RgbColor(255, 255, 255),  // caption text
    RgbColor(212, 208, 200),  // active border
    RgbColor(212, 208, 200),  // inactive border
    RgbColor(128, 128, 128),  // application workspace
    RgbColor(10, 36, 106),    // highlight
    RgbColor(255, 255, 255),  // highlight text
    RgbColor(212, 208, 200),  // button face
    RgbColor(128, 128, 128),  // button shadow
    RgbColor(128, 128, 128),  // grey text
    RgbColor(0, 0, 0),        // button text
    RgbColor(212, 208, 200),  // inactive caption text
    RgbColor(255, 255, 255),  // button highlight
    RgbColor(64, 64, 64),     // 3-D dark shadow
    RgbColor(212, 208, 200),  // 3-D light
    RgbColor(0, 0, 0),        // tooltip text
    RgbColor(255, 255, 225),  // tooltip background
    RgbColor(0, 0, 0),        // unused
    RgbColor(0, 0, 128),      // hot-tracked item
    RgbColor(166, 202, 240),  // active caption gradient
    RgbColor(192, 192, 192),  // inactive caption gradient
    RgbColor(49, 106, 197),   // menu highlight
    RgbColor(212, 208, 200),  // menu bar
};

}  // namespace

std::uint32_t SystemColor(int index) {
    if (index < 0 || index >= static_cast<int>(kClassicScheme.size())) {
        return 0;
    }
    return kClassicScheme[static_cast<std::size_t>(index)];
}

bool IsSystemColor(std::uint32_t color) {
    return (color & kSystemColorFlag) != 0;
}

std::uint32_t ResolveSystemColor(std::uint32_t color) {
    if (!IsSystemColor(color)) {
        return color;
    }
    return SystemColor(static_cast<int>(color & ~kSystemColorFlag));
}

}  // namespace platform
