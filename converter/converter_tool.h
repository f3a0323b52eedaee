#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "protocol/tool_records.h"

// The converter tool "avformat.dll": takes the program's command line in the
// old FFmpeg dialect and runs today's FFmpeg with the equivalent options.
//
// What the tool writes (the records are those of protocol/tool_records.h,
// written and read through that library):
//
// - Standard output carries the tool's records and nothing else, one a line,
//   every path and text in them escaped (bytes outside 0x21..0x7E and '%' as
//   %XX), so no file name can make or break a record:
//   - first, before FFmpeg starts:
//         quorvane-temporary /media/my%20clips/.a.quorvane-x1Y2z3Ab4C5d6E7f.mp3
//     the hidden file FFmpeg writes into; after a forced end of the tool the
//     program may remove it, and only it;
//   - while FFmpeg runs, progress records (protocol/progress_records.h):
//         quorvane-progress 1 out_us=12345 total_us=20000000 speed=1.520 end=0
//     total_us is the input's duration or "unknown"; the last record of a run
//     that FFmpeg finished has end=1;
//   - for each of the tool's own messages, "quorvane-message <text>": the
//     last one is the reason a failed run gives;
//   - "quorvane-leftover <path>" when the temporary file could not be removed;
//   - "quorvane-destination <path>" once the result is in place: the
//     destination, or with "-keep_both" the free name it took beside an
//     existing file ("clip (1).mp3", see protocol/numbered_name.h).
//   A long video may be converted by several FFmpegs at once (see
//   segment_plan.h): their progress is still one stream of these records.
// - Standard error: FFmpeg's log and whatever FFmpeg writes on its standard
//   output, unchanged, each log line tagged with its level ("[error] ", after
//   FFmpeg's "[component @ 0x...] " where it has one), and the tool's own
//   messages again for people as "avformat.dll: <text>". Nothing here is a
//   record, whatever it looks like.
//
// Asked "avformat.dll --encodable NAME..." instead, the tool converts nothing:
// it tells, for each of the program's codec names, whether this FFmpeg can
// encode it, one record a name on standard output:
//       quorvane-encodable wmv3 no wmv3
//       quorvane-encodable xvid yes libxvid
// and exits 0; without FFmpeg, or when FFmpeg lists nothing, it says why on
// standard error and exits as a conversion would.
//
// Asked "avformat.dll --describe FILE", it tells what the file is in one
// record (protocol/media_description.h) and exits 0, reading the file with
// FFmpeg's demuxers in-process; for a file that is no media it writes a
// message record and exits kExitRefused.
namespace converter {

// Exit codes of the tool's own; otherwise it exits with FFmpeg's status.
enum ToolExitCode : int {
    kExitUsage = 64,  // no "-i SOURCE ... DESTINATION", or a stray word
    // not a local input, the destination is the source or a directory, or a
    // file to describe that is no media
    kExitRefused = protocol::kExitRefused,
    // neither "-y" nor "-keep_both", and the destination exists, at the start
    // or at the move
    kExitDestinationKept = protocol::kExitDestinationKept,
    kExitOutputFailed = 73,  // no temporary file, a result that failed its check, or no move
    kExitCannotStart = 126,  // no process for FFmpeg, or a fixed FFmpeg that cannot run
    kExitFfmpegMissing = 127,
    kExitAfterSignal = 128,  // plus the termination request the tool got
};

struct ToolSettings {
    // Set at build time by a packager; empty means "ffmpeg" on the search path.
    std::string fixedFfmpegPath;
    // The PATH value, or null when it is not set.
    const char* searchPath = nullptr;
    // The folder of the registry of temporary files (see TemporaryRegistry);
    // empty: none, so no leftover is ever swept.
    std::string temporaryRegistry;
    // The processors this conversion may keep busy, as its caller gives them
    // (QUORVANE_PROCESSORS, bounded by the online processors): from 2 on, a
    // long video whose encoder uses one thread is converted in segments at
    // once. 0 when none is given, so a batch that already runs one conversion
    // a processor is never oversubscribed.
    int processors = 0;
    // The shortest segment worth its own FFmpeg (QUORVANE_SEGMENT_SECONDS).
    double segmentSeconds = 4;
};

// Runs one conversion; `arguments` exclude the program name. The tool's
// messages go to `messages`, one line each.
int RunConverter(const std::vector<std::string>& arguments, const ToolSettings& settings,
                 std::ostream& messages);

}  // namespace converter
