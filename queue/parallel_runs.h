#pragma once

#include "engine/conversion_request.h"

// How many conversions run at once when the user leaves it to the work.
namespace queue {

// The "At once" value that lets the work decide: runs start while their
// processors (ProcessorsPerRun) add up to fewer than the online processors.
inline constexpr int kFollowTheWork = 0;

// What one run of an encoder that spreads over several threads (x264, x265,
// VP9, AV1) keeps busy: x264 alone uses some 7 threads, and more than a
// quarter as many such runs as processors gain nothing.
inline constexpr int kManyThreadProcessors = 4;

// 1 for the encoders that use one thread (sound, MPEG-4 part 2, MPEG-1/2,
// the WMV family), kManyThreadProcessors for those that use several.
int ProcessorsPerRun(const engine::ConversionRequest& request);

// How many runs of one kind fill onlineProcessors: every processor busy, at
// least 1.
int ParallelRunsFor(int onlineProcessors, int processorsPerRun);

// The processors the conversions may use: those this process may run on
// (taskset or a container's CPU set narrow them), at least 1.
int OnlineProcessors();

}  // namespace queue
