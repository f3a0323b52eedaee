#pragma once

#include <functional>
#include <optional>
#include <string>

// What the tool needs to know of a media file to judge a conversion, read
// with FFmpeg's own demuxers inside the tool: a second process per file would
// cost more than a short conversion.
namespace converter {

struct StreamFacts {
    bool present = false;
    // The longest stream of this kind, when the file tells.
    std::optional<double> seconds;
};

struct MediaFacts {
    bool opened = false;
    // FFmpeg's reason when the file could not be opened.
    std::string error;
    std::optional<double> seconds;
    // True when the length comes from timestamps or headers; false when
    // FFmpeg only estimated it from the bit rate (a VBR MP3 without a header).
    bool secondsTrusted = false;
    // Cover pictures do not count as video.
    StreamFacts video;
    StreamFacts audio;
};

// Opens `path` as a local file only, never through another protocol, and
// never blocks on a FIFO or a device: those are refused unopened. Reading
// ends early once `stop` (when given) says so.
MediaFacts ProbeMedia(const std::string& path, const std::function<bool()>& stop = {});

}  // namespace converter
