#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "converter/ffmpeg_run.h"
#include "converter/segment_plan.h"
#include "converter/temporary_registry.h"
#include "converter/termination.h"
#include "platform/posix/result.h"

namespace converter {

// Lists the input's frames (see ParseFrameListing); fails, too, once a
// termination request stands.
posix::Result<InputFrames> ListFrames(const std::string& ffmpeg, const std::string& source,
                                      TerminationWatch& watch);

struct SegmentedJob {
    std::string ffmpeg;
    std::string source;
    ModernOptions options;
    InputFrames frames;
    std::vector<Segment> segments;
    // The run's temporary file, in the destination's folder: the join's output.
    std::string output;
    // The call that converts the job in one piece into `output`.
    std::vector<std::string> onePiece;
    // Absolute: the file the job is for, which names its manifest.
    std::string destination;
    // How many FFmpegs may encode at once.
    int processors = 0;
};

// The picture's segments and the sound at once, then their join into
// job.output: one run as RunFfmpeg makes it, its end that of the first step
// that failed. The join is checked, not trusted: one that has not exactly
// the input's frames is done again in one piece. The pieces are hidden
// temporary files beside the output, entered in `registry` like it, and
// removed before this returns.
//
// Each piece is marked in the destination's manifest once it is whole on the
// disk. When the tool's owner has died (the program crashed or was killed),
// the finished pieces and the manifest stay, and the next run of the same job
// (same input file unchanged, destination and options) encodes only the
// pieces missing; anything else finds the manifest not its own and starts
// afresh, removing what it lists.
posix::Result<FfmpegEnd> RunSegmented(const SegmentedJob& job, const TemporaryRegistry& registry,
                                      const std::function<std::optional<double>()>& inputSeconds,
                                      TerminationWatch& watch);

// Whether the pieces' names, made after the output's extension, can stand
// in the join's list.
bool SegmentNamesPlain(const std::string& output);

}  // namespace converter
