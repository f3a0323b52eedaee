#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/result.h"

// Finding FFmpeg and its encoders, and the one-line advice when FFmpeg is
// missing (converter/encodable.h words a missing encoder).
namespace converter {

// `fixedPath` when it is set (a packager's choice at build time), otherwise
// the first executable "ffmpeg" in `searchPath` (the PATH value; null means
// the system's default path). Empty when there is none.
std::optional<std::string> FindFfmpeg(std::string_view fixedPath, const char* searchPath);

// One row of an FFmpeg listing ("-encoders", "-codecs"): its capability
// flags ("V....D", "DEV.LS") and its name.
struct ListingRow {
    std::string flags;
    std::string name;
};

// The rows below the legend of an FFmpeg listing.
std::vector<ListingRow> ParseListing(std::string_view listing);

// The encoder names of "ffmpeg -encoders".
std::vector<std::string> ParseEncoderList(std::string_view listing);

std::string MissingFfmpegMessage();
// Fails for a fixed path that names something that cannot be run: "FFmpeg
// at /opt/ffmpeg exists but cannot be run: Permission denied". Done when no
// path is fixed, nothing is there or it can be run.
posix::Status FixedFfmpegRunnable(const std::string& fixedPath);

}  // namespace converter
