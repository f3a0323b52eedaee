#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "converter/encodable.h"

// What an FFmpeg can encode, asked of it as a child ("-encoders", "-codecs").
namespace converter {

// FFmpeg lists in some 50 ms; the limit only keeps an FFmpeg that never
// answers (a broken install, a stand-in waiting on something) from holding
// up a failed conversion or the window's question.
constexpr std::chrono::milliseconds kListingTimeLimit{10000};

// Both listings of `ffmpeg`, within `limit` together; nothing (unknown) when
// either could not run, failed, said more than any listing holds or took
// longer, in which case that child is killed.
std::optional<FfmpegCodecs> ListCodecs(const std::string& ffmpeg,
                                       std::chrono::milliseconds limit = kListingTimeLimit);

}  // namespace converter
