#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "converter/media_probe.h"
#include "converter/termination.h"
#include "platform/posix/child_process.h"
#include "platform/posix/result.h"
#include "protocol/progress_records.h"

namespace converter {

struct FfmpegEnd {
    posix::ChildStatus status;
    // The termination request that ended the run early, or 0.
    int request = 0;
    // The first line of FFmpeg's log that says the output was not written
    // completely, or empty.
    std::string writeError;
    // The input and the finished output as FFmpeg's log and progress
    // describe them, for a run of one FFmpeg; empty where they do not (see
    // ffmpeg_log_facts.h).
    std::optional<MediaFacts> input;
    std::optional<MediaFacts> output;
};

// One FFmpeg among those a step of the run starts at once.
struct FfmpegCall {
    std::vector<std::string> argv;
    // Whether its "-progress" output adds to the run's: not for a step whose
    // media time is already counted (the sound beside the picture's
    // segments, the join of the segments).
    bool showsProgress = true;
    // It is the whole run: its log describes the run's input and result.
    bool describesRun = false;
    // Told once the call has exited 0 without a write error in its log,
    // while the others of its step may still run.
    std::function<void()> finished = {};
};

// The run's progress records, one stream across every FFmpeg of the run:
// the media time of a step's calls adds up, a later step's adds to the
// earlier ones'.
class ProgressRelay {
  public:
    // `inputSeconds` is asked at the first record, unless FFmpeg's log has
    // told the input's length by then (TellInputSeconds).
    explicit ProgressRelay(std::function<std::optional<double>()> inputSeconds);

    // Media time already made by an earlier run, counted as done.
    void CountDone(double seconds);
    // The calls of a step are started; `calls` of them.
    void BeginStep(std::size_t calls);
    void Feed(std::size_t call, std::string_view chunk);
    // The program learns the end from a record even when FFmpeg wrote none.
    void Finish();
    // The input's length as FFmpeg's log told it, before the first record.
    void TellInputSeconds(std::optional<double> seconds);
    // How much the call said it had written at its end; empty without its
    // end block.
    std::optional<double> EndSeconds(std::size_t call) const;

  private:
    void Write(protocol::ProgressRecord record);
    std::optional<double> TotalSeconds();

    std::function<std::optional<double>()> inputSeconds_;
    bool totalKnown_ = false;
    std::optional<double> totalSeconds_;
    bool wrote_ = false;
    std::vector<protocol::FfmpegProgressReader> readers_;
    std::vector<protocol::FfmpegProgressBlock> latest_;
    // The media time of the steps before this one, in microseconds.
    std::int64_t earlierUs_ = 0;
    protocol::ProgressRecord last_;
    bool ended_ = false;
};

// Runs the calls (argv as FfmpegArguments makes them) at once in one poll
// loop: their logs and their standard output go line by line, unchanged, to
// our standard error and are scanned for write errors; their "-progress"
// output becomes our progress records on standard output. A termination
// request is passed on to each (SIGINT as it is, the others as SIGTERM); an
// FFmpeg is killed should it still run about two seconds later. The first
// call that fails stops the others the same way and is the step's end.
// Every FFmpeg stays in the tool's process group, so that stopping the group
// (Cancel, Pause) reaches all of them.
posix::Result<FfmpegEnd> RunFfmpegs(const std::vector<FfmpegCall>& calls, ProgressRelay& progress,
                                    TerminationWatch& watch);

// One FFmpeg as the whole run: the last progress record of a run that FFmpeg
// finished is marked as the end.
posix::Result<FfmpegEnd> RunFfmpeg(const std::vector<std::string>& argv,
                                   const std::function<std::optional<double>()>& inputSeconds,
                                   TerminationWatch& watch);

// Writes `text` on descriptor `fd` in as few writes as the pipe allows; a
// reader that is gone is ignored.
void WriteText(int fd, std::string_view text);

}  // namespace converter
