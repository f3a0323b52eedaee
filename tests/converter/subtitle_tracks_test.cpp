// Which of the input's subtitle tracks a result takes, and how, without FFmpeg.
#include "converter/subtitle_tracks.h"

#include <gtest/gtest.h>

#include "converter/legacy_options.h"

namespace {

using converter::ChooseSubtitles;
using converter::SubtitleChoice;
using converter::SubtitleCodec;
using converter::SubtitleContainer;
using converter::SubtitleTrack;
using Words = std::vector<std::string>;

// One row of the table: a codec by its FFmpeg name and the encoder expected for it in each
// container.
struct CodecCase {
    const char* ffmpegName;
    // What Matroska and the MP4 family make of it; empty: left out.
    const char* matroska;
    // Empty is what EncoderFor gives when the choice drops the track, so one comparison covers
    // both outcomes.
    const char* mp4;
};

// "copy" stands where the container takes the kind as it is, an encoder's name where the track has
// to be converted: ssa is rewritten as ass for Matroska, and text kinds become mov_text for MP4.
// The three bitmap kinds, DVD, PGS and DVB, cannot become text, so MP4 leaves them out.
const CodecCase kCodecCases[] = {
    {"subrip", "copy", "mov_text"},
    {"ass", "copy", "mov_text"},
    {"ssa", "ass", "mov_text"},
    {"webvtt", "copy", "mov_text"},
    {"mov_text", "srt", "copy"},
    {"dvd_subtitle", "copy", ""},
    {"hdmv_pgs_subtitle", "copy", ""},
    {"dvb_subtitle", "copy", ""},
    // Kinds FFmpeg may not be able to put into either: never a failed run.
    {"eia_608", "", ""},
    {"microdvd", "", ""},
    {"xsub", "", ""},
};

// Sends a single untitled track through the name lookup and the choice, so a row tests both
// together. A dropped track leaves the list empty, which has to be ruled out before front() is
// called.
std::string EncoderFor(SubtitleContainer container, const char* ffmpegName) {
    const std::vector<SubtitleChoice> choices =
        ChooseSubtitles(container, {{converter::SubtitleCodecNamed(ffmpegName), {}}});
    return choices.empty() ? "" : choices.front().encoder;
}

// A container of None has to give nothing for every row, even for kinds both real containers can
// copy.
TEST(SubtitleChoice, EachKindGoesWhereTheContainerTakesIt) {
    for (const CodecCase& c : kCodecCases) {
        EXPECT_EQ(EncoderFor(SubtitleContainer::Matroska, c.ffmpegName), c.matroska)
            << c.ffmpegName;
        EXPECT_EQ(EncoderFor(SubtitleContainer::Mp4, c.ffmpegName), c.mp4) << c.ffmpegName;
        EXPECT_EQ(EncoderFor(SubtitleContainer::None, c.ffmpegName), "") << c.ffmpegName;
    }
}

// The PGS track comes first on purpose: MP4 drops it, yet English keeps index 1, its place in the
// input, instead of moving up to 0. The title of 256 characters is expected to be dropped whole
// rather than shortened, while its track stays.
TEST(SubtitleChoice, EveryTrackKeepsItsPlaceAndMp4KeepsTheTitleAsTheTracksName) {
    const std::vector<SubtitleTrack> tracks = {
        {SubtitleCodec::PgsSubtitle, "Forced"},
        {SubtitleCodec::Subrip, "English"},
        {SubtitleCodec::Ass, {}},
        {SubtitleCodec::WebVtt, std::string(256, 'x')},
    };
    EXPECT_EQ(ChooseSubtitles(SubtitleContainer::Mp4, tracks),
              (std::vector<SubtitleChoice>{
                  {1, "mov_text", "English"}, {2, "mov_text", ""}, {3, "mov_text", ""}}));
    // Matroska keeps titles as tags, which FFmpeg copies.
    EXPECT_EQ(ChooseSubtitles(SubtitleContainer::Matroska, tracks),
              (std::vector<SubtitleChoice>{
                  {0, "copy", ""}, {1, "copy", ""}, {2, "copy", ""}, {3, "copy", ""}}));
}

// The first argument is the forced muxer and wins whenever it is not empty: "avi" with .mkv gives
// None, although .mkv alone gives Matroska.
TEST(SubtitleChoice, ContainerIsTheForcedMuxerElseTheExtensions) {
    using converter::SubtitleContainerFor;
    EXPECT_EQ(SubtitleContainerFor("", ".mkv"), SubtitleContainer::Matroska);
    for (const char* extension : {".mp4", ".mov", ".m4v"}) {
        EXPECT_EQ(SubtitleContainerFor("", extension), SubtitleContainer::Mp4) << extension;
    }
    // .webm and .mka are close relatives of Matroska but still count as None, as does a name
    // without an extension.
    for (const char* extension : {".avi", ".wmv", ".3gp", ".flv", ".webm", ".mpg", ".mka", ""}) {
        EXPECT_EQ(SubtitleContainerFor("", extension), SubtitleContainer::None) << extension;
    }
    EXPECT_EQ(SubtitleContainerFor("matroska", ".avi"), SubtitleContainer::Matroska);
    EXPECT_EQ(SubtitleContainerFor("ipod", ".avi"), SubtitleContainer::Mp4);
    EXPECT_EQ(SubtitleContainerFor("avi", ".mkv"), SubtitleContainer::None);
}

TEST(SubtitleArguments, MapEachTrackAndNameItsEncoder) {
    const std::vector<SubtitleChoice> choices = {{1, "mov_text", "Name with = and \"quotes\""},
                                                 {3, "mov_text", ""}};
    // Two numberings meet here. The maps use the input's indexes, 1 and 3, within input file 2,
    // while the encoder and title options count the output's subtitle tracks, 0 and 1. The "?"
    // lets FFmpeg go on if the track is not there. An empty title adds no metadata option, and
    // quotes pass unescaped because each word is an argument of its own.
    EXPECT_EQ(converter::SubtitleArguments(choices, 2),
              (Words{"-map", "2:s:1?", "-map", "2:s:3?", "-c:s:0", "mov_text", "-metadata:s:s:0",
                     "handler_name=Name with = and \"quotes\"", "-c:s:1", "mov_text"}));
    for (const char* option : {"-c:s:0", "-metadata:s:s:12"}) {
        EXPECT_TRUE(converter::IsSubtitleOption(option)) << option;
    }
    // The near misses: options without a stream specifier, and one for a video stream's metadata.
    for (const char* option : {"-c:v", "-c", "-metadata", "-metadata:s:v:0", "-map"}) {
        EXPECT_FALSE(converter::IsSubtitleOption(option)) << option;
    }
}

// The translation asks for the input's tracks only where it maps them: an
// AVI, a sound file or a choice of the user's never pays for the look.
struct JobCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must differ from
    // the other rows.
    const char* name;
    Words legacy;
    const char* destination;
    bool asks;
};

