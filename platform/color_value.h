#pragma once

#include <QColor>
#include <QRgb>
#include <algorithm>
#include <cstdint>

// The colour value both controls and the window use: 0x00BBGGRR, red in the
// low byte. A value with the top bit set names a system colour and is resolved
// (platform/system_colors.h) before anything here takes it apart.
namespace platform {

// Channels as signed integers, so that arithmetic on them can leave 0-255
// before it is clamped.
struct ColorChannels {
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
};

constexpr ColorChannels ChannelsOf(std::uint32_t color) {
    return {static_cast<std::int32_t>(color & 0xFF), static_cast<std::int32_t>((color >> 8) & 0xFF),
            static_cast<std::int32_t>((color >> 16) & 0xFF)};
}

// Channels in 0-255 packed into a colour value.
constexpr std::uint32_t RgbColor(std::int32_t red, std::int32_t green, std::int32_t blue) {
    return static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8) |
           (static_cast<std::uint32_t>(blue) << 16);
}

constexpr std::uint32_t RgbColor(const ColorChannels& channels) {
    return RgbColor(channels.red, channels.green, channels.blue);
}

// Each channel mapped from 0-255 onto floor-255 (truncated, at most 255).
constexpr std::uint32_t LightenTowardWhite(std::uint32_t color, std::int32_t floor) {
    const auto lift = [floor](std::int32_t channel) {
        return std::min(floor + ((255 - floor) * channel) / 255, 255);
    };
    const ColorChannels c = ChannelsOf(color);
    return RgbColor(lift(c.red), lift(c.green), lift(c.blue));
}

inline QRgb ToQRgb(std::uint32_t color) {
    const ColorChannels c = ChannelsOf(color);
    return qRgb(c.red, c.green, c.blue);
}

inline std::uint32_t FromQRgb(QRgb rgb) {
    return RgbColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

inline QColor ToQColor(std::uint32_t color) {
    return QColor(ToQRgb(color));
}

inline std::uint32_t FromQColor(const QColor& color) {
    return FromQRgb(color.rgb());
}

}  // namespace platform
