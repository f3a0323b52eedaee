#pragma once

#include "engine/conversion_job.h"
#include "window/options_store.h"

// What the user does with a destination that exists and that this run did
// not make, and the choice remembered with the options.
namespace window {

enum class ExistingChoice { Replace, KeepBoth, Skip };

// Skip keeps the destination: the converter then leaves the job skipped.
engine::ExistingDestination ExistingDestinationFor(ExistingChoice choice);

// Kept as "ExistingFiles": "Replace", "KeepBoth" or "Skip". Absent or
// anything else reads as KeepBoth, the choice that loses nothing.
ExistingChoice RestoreExistingChoice(const OptionsStore& store);
void StoreExistingChoice(ExistingChoice choice, OptionsStore& store);

}  // namespace window
