#pragma once

#include <ostream>
#include <string>
#include <vector>

// The converter tool "avformat.dll": takes the program's command line in the
// old FFmpeg dialect and runs today's FFmpeg with the equivalent options.
namespace converter {

// Exit codes of the tool's own; otherwise it exits with FFmpeg's status.
enum ToolExitCode : int {
    kExitUsage = 64,         // no "-i SOURCE ... DESTINATION"
    kExitRefused = 65,       // destination is the source, or exists without "-y"
    kExitOutputFailed = 73,  // no temporary file, or it could not be moved
    kExitCannotStart = 126,  // no process for FFmpeg
    kExitFfmpegMissing = 127,
    kExitAfterSignal = 128,  // plus the signal that was passed on to FFmpeg
};

struct ToolSettings {
    // Set at build time by a packager; empty means "ffmpeg" on the search path.
    std::string fixedFfmpegPath;
    // The PATH value, or null when it is not set.
    const char* searchPath = nullptr;
};

// Runs one conversion; `arguments` exclude the program name. FFmpeg writes to
// the tool's own standard output and error; the tool's messages go to
// `messages`, one line each.
int RunConverter(const std::vector<std::string>& arguments, const ToolSettings& settings,
                 std::ostream& messages);

}  // namespace converter
