#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The input's subtitle tracks, carried into the containers that take them:
// Matroska takes text and bitmap tracks as they are, the MP4 family text as
// mov_text only. A track that the container cannot take is left out, so
// that it never makes a conversion fail.
namespace converter {

enum class SubtitleCodec {
    Subrip,
    Ass,
    Ssa,
    WebVtt,
    MovText,
    DvdSubtitle,
    PgsSubtitle,
    DvbSubtitle,
    Other,
};

// The codec under FFmpeg's name for it ("subrip", "hdmv_pgs_subtitle").
SubtitleCodec SubtitleCodecNamed(std::string_view ffmpegName);

struct SubtitleTrack {
    SubtitleCodec codec = SubtitleCodec::Other;
    // The track's "title" tag, empty when it has none.
    std::string title;

    bool operator==(const SubtitleTrack&) const = default;
};

enum class SubtitleContainer { None, Matroska, Mp4 };

// The container that takes subtitles: the muxer the job forces, else the
// one the destination's extension (".mkv", lower case) names.
SubtitleContainer SubtitleContainerFor(std::string_view forcedMuxer, std::string_view extension);

// One input track in the result, in the result's order of subtitle tracks.
struct SubtitleChoice {
    // Its place among the input's subtitle tracks.
    std::size_t input = 0;
    // "copy" or the encoder that rewrites it.
    std::string encoder;
    // MP4 keeps a track's name as its handler's name, not as a title; empty
    // leaves FFmpeg's default.
    std::string handlerName;

    bool operator==(const SubtitleChoice&) const = default;
};

std::vector<SubtitleChoice> ChooseSubtitles(SubtitleContainer container,
                                            const std::vector<SubtitleTrack>& tracks);

// The stream map that takes `choice` from FFmpeg's input number `inputFile`.
std::string SubtitleMap(const SubtitleChoice& choice, int inputFile);

// The maps, encoders and names of the choices, as output options. The tracks'
// other tags (language, title) travel with them as FFmpeg copies them.
std::vector<std::string> SubtitleArguments(const std::vector<SubtitleChoice>& choices,
                                           int inputFile);

// The output options that SubtitleArguments writes, for a call that takes
// no subtitles out of the same options.
bool IsSubtitleOption(std::string_view argument);

}  // namespace converter
