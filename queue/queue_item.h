#pragma once

#include "engine/conversion_state.h"

namespace queue {

// An item of the queue is one conversion (engine::Conversion), and stands
// where its conversion stands.
using ItemState = engine::ConversionState;

// The reason of an item whose run the program did not see to its end: it
// waits again.
inline constexpr char kInterruptedReason[] = "interrupted";

}  // namespace queue
