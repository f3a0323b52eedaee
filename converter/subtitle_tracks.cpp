/*
 * Turns the input's subtitle tracks into FFmpeg output options. SubtitleContainerFor settles the
 * container, ChooseSubtitles looks up each track's rule for it and keeps those with an encoder,
 * and SubtitleArguments writes the choices out. The tables are constant and no state is kept
 * between calls. Unknown codecs, muxers and extensions become Other or None, which end in no
 * choice and so in no option.
 */
#include "converter/subtitle_tracks.h"

#include <utility>

namespace converter {
namespace {

constexpr std::string_view kCopy = "copy";

// What becomes of each kind of track; an empty encoder leaves it out. The
// Matroska muxer refuses mov_text and the old SSA codec; FFmpeg's MP4 muxer
// takes text as mov_text only and cannot write the bitmap kinds.
struct CodecRule {
    std::string_view name;
    SubtitleCodec codec;
    std::string_view matroska;
    std::string_view mp4;
};
// Other has no row, so FindRule returns null for it and the track is left out.
constexpr CodecRule kCodecRules[] = {
    {"subrip", SubtitleCodec::Subrip, kCopy, "mov_text"},
    {"ass", SubtitleCodec::Ass, kCopy, "mov_text"},
    {"ssa", SubtitleCodec::Ssa, "ass", "mov_text"},
    {"webvtt", SubtitleCodec::WebVtt, kCopy, "mov_text"},
    {"mov_text", SubtitleCodec::MovText, "srt", kCopy},
    {"dvd_subtitle", SubtitleCodec::DvdSubtitle, kCopy, ""},
    {"hdmv_pgs_subtitle", SubtitleCodec::PgsSubtitle, kCopy, ""},
    {"dvb_subtitle", SubtitleCodec::DvbSubtitle, kCopy, ""},
};

constexpr std::pair<std::string_view, SubtitleContainer> kContainersByMuxer[] = {
    {"matroska", SubtitleContainer::Matroska},
    {"mp4", SubtitleContainer::Mp4},
    {"mov", SubtitleContainer::Mp4},
    {"ipod", SubtitleContainer::Mp4},
};
// Keys are compared exactly, so an extension needs its dot and lower case: "mkv" or ".MKV" finds
// nothing.
constexpr std::pair<std::string_view, SubtitleContainer> kContainersByExtension[] = {
    {".mkv", SubtitleContainer::Matroska},
    {".mp4", SubtitleContainer::Mp4},
    {".mov", SubtitleContainer::Mp4},
    {".m4v", SubtitleContainer::Mp4},
};

// A QuickTime handler name is a string of at most 255 bytes with its length
// in front; a longer title is left out rather than cut inside a character.
constexpr std::size_t kLongestHandlerName = 255;

// SubtitleArguments and IsSubtitleOption share these prefixes, so the options written and the
// options recognised stay the same.
constexpr std::string_view kCodecOption = "-c:s:";
constexpr std::string_view kMetadataOption = "-metadata:s:s:";

const CodecRule* FindRule(SubtitleCodec codec) {
    for (const CodecRule& rule : kCodecRules) {
        if (rule.codec == codec) {
            return &rule;
        }
    }
    return nullptr;
}

// N is deduced from the array, which lets tables of different lengths share this search.
template <std::size_t N>
SubtitleContainer Lookup(const std::pair<std::string_view, SubtitleContainer> (&table)[N],
                         std::string_view key) {
    for (const auto& [name, container] : table) {
        if (name == key) {
            return container;
        }
    }
    return SubtitleContainer::None;
}

}  // namespace

SubtitleCodec SubtitleCodecNamed(std::string_view ffmpegName) {
    for (const CodecRule& rule : kCodecRules) {
        if (rule.name == ffmpegName) {
            return rule.codec;
        }
    }
    return SubtitleCodec::Other;
}

// A forced muxer decides alone. With "avi" forced and ".mkv" as extension the result is None,
// without falling back to the extension.
SubtitleContainer SubtitleContainerFor(std::string_view forcedMuxer, std::string_view extension) {
    return forcedMuxer.empty() ? Lookup(kContainersByExtension, extension)
                               : Lookup(kContainersByMuxer, forcedMuxer);
}

std::vector<SubtitleChoice> ChooseSubtitles(SubtitleContainer container,
                                            const std::vector<SubtitleTrack>& tracks) {
    std::vector<SubtitleChoice> choices;
    if (container == SubtitleContainer::None) {
        return choices;
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const CodecRule* rule = FindRule(tracks[i].codec);
        // A missing rule and an empty table cell both give an empty view, so the one test below
        // drops either. None has already returned, so whatever is not Matroska here is Mp4.
        const std::string_view encoder = rule == nullptr ? std::string_view()
                                         : container == SubtitleContainer::Matroska ? rule->matroska
                                                                                    : rule->mp4;
        if (encoder.empty()) {
            continue;
        }
        // The index counts skipped tracks too. For MP4, the tracks subrip, PGS and ass give
        // choices with inputs 0 and 2.
        SubtitleChoice choice{i, std::string(encoder), {}};
        // The size is in bytes, not characters: a title of 255 bytes is kept, one of 256 leaves
        // the name empty.
        if (container == SubtitleContainer::Mp4 && tracks[i].title.size() <= kLongestHandlerName) {
            choice.handlerName = tracks[i].title;
        }
        choices.push_back(std::move(choice));
    }
    return choices;
}

std::string SubtitleMap(const SubtitleChoice& choice, int inputFile) {
    // Optional: a track the probe saw and FFmpeg does not never fails the run.
    return std::to_string(inputFile) + ":s:" + std::to_string(choice.input) + "?";
}

std::vector<std::string> SubtitleArguments(const std::vector<SubtitleChoice>& choices,
                                           int inputFile) {
    std::vector<std::string> arguments;
    for (const SubtitleChoice& choice : choices) {
        arguments.insert(arguments.end(), {"-map", SubtitleMap(choice, inputFile)});
    }
    // Here the index is the choice's position, not its input: inputs 0 and 2 are mapped as
    // "0:s:0?" and "0:s:2?" but get "-c:s:0" and "-c:s:1".
    for (std::size_t j = 0; j < choices.size(); ++j) {
        const std::string index = std::to_string(j);
        arguments.insert(arguments.end(), {std::string(kCodecOption) + index, choices[j].encoder});
        if (!choices[j].handlerName.empty()) {
            arguments.insert(arguments.end(), {std::string(kMetadataOption) + index,
                                               "handler_name=" + choices[j].handlerName});
        }
    }
    return arguments;
}

// Compares prefixes because a track index follows them. The option's value is a separate argument,
// for which this returns false.
bool IsSubtitleOption(std::string_view argument) {
    return argument.starts_with(kCodecOption) || argument.starts_with(kMetadataOption);
}

}  // namespace converter
