#pragma once

#include <cstddef>

namespace engine {

// Where one conversion stands, from the moment it is asked for to its end;
// Done to Refused are ends. Skipped: replacing was not asked for and the
// destination appeared while it converted, so it was kept. Refused: it would
// have overwritten an input or another result, so it never started. Missing:
// restored from the kept queue with its input gone; the next start tries it
// again.
enum class ConversionState {
    Waiting,
    Running,
    Paused,
    Done,
    Failed,
    Cancelled,
    Skipped,
    Refused,
    Missing
};

// The number of states, for a table by state: Missing stays the last.
inline constexpr std::size_t kConversionStateCount = std::size_t(ConversionState::Missing) + 1;

// Its converter is at work, going on or stopped where it stands.
constexpr bool IsUnderWay(ConversionState state) {
    return state == ConversionState::Running || state == ConversionState::Paused;
}

}  // namespace engine
