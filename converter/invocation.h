#pragma once

#include <optional>
#include <string>
#include <vector>

#include "converter/legacy_options.h"

namespace converter {

// The tool's command line as the program writes it: "-i SOURCE", the options,
// the destination last.
struct Invocation {
    std::vector<std::string> inputOptions;
    std::string source;
    // Between the source and the destination, "-y" taken out.
    std::vector<std::string> outputOptions;
    std::string destination;
    bool overwrite = false;
};

// Empty when there is no "-i SOURCE" followed by at least a destination.
std::optional<Invocation> ParseInvocation(const std::vector<std::string>& arguments);

// FFmpeg's argument vector: reads `sourceUrl`, writes the local file
// `output`, never asks on standard input.
std::vector<std::string> FfmpegArguments(const std::string& ffmpeg, const Invocation& invocation,
                                         const std::string& sourceUrl, const ModernOptions& options,
                                         const std::string& output);

// A local path as FFmpeg reads it: with "file:" before it where FFmpeg would
// otherwise take its start for a protocol ("clip:1.avi").
std::string FfmpegFileName(const std::string& path);

}  // namespace converter
