#pragma once

#include <cstdint>

// Colour arithmetic of the progress bar's styles, on 0x00BBGGRR values.
namespace xp_progressbar {

// A system colour reference becomes its current RGB value; RGB comes back unchanged.
std::uint32_t ResolveSysColor(std::uint32_t color);

// Mixes first and second with weight (0 to 255) for first, rounding each channel
// halves to even. Both colours may be system colour references.
std::uint32_t BlendColors(std::uint32_t first, std::uint32_t second, std::int32_t weight);

}  // namespace xp_progressbar
