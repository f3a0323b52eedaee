/*
 * Derives the colours a button draws with from its scheme and properties. ComputeColors lets one
 * scheme builder fill the palette, then adds the mask and tint colours, which are worked out the
 * same way for every scheme. The custom and parent schemes calculate their relief from the face
 * colour, the system scheme looks it up, and the classic grey scheme is constant. No state is kept
 * between calls, so a caller must compute again when a property, the parent's colours or the
 * system colours change.
 */
#include "controls/button/button_colors.h"

#include <initializer_list>

#include "controls/button/button_style.h"
#include "platform/color_value.h"
#include "platform/system_colors.h"

namespace buttoncolors {
namespace {

constexpr int kTintOffset = 48;
constexpr int kSelectionLightFloor = 176;

// Relief offsets from the face shared by the custom and parent schemes.
constexpr int kShadowOffset = -64;
constexpr int kLightOffset = 31;
constexpr int kHighlightOffset = 47;
constexpr int kDarkShadowOffset = -192;
constexpr int kSelectionOffset = -128;

std::uint32_t SystemRgb(int index) {
    return platform::SystemColor(index);
}

// FaceColor must be set before this runs. A face of 0xC0C0C0 gives shadow 0x808080, light
// 0xDFDFDF, highlight 0xEFEFEF and dark shadow 0x000000; with a soft bevel the halved offsets give
// 0xA0A0A0, 0xCFCFCF, 0xD7D7D7 and 0x606060.
void DeriveRelief(ButtonColors& colors, bool softBevel) {
    const std::uint32_t face = colors.FaceColor;
    colors.ShadowColor = OffsetColor(face, kShadowOffset, false, softBevel);
    colors.LightColor = OffsetColor(face, kLightOffset, false, softBevel);
    colors.HighlightColor = OffsetColor(face, kHighlightOffset, false, softBevel);
    colors.DarkShadowColor = OffsetColor(face, kDarkShadowOffset, false, softBevel);
}

ButtonColors CustomScheme(const ColorInputs& in) {
    ButtonColors colors;
    colors.FaceColor = TranslateColor(in.BackColor);
    colors.TextColor = TranslateColor(in.ForeColor);
    colors.TextOverColor = TranslateColor(in.ForeOver);
    DeriveRelief(colors, in.SoftBevel);
    colors.SelectionColor = OffsetColor(colors.FaceColor, kSelectionOffset, false, in.SoftBevel);
    colors.SelectionLightColor = colors.FaceColor;
    return colors;
}

ButtonColors ClassicGreyScheme() {
    ButtonColors colors;
    colors.FaceColor = 0xC0C0C0;
    colors.ShadowColor = 0x808080;
    colors.LightColor = 0xDFDFDF;
    colors.HighlightColor = 0xFFFFFF;
    colors.DarkShadowColor = 0x000000;
    colors.TextColor = 0x000000;
    colors.TextOverColor = 0x000000;
    // Blue is the high byte in this channel order, so this is a dark blue, not a dark red.
    colors.SelectionColor = 0x800000;
    colors.SelectionLightColor = 0xD1ADAD;
    return colors;
}

ButtonColors ParentScheme(const ColorInputs& in) {
    ButtonColors colors;
    // The parent's colours are used without TranslateColor, so they must arrive as plain RGB, not
    // as system colour references.
    colors.FaceColor = in.ParentBackColor;
    colors.TextColor = in.ParentTextColor;
    colors.TextOverColor = in.ParentTextColor;
    DeriveRelief(colors, in.SoftBevel);
    colors.SelectionColor = SystemRgb(platform::ColorHighlight);
    colors.SelectionLightColor =
        platform::LightenTowardWhite(colors.SelectionColor, kSelectionLightFloor);
    return colors;
}

ButtonColors SystemScheme() {
    ButtonColors colors;
    colors.FaceColor = SystemRgb(platform::ColorButtonFace);
    colors.ShadowColor = SystemRgb(platform::ColorButtonShadow);
    colors.LightColor = SystemRgb(platform::Color3DLight);
    colors.DarkShadowColor = SystemRgb(platform::Color3DDarkShadow);
    colors.HighlightColor = SystemRgb(platform::ColorButtonHighlight);
    colors.TextColor = SystemRgb(platform::ColorButtonText);
    // ForeOver is not consulted in this scheme, so the caption keeps its colour under the pointer.
    colors.TextOverColor = colors.TextColor;
    colors.SelectionColor = SystemRgb(platform::ColorHighlight);
    colors.SelectionLightColor =
        platform::LightenTowardWhite(colors.SelectionColor, kSelectionLightFloor);
    return colors;
}

}  // namespace

std::uint32_t OffsetColor(std::uint32_t color, int offset, bool blueProportional, bool softBevel) {
    // Integer division drops the fraction, so an offset of 31 becomes 15 and -64 becomes -32.
    const int d = softBevel ? offset / 2 : offset;
    platform::ColorChannels c = platform::ChannelsOf(color);
    // The proportional move keeps blue in step with its own strength: at an offset of 48, a blue
    // of 192 gains 48, 96 gains 24 and 0 stays 0.
    c.blue += blueProportional ? (c.blue * d) / 192 : d;
    c.green += d;
    c.red += d;
    for (std::int32_t* channel : {&c.red, &c.green, &c.blue}) {
        // Channels start within 0 to 255, so a move can only leave the range on the side it heads
        // for, and one test per direction is enough.
        if (d > 0 && *channel > 255) {
            *channel = 255;
        } else if (d < 0 && *channel < 0) {
            *channel = 0;
        }
    }
    return platform::RgbColor(c);
}

std::uint32_t TranslateColor(std::uint32_t color) {
    // This test has to come first: a system reference has its top bit set and would otherwise end
    // up as black below.
    if (platform::IsSystemColor(color)) {
        return platform::ResolveSystemColor(color);
    }
    // Without a palette only plain RGB values (high byte 0) and palette-relative
    // RGB values (high byte 2) translate.
    const std::uint32_t kind = color >> 24;
    // For example, 0x02FF8000 yields 0xFF8000, while 0x01000005 yields black.
    if (kind == 0 || kind == 2) {
        return color & 0xFFFFFF;
    }
    return 0;
}

ButtonColors ComputeColors(const ColorInputs& inputs) {
    ButtonColors colors;
    switch (inputs.ColorScheme) {
        case SchemeCustom:
            colors = CustomScheme(inputs);
            break;
        case SchemeClassicGrey:
            colors = ClassicGreyScheme();
            break;
        case SchemeParent:
            colors = ParentScheme(inputs);
            break;
        // Catches SchemeSystem and also any unlisted number, including the 0 that a Button's
        // scheme field starts with.
        default:
            colors = SystemScheme();
            break;
    }
    // Mask and tint are set after the switch because a builder's result replaces the whole struct,
    // and the tint needs the finished face colour. A face of 0xC0C0C0 gives a tint of 0xF0F0F0, or
    // 0xD8D8D8 with a soft bevel.
    colors.MaskRgb = TranslateColor(inputs.MaskColor);
    colors.TintColor =
        OffsetColor(colors.FaceColor, kTintOffset,
                    inputs.ButtonType == buttonstyle::TypeRoundedGradient, inputs.SoftBevel);
    return colors;
}

}  // namespace buttoncolors
