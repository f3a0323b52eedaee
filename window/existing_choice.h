#pragma once

#include "engine/conversion_job.h"

// What the user does with a destination that exists and that this run did
// not make (kept between runs in window/kept_between_runs.h).
namespace window {

enum class ExistingChoice { Replace, KeepBoth, Skip };

// Skip keeps the destination: the converter then leaves the job skipped.
engine::ExistingDestination ExistingDestinationFor(ExistingChoice choice);

}  // namespace window
