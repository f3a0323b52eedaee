// The judgement of a finished conversion, given the facts, and the readers
// of those facts that need no FFmpeg program: the log-line recogniser, the
// streams an option set makes, and the probe on files that are no media.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "converter/legacy_options.h"
#include "converter/media_probe.h"
#include "converter/result_check.h"
#include "tests/support/process_support.h"

namespace converter {

// googletest finds this by argument-dependent lookup, so it has to stand in the namespace of
// StreamsMade. Failures in the Streams tests then show named values.
void PrintTo(const StreamsMade& made, std::ostream* out) {
    *out << "{video " << made.video << ", audio " << made.audio << ", full length "
         << made.fullLength << ", subtitles " << made.subtitles << "}";
}

}  // namespace converter

namespace {

using converter::CheckResult;
using converter::ExpectedStreams;
using converter::IsWriteErrorLine;
using converter::MediaFacts;
using converter::ResultFacts;
using converter::StreamsMade;
using test_support::TemporaryDirectory;
using test_support::WriteFile;

// Loaded once for the test's process.
MediaFacts ProbeMedia(const std::string& path) {
    // Initialised on the first call and kept until the process ends, together with the error if
    // loading failed.
    static const posix::Result<converter::DemuxerLibrary> library =
        converter::DemuxerLibrary::Load();
    EXPECT_TRUE(library) << library.Error();
    return library ? converter::ProbeMedia(*library, path) : MediaFacts{};
}
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// ---------------------------------------------------------------------------
// The decision
// ---------------------------------------------------------------------------

MediaFacts Media(double seconds, bool video, bool audio, bool trusted = true) {
    // Both streams get the container's length, so a case in which they differ has to change the
    // facts afterwards, as ShortSoundTrack does.
    MediaFacts facts;
    facts.opened = true;
    facts.seconds = seconds;
    // With false the length is a mere estimate, and the check may not hold a result against it.
    facts.secondsTrusted = trusted;
    // An absent stream has no length at all, which is different from a length of 0.
    facts.video = {video, video ? std::optional(seconds) : std::nullopt};
    facts.audio = {audio, audio ? std::optional(seconds) : std::nullopt};
    return facts;
}

// Sets the reason alone and leaves `opened` and the streams at their defaults, as for a file the
// probe could not read.
MediaFacts Unreadable(const std::string& error) {
    MediaFacts facts;
    facts.error = error;
    return facts;
}

// The order is video, audio, full length; the number of subtitle tracks is left at its default.
constexpr StreamsMade kVideoPreset = {true, true, true};
constexpr StreamsMade kSoundPreset = {false, true, true};
// Full length is false here: the options themselves shorten the result, so a short one is no sign
// of damage.
constexpr StreamsMade kCutPreset = {true, true, false};

// Describes a run without trouble: status and write error keep their defaults, and the size is
// just some number above 0. The With... helpers then spoil one fact at a time.
ResultFacts Facts(MediaFacts input, MediaFacts result, StreamsMade expected = kVideoPreset) {
    ResultFacts facts;
    facts.resultBytes = 4096;
    facts.input = std::move(input);
    facts.result = std::move(result);
    facts.expected = expected;
    return facts;
}

// Takes the facts by value and returns the changed copy, so the helpers can be nested:
// WithBytes(WithStatus(...), 0) gives a run that both failed and left nothing.
ResultFacts WithStatus(ResultFacts facts, int status) {
    facts.ffmpegStatus = status;
    return facts;
}

ResultFacts WithWriteError(ResultFacts facts, std::string line) {
    // Given as the whole log line; the check takes the part that names the cause out of it.
    facts.writeError = std::move(line);
    return facts;
}

ResultFacts WithBytes(ResultFacts facts, std::uintmax_t bytes) {
    facts.resultBytes = bytes;
    return facts;
}

// A clip whose sound stops before its picture: 20 s of video, 12 s of audio.
MediaFacts ShortSoundTrack() {
    MediaFacts facts = Media(20, true, true);
    // The container and the video keep their 20 s, so a check that looked at these for a sound
    // preset would take 12 s of sound for a loss.
    facts.audio.seconds = 12;
    return facts;
}

// Clears the length in all three places; clearing the container's alone would leave the streams'
// lengths to compare.
MediaFacts WithoutLength(MediaFacts facts) {
    facts.seconds.reset();
    facts.video.seconds.reset();
    facts.audio.seconds.reset();
    return facts;
}

// `count` subtitle tracks of text.
MediaFacts WithSubtitles(MediaFacts facts, std::size_t count) {
    // Replaces the list instead of adding to it; the tracks have no title.
    facts.subtitles.assign(count, {converter::SubtitleCodec::Subrip, {}});
    return facts;
}

// The fourth value is the number of subtitle tracks the options take from the input.
constexpr StreamsMade kTwoSubtitles = {true, true, true, 2};

// Removes all lengths and puts the container's back, as for formats that give no length for each
// stream.
MediaFacts ContainerLengthOnly(const MediaFacts& facts) {
    MediaFacts container = WithoutLength(facts);
    container.seconds = facts.seconds;
    return container;
}

// No reason means that the result must be accepted; otherwise the text must match exactly.
struct DecisionCase {
    const char* name;
    ResultFacts facts;
    std::optional<std::string> reason;
};

// The cases fix the order of judgement as well as the verdicts. A run with status 69 that left 0
// bytes is reported by its status, not as empty, since the first cause tells the user more than
// what followed from it.
std::vector<DecisionCase> DecisionCases() {
    const MediaFacts clip = Media(20, true, true);
    // Serves both as an input without picture and as a result that lost it: a missing video stream
    // counts against the result when the input had one.
    const MediaFacts sound = Media(20, false, true);
    // A result is too short when it lacks both a second or more and over 5 %. So 9.1 s of 10 pass,
    // being 0.9 s short though that is 9 %; 96 s of 100 pass at 4 %; 94 s of 100 fail at 6 %.
    // Messages round to whole seconds, 7.6 becoming 0:08, and show hours when needed: 3725 s is
    // 1:02:05. For a sound preset the audio track's length is the measure, so 12 s from
    // ShortSoundTrack pass and 6 s do not.
    return {
        {"CompleteVideoResult", Facts(clip, clip), std::nullopt},
        {"FfmpegFailed", WithStatus(Facts(clip, clip), 1), "FFmpeg ended with status 1"},
        {"StatusBeforeEverythingElse", WithBytes(WithStatus(Facts(clip, clip), 69), 0),
         "FFmpeg ended with status 69"},
        {"WriteErrorDespiteStatusZero",
         WithWriteError(Facts(clip, clip),
                        "[error] Error writing trailer of /out/.clip.Xy12ab.mp3: No space left on "
                        "device"),
         "the result could not be written completely: No space left on device"},
        {"EmptyResult", WithBytes(Facts(clip, Unreadable("Invalid argument")), 0),
         "the result is empty"},
        {"UnreadableResult", Facts(clip, Unreadable("Invalid data found when processing input")),
         "the result cannot be read back: Invalid data found when processing input"},
        {"VideoPresetResultWithoutPicture", Facts(clip, sound), "the result holds no video stream"},
        {"VideoPresetResultWithoutSound", Facts(clip, Media(20, true, false)),
         "the result holds no audio stream"},
        {"VideoPresetOnSoundInput", Facts(sound, sound), std::nullopt},
        {"SoundPresetOnVideoInput", Facts(clip, sound, kSoundPreset), std::nullopt},
        {"InputUnreadableRequiresNothing", Facts(Unreadable("x"), sound), std::nullopt},
        {"TruncatedInput", Facts(clip, Media(8, true, true)),
         "the result is 0:08 long, the input 0:20: the input may be damaged"},
        {"ShortByRoundedSeconds", Facts(clip, Media(7.6, true, true)),
         "the result is 0:08 long, the input 0:20: the input may be damaged"},
        {"OverAnHour", Facts(Media(3725, true, true), Media(1800, true, true)),
         "the result is 30:00 long, the input 1:02:05: the input may be damaged"},
        {"EstimatedInputLengthNeverFails", Facts(Media(48, false, true, false), sound),
         std::nullopt},
        {"ShortByLessThanASecond", Facts(Media(10, true, true), Media(9.1, true, true)),
         std::nullopt},
        {"ShortByLessThanFivePercent", Facts(Media(100, true, true), Media(96, true, true)),
         std::nullopt},
        {"ShortByMoreThanFivePercentOfALongInput",
         Facts(Media(100, true, true), Media(94, true, true)),
         "the result is 1:34 long, the input 1:40: the input may be damaged"},
        {"OptionsCutTheLength", Facts(clip, Media(5, true, true), kCutPreset), std::nullopt},
        {"SoundOnlyResultOfAShortSoundTrack",
         Facts(ShortSoundTrack(), Media(12, false, true), kSoundPreset), std::nullopt},
        {"SoundOnlyResultShorterThanItsTrack",
         Facts(ShortSoundTrack(), Media(6, false, true), kSoundPreset),
         "the result is 0:06 long, the input 0:12: the input may be damaged"},
        {"ResultWithoutLength", Facts(clip, WithoutLength(clip)), std::nullopt},
        {"InputLengthOnlyFromTheContainer", Facts(ContainerLengthOnly(clip), Media(8, true, true)),
         "the result is 0:08 long, the input 0:20: the input may be damaged"},
        {"SubtitleTracksTaken",
         Facts(WithSubtitles(clip, 3), WithSubtitles(clip, 2), kTwoSubtitles), std::nullopt},
        {"SubtitleTrackLost", Facts(WithSubtitles(clip, 3), WithSubtitles(clip, 1), kTwoSubtitles),
         "the result holds 1 of the 2 subtitle tracks taken from the input"},
        {"InputReadByFfmpegWithFewerSubtitleTracks",
         Facts(WithSubtitles(clip, 1), WithSubtitles(clip, 1), kTwoSubtitles), std::nullopt},
        {"SubtitleTracksOfAnUnreadInput", Facts(Unreadable("x"), clip, kTwoSubtitles),
         std::nullopt},
    };
}

// The parameter holds the facts complete, so these tests touch neither files nor FFmpeg.
class Decision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(Decision, AcceptsOrNamesTheReason) {
    // An accepted result gives an empty error, so both outcomes are checked by one comparison of
    // texts.
    EXPECT_EQ(CheckResult(GetParam().facts).Error(), GetParam().reason.value_or(""));
}

// The names become parts of test names: letters and digits only, and no two alike.
INSTANTIATE_TEST_SUITE_P(Cases, Decision, ::testing::ValuesIn(DecisionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Judged from the input and the options alone, before there is any result to look at.
struct MissingStreamsCase {
    const char* name;
    StreamsMade expected;
    MediaFacts input;
    std::optional<std::string> reason;
};

// Lets googletest print a failing parameter by its name and not as raw bytes.
void PrintTo(const MissingStreamsCase& c, std::ostream* out) {
    *out << c.name;
}

// The input is refused when it has none of the streams the options make. One of two is enough: a
// video preset on sound alone passes, and so does one on a silent video. The message names
// whatever was wanted, thus "video or audio" when both were.
std::vector<MissingStreamsCase> MissingStreamsCases() {
    const MediaFacts picture = Media(20, true, false);
    const MediaFacts sound = Media(20, false, true);
    // Opened and with a length, but without streams; this differs from an unreadable input, of
    // which nothing is known and which therefore is not refused here.
    const MediaFacts neither = Media(20, false, false);
    const StreamsMade pictureOnly = {true, false, true};
    // Neither stream is certain, so even an input without both gives no reason to refuse.
    const StreamsMade unknownContainer = {false, false, true};
    return {
        {"SoundPresetOnSilentVideo", kSoundPreset, picture, "the input has no audio"},
        {"PicturePresetOnSound", pictureOnly, sound, "the input has no video"},
        {"VideoPresetOnNeither", kVideoPreset, neither, "the input has no video or audio"},
        {"VideoPresetOnSound", kVideoPreset, sound, std::nullopt},
        {"VideoPresetOnSilentVideo", kVideoPreset, picture, std::nullopt},
        {"SoundPresetOnSound", kSoundPreset, sound, std::nullopt},
        {"UnreadInput", kSoundPreset, Unreadable("Invalid data"), std::nullopt},
        {"OptionsLeaveTheStreamsOpen", unknownContainer, neither, std::nullopt},
    };
}

class MissingStreams : public ::testing::TestWithParam<MissingStreamsCase> {};

// Calls InputHasStreams directly; CheckResult is not involved.
TEST_P(MissingStreams, NameWhatTheInputLacks) {
    EXPECT_EQ(converter::InputHasStreams(GetParam().expected, GetParam().input).Error(),
              GetParam().reason.value_or(""));
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingStreams, ::testing::ValuesIn(MissingStreamsCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// FFmpeg's log lines
// ---------------------------------------------------------------------------

struct LogLine {
    // A line as it stands in the log, possibly with a level in brackets, a component's prefix or
    // progress text before the message.
    const char* line;
    bool writeError;
};

// In the forms FFmpeg 5.1 writes them, with and without "-loglevel level".
constexpr LogLine kLogLines[] = {
    {"Error writing trailer of /out/.song.k3J9aa.mp3: No space left on device", true},
    {"[error] Error writing trailer of tiny/out.mov: No space left on device", true},
    {"Error closing file /out/.song.k3J9aa.mp3: No space left on device", true},
    {"[error] Error closing file /out/.clip.aaaaaa.avi: Input/output error", true},
    {"av_interleaved_write_frame(): No space left on device", true},
    {"[error] av_interleaved_write_frame(): Input/output error", true},
    {"frame=    1 fps=0.0 q=3.9 size=      10kB time=00:00:00.10 bitrate= 799.7kbits/s "
     "speed=0.676x    \rav_interleaved_write_frame(): Input/output error",
     true},
    {"av_interleaved_write_frame(): File too large", true},
    {"[tee @ 0x55d0c5a3c2c0] Slave 'out.mp3': error writing header: Disk quota exceeded", true},
    // Later FFmpeg versions.
    {"Error submitting a packet to the muxer: No space left on device", true},
    {"[out#0/mp4 @ 0x5581c3a0] Error muxing a packet", true},
    {"frame= 1180 fps=464 q=-1.0 Lsize=    1234kB time=00:00:47.20 bitrate= 214.2kbits/s "
     "speed=18.6x",
     false},
    {"size=     469kB time=00:00:30.00 bitrate= 128.0kbits/s speed=  61x    ", false},
    {"Output #0, mp3, to '/out/No space left on device.mp3':", false},
    {"Input #0, avi, from 'file:/in/Error writing trailer.avi':", false},
    {"file:/in/Error closing file.avi: Invalid data found when processing input", false},
    {"[info] Conversion failed!", false},
    {"[mp3 @ 0x55d0c5a3c2c0] Estimating duration from bitrate, this may be inaccurate", false},
    {"Error while decoding stream #0:1: Invalid data found when processing input", false},
    {"video:0kB audio:469kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: "
     "0.052070%",
     false},
    {"[", false},
    {"", false},
};

// The false cases matter as much as the true ones: a line wrongly taken for a write error would
// make a good conversion fail.
class WriteErrorLine : public ::testing::TestWithParam<LogLine> {};

// Searching for a phrase anywhere in the line would not do: file names such as "No space left on
// device.mp3" or "Error writing trailer.avi" contain them in harmless lines. Yet the message need
// not start the line, as it may follow a prefix or a carriage return. The lone "[" and the empty
// line test a prefix that never closes and one that is not there.
TEST_P(WriteErrorLine, IsRecognisedOnlyWhenTheOutputWasNotWritten) {
    EXPECT_EQ(IsWriteErrorLine(GetParam().line), GetParam().writeError);
}

// Without a name function googletest numbers the cases from 0, so a line put into the middle of
// the table renames those after it.
INSTANTIATE_TEST_SUITE_P(Ffmpeg51, WriteErrorLine, ::testing::ValuesIn(kLogLines));

// ---------------------------------------------------------------------------
// The streams the options make
// ---------------------------------------------------------------------------

struct OptionCase {
    // Becomes the test's name, so it must be unique and free of punctuation.
    const char* name;
    // In the program's old dialect; the test has them translated before it asks for the streams.
    Words legacy;
    const char* destination;
    // Options that stand before the input. They matter because "-ss" there skips the start and so
    // shortens the result.
    Words inputOptions;
    // What may be demanded of the result. False means "not certain", not "must be absent".
    StreamsMade made;
    // The input's subtitle tracks, as the probe tells them.
    std::vector<converter::SubtitleTrack> subtitles = {};
};

// Two text tracks and one of bitmaps. MP4 takes the two text tracks, Matroska all three and AVI
// none, so the counts 2, 3 and 0 in the table show which were left out.
const std::vector<converter::SubtitleTrack> kTextAndBitmap = {
    {converter::SubtitleCodec::Subrip, "English"},
    {converter::SubtitleCodec::PgsSubtitle, {}},
    {converter::SubtitleCodec::Ass, {}},
};

// Each case bears on one of three questions. Which container is meant: an extension for sound
// alone beats a forced video muxer, and of "-target" and "-f" the later wins. Which streams are
// certain: "-map" or an unknown extension leaves both open, and Ogg promises sound only. Whether
// the length stays whole: "-t", "-frames:v", "-ss", sound filters, setpts and labelled graphs give
// that up, while plain scaling and deinterlacing keep it.
const OptionCase kOptionCases[] = {
    {"AviPreset",
     {"-b", "360", "-vcodec", "xvid", "-acodec", "mp3"},
     "/o/clip.avi",
     {},
     {true, true, true}},
    {"MobilePreset",
     {"-vcodec", "h263", "-s", "176x144", "-acodec", "amr_nb"},
     "/o/clip.3gp",
     {},
     {true, true, true}},
    {"Mp3Preset", {"-ab", "128", "-acodec", "mp3"}, "/o/song.mp3", {}, {false, true, true}},
    {"UpperCaseExtension", {"-acodec", "pcm_s16le"}, "/o/SONG.WAV", {}, {false, true, true}},
    {"SoundOnlyExtensionWinsOverForcedVideoMuxer",
     {"-f", "avi"},
     "/o/song.mp3",
     {},
     {false, true, true}},
    {"ForcedSoundMuxer", {"-f", "mp3"}, "/o/clip.avi", {}, {false, true, true}},
    {"Target", {"-target", "pal-dvd"}, "/o/clip.mpg", {}, {true, true, true}},
    {"LastContainerChoiceWins",
     {"-target", "vcd", "-f", "adts"},
     "/o/clip.mpg",
     {},
     {false, true, true}},
    {"NoSound", {"-an"}, "/o/clip.avi", {}, {true, false, true}},
    {"NoPicture", {"-vn"}, "/o/clip.avi", {}, {false, true, true}},
    {"OwnStreamChoice", {"-map", "0:a"}, "/o/clip.avi", {}, {false, false, true}},
    {"UnknownContainer", {}, "/o/clip.xyz", {}, {false, false, true}},
    {"MaybePictureInOgg", {}, "/o/clip.ogg", {}, {false, true, true}},
    {"LengthLimited", {"-t", "10"}, "/o/clip.avi", {}, {true, true, false}},
    {"FramesLimited", {"-frames:v", "10"}, "/o/clip.avi", {}, {true, true, false}},
    {"StartSkippedBeforeTheInput", {}, "/o/clip.avi", {"-ss", "5"}, {true, true, false}},
    {"Deinterlaced", {"-deinterlace"}, "/o/clip.avi", {}, {true, true, true}},
    {"ScaledAndDeinterlaced",
     {"-deinterlace", "-vf", "scale=320:240"},
     "/o/clip.avi",
     {},
     {true, true, true}},
    {"TimeStretched", {"-vf", "setpts=2*PTS"}, "/o/clip.avi", {}, {true, true, false}},
    {"FilterGraph", {"-vf", "[in]scale=320:240[out]"}, "/o/clip.avi", {}, {true, true, false}},
    {"SoundFiltered", {"-af", "volume=2"}, "/o/song.mp3", {}, {false, true, false}},
    // The subtitle tracks mapped are ours, not a choice of the user's.
    {"SubtitlesIntoMp4", {}, "/o/clip.mp4", {}, {true, true, true, 2}, kTextAndBitmap},
    {"SubtitlesIntoMatroska", {}, "/o/clip.mkv", {}, {true, true, true, 3}, kTextAndBitmap},
    {"NoSubtitlesIntoAvi", {}, "/o/clip.avi", {}, {true, true, true, 0}, kTextAndBitmap},
    {"NoSubtitlesWithOwnStreamChoice",
     {"-map", "0:a"},
     "/o/clip.mkv",
     {},
     {false, false, true, 0},
     kTextAndBitmap},
};

class Streams : public ::testing::TestWithParam<OptionCase> {};

// Demanding too much would refuse good results, so where the options leave a doubt the expected
// value is false.
TEST_P(Streams, AreRequiredOnlyWhereTheOptionsCertainlyMakeThem) {
    const OptionCase& option = GetParam();
    // The subtitle tracks are supplied through a callback, the place where a real conversion would
    // have the input probed.
    const converter::ModernOptions modern = converter::TranslateOptions(
        option.legacy, option.destination, [&] { return option.subtitles; });
    // The original destination is passed again because its extension has a say beside the
    // translated options.
    EXPECT_EQ(ExpectedStreams(modern, option.destination, option.inputOptions), option.made);
}

INSTANTIATE_TEST_SUITE_P(Options, Streams, ::testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The probe on files made here
// ---------------------------------------------------------------------------

// 8 kHz mono 16-bit silence: a header that tells the length.
std::string Wave(std::uint32_t seconds) {
    // With two bytes to a sample a second takes 16000 bytes, the figure the cut in
    // ACutWavIsAsLongAsItsHeaderSays is reckoned with.
    constexpr std::uint32_t kRate = 8000;
    const std::uint32_t dataBytes = kRate * 2 * seconds;
    std::string wave;
    // Chunk names are exactly four bytes without a terminator, which is why "fmt " has a trailing
    // space.
    auto text = [&](const char* word) { wave.append(word, 4); };
    // Writes the lowest byte first, as RIFF demands on any machine. For Wave(2) the size 36 +
    // 32000 = 32036, or 0x7D24, becomes 24 7D 00 00.
    auto number = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            wave.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    text("RIFF");
    // The size of what follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's head make 36, then the samples.
    number(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    // The length of the format chunk's body: 2 + 2 + 4 + 4 + 2 + 2 bytes, the six numbers that
    // follow.
    number(16, 4);
    number(1, 2);  // PCM
    number(1, 2);  // mono
    number(kRate, 4);
    // Bytes per second, from which a reader gets the length: 32000 data bytes at 16000 a second
    // are 2 s.
    number(kRate * 2, 4);
    // Bytes per sample frame, one channel of two bytes; the next number gives the bits of a
    // sample.
    number(2, 2);
    number(16, 2);
    text("data");
    // The length the probe goes by. It stays as written here even when a test cuts the samples off
    // afterwards.
    number(dataBytes, 4);
    // Zero is silence for signed 16-bit samples.
    wave.append(dataBytes, '\0');
    return wave;
}

// These tests write their own small files, so they need FFmpeg's demuxing library but not its
// program.
class Probe : public ::testing::Test {
  protected:
    fs::path File(const std::string& name) const { return dir_.Path() / name; }

    TemporaryDirectory dir_;
};

TEST_F(Probe, ReadsLengthAndStreamsFromTheHeader) {
    WriteFile(File("tone.wav"), Wave(2));
    const MediaFacts facts = ProbeMedia(File("tone.wav"));
    ASSERT_TRUE(facts.opened) << facts.error;
    // Must hold before the length is dereferenced in the next check.
    ASSERT_TRUE(facts.seconds.has_value());
    EXPECT_NEAR(*facts.seconds, 2.0, 0.01);
    EXPECT_TRUE(facts.secondsTrusted);
    EXPECT_TRUE(facts.audio.present);
    EXPECT_FALSE(facts.video.present);
}

TEST_F(Probe, ReadsTheSubtitleTracksOfASubRipFile) {
    WriteFile(File("words.srt"), "1\n00:00:00,500 --> 00:00:01,500\nHello\n");
    const MediaFacts facts = ProbeMedia(File("words.srt"));
    ASSERT_TRUE(facts.opened) << facts.error;
    // The whole list is compared, so a second track or an unexpected title would fail too.
    EXPECT_EQ(facts.subtitles,
              (std::vector<converter::SubtitleTrack>{{converter::SubtitleCodec::Subrip, {}}}));
    EXPECT_FALSE(facts.video.present);
    EXPECT_FALSE(facts.audio.present);
}

TEST_F(Probe, ACutWavIsAsLongAsItsHeaderSays) {
    std::string cut = Wave(3);
    // Takes off 2 s of samples, 32000 bytes. Of the 48000 that the header still announces 16000
    // remain, or 1 s.
    cut.resize(cut.size() - 2 * 8000 * 2);
    WriteFile(File("cut.wav"), cut);
    const MediaFacts facts = ProbeMedia(File("cut.wav"));
    ASSERT_TRUE(facts.opened) << facts.error;
    EXPECT_NEAR(facts.seconds.value_or(0), 3.0, 0.01);
    // The stream's own length is checked beside the container's, since a sound preset is judged by
    // the audio track.
    EXPECT_NEAR(facts.audio.seconds.value_or(0), 3.0, 0.01);
    // Trusted even though the samples are missing: this is what lets the check notice that a cut
    // WAV gave too short a result.
    EXPECT_TRUE(facts.secondsTrusted);
}

TEST_F(Probe, RefusesWhatIsNoMediaWithFfmpegsReason) {
    WriteFile(File("empty.mp3"), "");
    WriteFile(File("notes.avi"), "shopping list: milk, bread\n");
    // Three ways to fail: no bytes at all, text under a media extension, and a file that was not
    // written above.
    for (const char* name : {"empty.mp3", "notes.avi", "missing.avi"}) {
        const MediaFacts facts = ProbeMedia(File(name));
        EXPECT_FALSE(facts.opened) << name;
        EXPECT_FALSE(facts.error.empty()) << name;
    }
    // A missing file has to be told apart from a damaged one, so here the wording is checked and
    // not just that there is some.
    EXPECT_EQ(ProbeMedia(File("missing.avi")).error, "No such file or directory");
}

TEST_F(Probe, NeverWaitsOnAFifo) {
    // Nobody writes into this pipe, so an ordinary open for reading would block until a writer
    // came. A probe that opened it would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(File("stuck.avi").c_str(), 0600), 0);
    const MediaFacts facts = ProbeMedia(File("stuck.avi"));
    EXPECT_FALSE(facts.opened);
    // The reason names the kind of file, which can be learned without opening it.
    EXPECT_EQ(facts.error, "not a regular file");
}

// Restores the working directory the test started in.
class WorkingDirectory {
  public:
    // The old directory is read in the initialiser, before the body changes it; the other way
    // round there would be nothing to return to.
    explicit WorkingDirectory(const fs::path& path) : previous_(fs::current_path()) {
        fs::current_path(path);
    }
    ~WorkingDirectory() { fs::current_path(previous_); }
    // A copy would set the directory a second time, at a moment nobody expects.
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    fs::path previous_;
};

// The names have to reach the probe bare. With a folder before them they would begin with a slash
// and no longer look like a protocol.
TEST_F(Probe, ReadsANameThatLooksLikeAProtocolAsALocalFile) {
    // FFmpeg would fetch "http:..." over the network and read "concat:a|b"
    // as two other files.
    for (const char* name : {"http:served.wav", "concat:tone.wav|tone.wav"}) {
        // The files with the odd names last 2 s and tone.wav 3 s, so the length alone tells which
        // file was read.
        WriteFile(File(name), Wave(2));
    }
    // Makes the parts of the "concat:" name exist; a probe that followed the protocol would then
    // open them and report a length other than 2 s.
    WriteFile(File("tone.wav"), Wave(3));
    // Destroyed at the end of the test body, before the fixture's folder is, so the process has
    // left that folder by the time it goes.
    const WorkingDirectory inside(dir_.Path());
    for (const char* name : {"http:served.wav", "concat:tone.wav|tone.wav"}) {
        // The plain name, not File(name): it is resolved against the working directory set above.
        const MediaFacts facts = ProbeMedia(name);
        ASSERT_TRUE(facts.opened) << name << ": " << facts.error;
        EXPECT_NEAR(facts.seconds.value_or(0), 2.0, 0.01) << name;
    }
}

}  // namespace
