#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Finding FFmpeg and what it can encode, and the one-line advice when either
// is missing.
namespace converter {

// `fixedPath` when it is set (a packager's choice at build time), otherwise
// the first executable "ffmpeg" in `searchPath` (the PATH value; null means
// the system's default path). Empty when there is none.
std::optional<std::string> FindFfmpeg(std::string_view fixedPath, const char* searchPath);

// The encoder names of "ffmpeg -encoders".
std::vector<std::string> ParseEncoderList(std::string_view listing);

// The names in `needed` that `available` lacks, in their order.
std::vector<std::string> MissingEncoders(const std::vector<std::string>& needed,
                                         const std::vector<std::string>& available);

std::string MissingFfmpegMessage();
// For a fixed path that names something that cannot be run: "FFmpeg at
// /opt/ffmpeg exists but cannot be run: Permission denied". Empty when
// nothing is there.
std::optional<std::string> UnrunnableFfmpegMessage(const std::string& fixedPath);
std::string MissingEncoderMessage(std::string_view encoder);

}  // namespace converter
