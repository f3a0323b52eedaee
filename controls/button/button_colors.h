#pragma once

#include <cstdint>

// The colours a button draws with, derived from its colour scheme, and the
// colour arithmetic the drawing steps vary them with. Colours are 0x00BBGGRR.
struct ButtonColors {
    std::uint32_t FaceColor = 0;
    std::uint32_t LightColor = 0;
    std::uint32_t HighlightColor = 0;
    std::uint32_t ShadowColor = 0;
    std::uint32_t DarkShadowColor = 0;
    std::uint32_t TextColor = 0;
    std::uint32_t TextOverColor = 0;
    std::uint32_t SelectionColor = 0;
    std::uint32_t SelectionLightColor = 0;
    std::uint32_t MaskRgb = 0;
    std::uint32_t TintColor = 0;

    friend bool operator==(const ButtonColors&, const ButtonColors&) = default;
};

namespace buttoncolors {

enum SchemeValue : int {
    SchemeSystem = 1,
    SchemeCustom = 2,
    SchemeClassicGrey = 3,
    SchemeParent = 4,
};

// What the derivation reads: the control's properties and, for the parent
// scheme, the colours the parent paints its background and text in.
struct ColorInputs {
    int ColorScheme = SchemeSystem;
    int ButtonType = 0;
    bool SoftBevel = false;
    std::uint32_t BackColor = 0;
    std::uint32_t ForeColor = 0;
    std::uint32_t ForeOver = 0;
    std::uint32_t MaskColor = 0;
    std::uint32_t ParentBackColor = 0;
    std::uint32_t ParentTextColor = 0;
};

// How far the relief copies of a caption or picture lie from their base colour.
inline constexpr int kReliefOffset = 40;

// Every channel moved by offset (halved first with a soft bevel) and clamped in
// the direction of the move; with blueProportional blue moves by blue * offset / 192.
std::uint32_t OffsetColor(std::uint32_t color, int offset, bool blueProportional, bool softBevel);
// A system colour reference becomes its RGB value, an RGB value stays; a value
// that names neither is black.
std::uint32_t TranslateColor(std::uint32_t color);
ButtonColors ComputeColors(const ColorInputs& inputs);

}  // namespace buttoncolors
