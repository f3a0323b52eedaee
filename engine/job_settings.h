#pragma once

#include <QString>
#include <array>

namespace engine {

// The job's settings, the only place they are listed: the converter's
// options in the order it is given them, then the two files. Text is how a
// text setting is held (the job's QString, a preset's literal or null); the
// flags are bools.
template <typename Text>
struct JobFields {
    // Not one of the converter's own settings: asks the tool to keep an
    // existing destination and write beside it.
    bool KeepBoth = false;
    Text VideoBitrate{};
    Text VideoFrameRate{};
    Text VideoSize{};
    Text VideoCodec{};
    Text VideoFourCCTag{};
    Text VideoAspectRatio{};
    Text VideoBitrateTolerance{};
    Text ForceFormat{};
    Text TargetFormat{};
    Text RateControlBuffer{};
    Text GroupOfPictureSize{};
    Text VideoQuantiserScale{};
    Text MaxVideoBitrate{};
    bool DeInterlace = false;
    bool SameQuality = false;
    Text AudioCodec{};
    Text AudioFourCCTag{};
    Text AudioBitrate{};
    Text AudioSamples{};
    Text AudioChannels{};
    Text SourceFile{};
    Text DestFile{};
};

// The settings of one conversion job. Text values are kept verbatim; an empty
// text means "not set".
using JobSettings = JobFields<QString>;

// One setting: its property name, the converter's option for it (none for the
// two files) and its field, a text or a flag.
template <typename Text>
struct JobField {
    const char* Name;
    const char* Option;
    Text JobFields<Text>::*TextField = nullptr;
    bool JobFields<Text>::*FlagField = nullptr;
};

// Every setting, in the order of JobFields: the command line, the presets,
// the custom controls and the tests walk this table rather than the names.
template <typename Text>
inline constexpr std::array<JobField<Text>, 23> kJobFields = {{
    {"KeepBoth", "-keep_both", nullptr, &JobFields<Text>::KeepBoth},
    {"VideoBitrate", "-b", &JobFields<Text>::VideoBitrate},
    {"VideoFrameRate", "-r", &JobFields<Text>::VideoFrameRate},
    {"VideoSize", "-s", &JobFields<Text>::VideoSize},
    {"VideoCodec", "-vcodec", &JobFields<Text>::VideoCodec},
    {"VideoFourCCTag", "-vtag", &JobFields<Text>::VideoFourCCTag},
    {"VideoAspectRatio", "-aspect", &JobFields<Text>::VideoAspectRatio},
    {"VideoBitrateTolerance", "-bt", &JobFields<Text>::VideoBitrateTolerance},
    {"ForceFormat", "-f", &JobFields<Text>::ForceFormat},
    {"TargetFormat", "-target", &JobFields<Text>::TargetFormat},
    {"RateControlBuffer", "-bufsize", &JobFields<Text>::RateControlBuffer},
    {"GroupOfPictureSize", "-g", &JobFields<Text>::GroupOfPictureSize},
    {"VideoQuantiserScale", "-qscale", &JobFields<Text>::VideoQuantiserScale},
    {"MaxVideoBitrate", "-maxrate", &JobFields<Text>::MaxVideoBitrate},
    {"DeInterlace", "-deinterlace", nullptr, &JobFields<Text>::DeInterlace},
    {"SameQuality", "-sameq", nullptr, &JobFields<Text>::SameQuality},
    {"AudioCodec", "-acodec", &JobFields<Text>::AudioCodec},
    {"AudioFourCCTag", "-atag", &JobFields<Text>::AudioFourCCTag},
    {"AudioBitrate", "-ab", &JobFields<Text>::AudioBitrate},
    {"AudioSamples", "-ar", &JobFields<Text>::AudioSamples},
    {"AudioChannels", "-ac", &JobFields<Text>::AudioChannels},
    {"SourceFile", nullptr, &JobFields<Text>::SourceFile},
    {"DestFile", nullptr, &JobFields<Text>::DestFile},
}};

}  // namespace engine
