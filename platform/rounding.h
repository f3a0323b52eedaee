#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// Floating-point values become integers by rounding to the nearest integer,
// halves to the even neighbour, whatever rounding mode the FPU is in.
namespace platform {

inline double RoundHalfEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5) {
        return below;
    }
    if (fraction > 0.5) {
        return below + 1;
    }
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1;
}

// The rounded value, or nothing when it leaves the 32-bit range (or is not a number).
inline std::optional<std::int32_t> RoundToInt32(double value) {
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
          rounded <= std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace platform
