#pragma once

#include <cstdint>

// Colours are 0x00BBGGRR values. A value with the top bit set names a system
// colour by its index (low bits); the table is the classic desktop scheme.
namespace platform {

constexpr std::uint32_t kSystemColorFlag = 0x80000000u;

enum SystemColorIndex : int {
    ColorScrollBar = 0,
    ColorBackground = 1,
    ColorActiveCaption = 2,
    ColorInactiveCaption = 3,
    ColorMenu = 4,
    ColorWindow = 5,
    ColorWindowFrame = 6,
    ColorMenuText = 7,
    ColorWindowText = 8,
    ColorCaptionText = 9,
    ColorActiveBorder = 10,
    ColorInactiveBorder = 11,
    ColorAppWorkspace = 12,
    ColorHighlight = 13,
    ColorHighlightText = 14,
    ColorButtonFace = 15,
    ColorButtonShadow = 16,
    ColorGrayText = 17,
    ColorButtonText = 18,
    ColorInactiveCaptionText = 19,
    ColorButtonHighlight = 20,
    Color3DDarkShadow = 21,
    Color3DLight = 22,
    ColorInfoText = 23,
    ColorInfoBackground = 24,
    ColorHotLight = 26,
    ColorGradientActiveCaption = 27,
    ColorGradientInactiveCaption = 28,
    ColorMenuHighlight = 29,
    ColorMenuBar = 30,
};

// The RGB value of a system colour index; an unknown index gives black.
std::uint32_t SystemColor(int index);

bool IsSystemColor(std::uint32_t color);

// A system colour reference becomes its RGB value; an RGB value comes back unchanged.
std::uint32_t ResolveSystemColor(std::uint32_t color);

}  // namespace platform