// The upper-case .MOV shows that case does not matter. A forced muxer decides in both directions,
// and the user's own -map or -sn switches the mapping off even for a Matroska file.
const JobCase kJobCases[] = {
    {"Mp4", {"-vcodec", "libx264"}, "/o/clip.mp4", true},
    {"QuickTime", {}, "/o/clip.MOV", true},
    {"Matroska", {"-vcodec", "libx265"}, "/o/clip.mkv", true},
    {"ForcedMatroska", {"-f", "matroska"}, "/o/clip.avi", true},
    {"Avi", {"-vcodec", "mpeg4"}, "/o/clip.avi", false},
    {"Mobile", {"-vcodec", "h263"}, "/o/clip.3gp", false},
    {"Wmv", {}, "/o/clip.wmv", false},
    {"Flv", {}, "/o/clip.flv", false},
    {"Sound", {"-acodec", "aac"}, "/o/song.m4a", false},
    {"ForcedAvi", {"-f", "avi"}, "/o/clip.mkv", false},
    {"OwnStreamChoice", {"-map", "0:v"}, "/o/clip.mkv", false},
    {"NoSubtitles", {"-sn"}, "/o/clip.mkv", false},
};

class SubtitleJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(SubtitleJob, AsksForTheInputsTracksOnlyWhereItMapsThem) {
    const JobCase& job = GetParam();
    bool asked = false;
    // The callback stands in for the look into the input; it notes that it was called and reports
    // one Subrip track, which both MP4 and Matroska accept.
    const converter::ModernOptions options =
        converter::TranslateOptions(job.legacy, job.destination, [&] {
            asked = true;
            return std::vector<SubtitleTrack>{{SubtitleCodec::Subrip, {}}};
        });
    EXPECT_EQ(asked, job.asks);
    EXPECT_EQ(options.subtitles.size(), job.asks ? 1u : 0u);
    // The "0:s:0?" word appears only if that one track was mapped, so it has to agree with the
    // callback having been asked.
    const bool maps = std::find(options.arguments.begin(), options.arguments.end(), "0:s:0?") !=
                      options.arguments.end();
    EXPECT_EQ(maps, job.asks);
}

INSTANTIATE_TEST_SUITE_P(Jobs, SubtitleJob, ::testing::ValuesIn(kJobCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SubtitleJob, TracksFollowThePictureAndTheSound) {
    const converter::ModernOptions options =
        converter::TranslateOptions({"-vcodec", "libx264"}, "/o/clip.mp4", [] {
            return std::vector<SubtitleTrack>{{SubtitleCodec::DvdSubtitle, {}},
                                              {SubtitleCodec::Subrip, "English"}};
        });
    // Only the first ten words are compared, up to the subtitle title; the codec options after
    // them are not this test's concern. The DVD track is dropped, so input track 1 becomes output
    // track 0.
    const Words start(options.arguments.begin(), options.arguments.begin() + 10);
    EXPECT_EQ(start, (Words{"-map", "0:V:0?", "-map", "0:a:0?", "-map", "0:s:1?", "-c:s:0",
                            "mov_text", "-metadata:s:s:0", "handler_name=English"}));
}

}  // namespace
