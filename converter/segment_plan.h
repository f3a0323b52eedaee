#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "converter/invocation.h"
#include "converter/legacy_options.h"
#include "converter/result_check.h"
#include "platform/posix/result.h"

// One long video in segments across the processors: the encoders of the
// older families use one thread, so a long file otherwise keeps one core
// busy. The picture is cut at exact frames, each piece encoded by an FFmpeg
// of its own, the sound encoded once in one piece, and the pieces joined by
// stream copy. Cutting is only done where it gives the frames a one-piece
// conversion gives.
namespace converter {

// The picture's frames as FFmpeg reads the input: their start times in
// seconds from the file's start (as "-ss" counts), in display order, and the
// end of the last one.
struct InputFrames {
    std::vector<double> starts;
    double end = 0;
    bool hasAudio = false;
};

// The FFmpeg call that lists the input's packets (see ParseFrameListing).
std::vector<std::string> FrameListingArguments(const std::string& ffmpeg,
                                               const std::string& source);

// Reads FFmpeg's "framecrc" listing of the picture (stream 0) and, when
// there is one, the sound (stream 1). Fails for a picture without
// timestamps.
posix::Result<InputFrames> ParseFrameListing(std::string_view listing);

struct SegmentLimits {
    // The processors the tool may keep busy; below 2 nothing is cut.
    int processors = 0;
    // A piece shorter than this gains less than its FFmpeg's start costs.
    double minimumSeconds = 4;
};

// Whether the job's options allow cutting at all: a picture encoder of one
// thread, no options of the user before "-i", nothing that cuts or stretches
// time, picture filters that treat each frame alone (yadif, which looks at
// the frame before and after, is given them), all in the one "-vf" chain.
bool CuttableJob(const ModernOptions& options, const StreamsMade& expected,
                 const std::vector<std::string>& inputOptions);

// The frames [first, end) of the input's picture.
struct Segment {
    std::size_t first = 0;
    std::size_t end = 0;
    bool operator==(const Segment&) const = default;
};

// Empty when cutting would gain nothing or could not be exact: fewer than two
// pieces of the minimum length, a picture whose frames are not evenly spaced
// (the one-piece conversion's frame rate handling depends on its whole
// past), or an output frame rate ("-r") other than the input's. The cuts lie
// where the encoder starts a group of pictures in one piece.
std::vector<Segment> PlanSegments(const InputFrames& frames, const ModernOptions& options,
                                  const SegmentLimits& limits);

// The call that encodes one segment's pictures into `output`. It reads from
// the frame before the segment to the frame after it, so that yadif sees the
// neighbours it saw in one piece, and keeps the segment's frames only.
std::vector<std::string> SegmentArguments(const std::string& ffmpeg, const std::string& source,
                                          const ModernOptions& options, const InputFrames& frames,
                                          const Segment& segment, const std::string& output);

// The call that encodes the sound alone, whole, into `output`.
std::vector<std::string> SoundArguments(const std::string& ffmpeg, const std::string& source,
                                        const ModernOptions& options, const std::string& output);

// The concat demuxer's list of the segment files, with each one's exact
// length. `names` are plain names in the list's own folder: no path of the
// user's is ever written into text FFmpeg parses.
std::string ConcatList(const std::vector<std::string>& names, const InputFrames& frames,
                       const std::vector<Segment>& segments);

// Whether a name can stand in a concat list as it is.
bool PlainListName(std::string_view name);

// The call that joins the segments (and the sound, when `sound` is not
// empty) into `output` by stream copy, with the input's metadata and
// chapters as a one-piece conversion takes them. The picture starts where it
// started in the input, beside the sound: the concat demuxer starts it at 0.
std::vector<std::string> JoinArguments(const std::string& ffmpeg, const std::string& list,
                                       const std::string& sound, const std::string& source,
                                       const InputFrames& frames, const ModernOptions& options,
                                       const std::string& output);

}  // namespace converter
