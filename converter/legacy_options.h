#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/subtitle_tracks.h"

// The program writes its converter options in the FFmpeg dialect of its day:
// bit rates in kbit/s, "-sameq", "-deinterlace", encoder names such as "xvid".
// This rewrites them into options that today's FFmpeg understands and that
// mean what they meant then.
namespace converter {

struct ModernOptions {
    // Output options, to stand between the input and the output file.
    std::vector<std::string> arguments;
    // The encoders these options ask for, for the check when FFmpeg fails.
    std::vector<std::string> encoders;
    // The input's subtitle tracks that the arguments take, in their order.
    std::vector<SubtitleChoice> subtitles;
};

// `legacy` are the options between the input and the destination, "-y" left
// out; `destination` is the output path as given, which decides the container.
// `inputSubtitles` tells the input's subtitle tracks; it is asked only where
// the container takes them and the job leaves the choice of streams to us.
ModernOptions TranslateOptions(
    const std::vector<std::string>& legacy, std::string_view destination,
    const std::function<std::vector<SubtitleTrack>()>& inputSubtitles = {});

// The encoder that today's FFmpeg has under an old codec name ("xvid" gives
// "libxvid"); a name without a rule is returned unchanged.
std::string ModernEncoderName(std::string_view legacyName);

// The lower-case extension of a path's file name with its dot (".avi"), or
// empty when the name has none.
std::string LowerCaseExtension(std::string_view path);

}  // namespace converter
