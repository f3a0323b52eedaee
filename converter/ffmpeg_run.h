#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "converter/media_probe.h"
#include "converter/termination.h"
#include "platform/posix/child_process.h"
#include "platform/posix/result.h"

namespace converter {

struct FfmpegEnd {
    posix::ChildStatus status;
    // The termination request that ended the run early, or 0.
    int request = 0;
    // The first line of FFmpeg's log that says the output was not written
    // completely, or empty.
    std::string writeError;
    // The input and the finished output as FFmpeg's log and progress
    // describe them; empty where they do not (see ffmpeg_log_facts.h).
    std::optional<MediaFacts> input;
    std::optional<MediaFacts> output;
};

// Runs FFmpeg (argv as FfmpegArguments makes it) in one poll loop: its log
// and its standard output go line by line, unchanged, to our standard error
// and are scanned for
// write errors; its "-progress" output becomes our progress records on
// standard output, the last one marked as the end. A termination request is
// passed on (SIGINT as it is, the others as SIGTERM); FFmpeg is killed should
// it still run about two seconds later. `inputSeconds` is asked at the first
// progress block only when FFmpeg's log has not told the input's length.
posix::Result<FfmpegEnd> RunFfmpeg(const std::vector<std::string>& argv,
                                   const std::function<std::optional<double>()>& inputSeconds,
                                   TerminationWatch& watch);

// Writes `text` on descriptor `fd` in as few writes as the pipe allows; a
// reader that is gone is ignored.
void WriteText(int fd, std::string_view text);

}  // namespace converter
