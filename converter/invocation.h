#pragma once

#include <optional>
#include <string>
#include <vector>

#include "converter/legacy_options.h"
#include "platform/posix/result.h"

namespace converter {

// The tool's command line as the program writes it: "-i SOURCE", the options,
// the destination last.
struct Invocation {
    std::vector<std::string> inputOptions;
    std::string source;
    // Between the source and the destination, "-y" and "-keep_both" taken out.
    std::vector<std::string> outputOptions;
    std::string destination;
    bool overwrite = false;
    // "-keep_both": an existing destination stays and the result is given
    // the next free name beside it.
    bool keepBoth = false;
};

// Fails with the usage line when there is no "-i SOURCE" followed by at
// least a destination.
posix::Result<Invocation> ParseInvocation(const std::vector<std::string>& arguments);

// Fails, saying why, when the options do not describe exactly one input and
// one output, or ask both to replace and to keep an existing destination.
// A word that is neither an option nor an option's value would be a second
// output to FFmpeg, written outside the protection of the temporary file.
posix::Status NoStrayWord(const Invocation& invocation);

// FFmpeg's argument vector: reads the local file `source`, writes the local
// file `output` (both absolute), never asks on standard input, tags its log
// lines with their level and writes its progress on descriptor 3.
std::vector<std::string> FfmpegArguments(const std::string& ffmpeg, const Invocation& invocation,
                                         const std::string& source, const ModernOptions& options,
                                         const std::string& output);

// What every FFmpeg call of a conversion starts with: never asks on standard
// input, replaces its output, tags its log lines with their level and writes
// its progress on descriptor 3.
std::vector<std::string> FfmpegLeadingArguments(const std::string& ffmpeg);

// The descriptor FFmpeg writes its "-progress" output to.
inline constexpr int kFfmpegProgressDescriptor = 3;

// `path` made absolute against the working directory, without resolving links.
std::string AbsolutePath(const std::string& path);

// The absolute path of `source` when it is a local file that exists; a URL
// ("http://...", "concat:a|b") or a missing file is refused, never fetched, and
// a named pipe, socket or directory is refused without being opened.
posix::Result<std::string> LocalInput(const std::string& source);

}  // namespace converter
