#pragma once

#include <ostream>
#include <string>
#include <vector>

// The converter tool "avformat.dll": takes the program's command line in the
// old FFmpeg dialect and runs today's FFmpeg with the equivalent options.
//
// What the tool writes, line by line:
//
// - Standard output, first, before FFmpeg starts:
//       quorvane-temporary <path>
//   the full path of the hidden file FFmpeg writes into, every byte outside
//   0x21..0x7E and '%' written as %XX ("/media/my%20clips/.a.quorvane-x1Y2z3.mp3").
//   After a forced end of the tool, the program may remove that file.
// - Standard output, while FFmpeg runs: progress records, one a line,
//       quorvane-progress 1 out_us=12345 total_us=20000000 speed=1.520 end=0
//   (fields as in converter/records/progress_records.h; total_us is the
//   input's duration or "unknown"; the last record of a run that FFmpeg
//   finished has end=1).
// - Standard error: FFmpeg's log, unchanged, each line tagged with its level
//   ("[error] ", after FFmpeg's "[component @ 0x...] " where it has one), and
//   the tool's own messages as "avformat.dll: <text>".
//
// Every line is written with one write, so a record never splits a log line
// on a shared pipe.
//
// Asked "avformat.dll --encodable NAME..." instead, the tool converts nothing:
// it tells, for each of the program's codec names, whether this FFmpeg can
// encode it, one line a name on standard output (see EncodableLine in
// converter/encodable.h):
//       quorvane-encodable wmv3 no wmv3
//       quorvane-encodable xvid yes libxvid
// and exits 0; without FFmpeg, or when FFmpeg lists nothing, it says why on
// standard error and exits as a conversion would.
namespace converter {

// Exit codes of the tool's own; otherwise it exits with FFmpeg's status.
enum ToolExitCode : int {
    kExitUsage = 64,         // no "-i SOURCE ... DESTINATION", or a stray word
    kExitRefused = 65,       // not a local input, destination is the source, a directory,
                             // or exists without "-y"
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
};

// Runs one conversion; `arguments` exclude the program name. The tool's
// messages go to `messages`, one line each.
int RunConverter(const std::vector<std::string>& arguments, const ToolSettings& settings,
                 std::ostream& messages);

}  // namespace converter
