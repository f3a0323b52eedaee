/*
 * Follows a job in segments from FFmpeg's frame listing to the final join, checking the plans and
 * command lines as plain values without running FFmpeg. The listing gives each frame's start in
 * seconds, the job's options decide whether it can be cut at all, and the plan divides the frame
 * indices into half-open ranges. Those ranges and times then yield one call for each segment, one
 * for the sound, a concat list and the call that joins them. The helpers `Frames`, `Options` and
 * `OptionValues` build the inputs and pick the values of one option out of a call, so the order of
 * unrelated words does not matter.
 */
#include "converter/segment_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using converter::InputFrames;
using converter::ModernOptions;
using converter::Segment;
using converter::StreamsMade;
using Words = std::vector<std::string>;

// Evenly spaced frames from 0, `rate` a second.
InputFrames Frames(std::size_t count, double rate, bool audio = true) {
    InputFrames frames;
    for (std::size_t i = 0; i < count; ++i) {
        frames.starts.push_back(double(i) / rate);
    }
    // The end of the last frame and not its start: 90 frames at 30 a second start at 0 to 2.9667
    // and end at 3.0. The last segment's length depends on it.
    frames.end = double(count) / rate;
    frames.hasAudio = audio;
    return frames;
}

ModernOptions Options(Words arguments) {
    ModernOptions options;
    options.arguments = std::move(arguments);
    return options;
}

const Words kWmv = {"-map", "0:V:0?", "-map", "0:a:0?", "-c:v",  "wmv2", "-ac",
                    "2",    "-q:v",   "2",    "-vf",    "yadif", "-c:a", "libmp3lame"};
// Unlike `kWmv` this sets an output frame rate. It can be cut only if the input already has that
// rate, since FFmpeg would otherwise drop or repeat frames and the indices would no longer match.
const Words kXvid = {"-map", "0:V:0?",  "-map",       "0:a:0?", "-b:v",
                     "360k", "-r",      "30000/1001", "-vf",    "yadif,scale=w=320:h=240",
                     "-c:v", "libxvid", "-c:a",       "mp2"};

TEST(FrameListing, ReadsThePicturesTimesInDisplayOrderAndWhetherThereIsSound) {
    // The columns are stream, decoding time, display time, duration, size and checksum. The
    // display times come in decoding order, 0, 3003, 1001, 2002, and have to be sorted. The line
    // of stream 1 must add no frame, and the extra field at the end of one line must not upset the
    // reading.
    const std::string listing =
        "#tb 0: 1/30000\n#media_type 0: video\n#tb 1: 1/44100\n#media_type 1: audio\n"
        "0,      -2002,          0,     1001,     4951, 0xff7c3383\n"
        "1,          0,          0,     1024,      200, 0x00000001\n"
        "0,      -1001,       3003,     1001,      900, 0x00000002, F=0x0\n"
        "0,          0,       1001,     1001,      800, 0x00000003\n"
        "0,       1001,       2002,     1001,      700, 0x00000004\n";
    const posix::Result<InputFrames> frames = converter::ParseFrameListing(listing);
    ASSERT_TRUE(frames) << frames.Error();
    ASSERT_EQ(frames->starts.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(frames->starts[i], i * 1001 / 30000.0, 1e-9);
    }
    // The last frame shown starts at 3003 and lasts 1001 ticks: 4004 / 30000 = 0.133467 seconds.
    EXPECT_NEAR(frames->end, 4 * 1001 / 30000.0, 1e-9);
    EXPECT_TRUE(frames->hasAudio);
}

TEST(FrameListing, RefusesAPictureWithoutTimestampsOrWithoutFrames) {
    // The display time here is the smallest 64-bit number, FFmpeg's mark for no timestamp. Taken
    // as a time it would put the frame far before the start.
    EXPECT_FALSE(converter::ParseFrameListing(
        "#tb 0: 1/25\n#media_type 0: video\n0, 0, -9223372036854775808, 1, 10, 0x1\n"));
    EXPECT_FALSE(converter::ParseFrameListing("#tb 0: 1/25\n#media_type 0: video\n"));
    EXPECT_FALSE(converter::ParseFrameListing(""));
}

struct CuttableCase {
    const char* name;
    Words arguments;
    StreamsMade expected;
    Words inputOptions;
    bool cuttable;
};

// Has to be in the same namespace as the struct for GoogleTest to find it; failures then show the
// case's name and not its bytes.
void PrintTo(const CuttableCase& c, std::ostream* out) {
    *out << c.name;
}

class Cuttable : public ::testing::TestWithParam<CuttableCase> {};

TEST_P(Cuttable, OnlyJobsWhoseFramesCanBeCutExactly) {
    EXPECT_EQ(converter::CuttableJob(Options(GetParam().arguments), GetParam().expected,
                                     GetParam().inputOptions),
              GetParam().cuttable);
}

// SoundOnly clears the first flag, the picture; TimeCutOrStretched clears the third. Either one
// rules cutting out.
const StreamsMade kWhole = {true, true, true};

// What rules a job out is mostly a broken match between input and output frames. `yadif=1` sends a
// frame for each field and so doubles the count, where plain `yadif` keeps it; the user's `-ss 3`
// moves the start. Two passes share statistics on the whole picture, which a segment does not
// have. `-filter:v` is the same option as `-vf`, so it would compete with the filter chain each
// segment needs for its trim.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cuttable,
    ::testing::Values(
        CuttableCase{"Wmv", kWmv, kWhole, {}, true}, CuttableCase{"Xvid", kXvid, kWhole, {}, true},
        CuttableCase{"ManyThreadEncoder", {"-c:v", "libx264", "-crf", "18"}, kWhole, {}, false},
        CuttableCase{"SoundOnly", {"-c:a", "libmp3lame", "-vn"}, {false, true, true}, {}, false},
        CuttableCase{"TimeCutOrStretched", kWmv, {true, true, false}, {}, false},
        CuttableCase{"InputOptionsOfTheUser", kWmv, kWhole, {"-ss", "3"}, false},
        CuttableCase{"YadifSendingFields", {"-c:v", "mpeg4", "-vf", "yadif=1"}, kWhole, {}, false},
        CuttableCase{"TwoPass", {"-c:v", "mpeg4", "-pass", "1"}, kWhole, {}, false},
        CuttableCase{"ItsOwnPictureFilterOption",
                     {"-c:v", "mpeg4", "-filter:v", "hflip"},
                     kWhole,
                     {},
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// `segments` is the expected count, where 0 means the plan is empty and the job runs uncut.
struct PlanCase {
    const char* name;
    InputFrames frames;
    Words arguments;
    converter::SegmentLimits limits;
    std::size_t segments;
};

void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << c.name;
}

class Plan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plan, CutsOnlyWhereItGainsAndStaysExact) {
    const std::vector<Segment> segments = converter::PlanSegments(
        GetParam().frames, Options(GetParam().arguments), GetParam().limits);
    ASSERT_EQ(segments.size(), GetParam().segments);
    // Every frame in exactly one segment, in order.
    std::size_t next = 0;
    for (const Segment& segment : segments) {
        EXPECT_EQ(segment.first, next);
        // No segment may be empty; together with the check above, the ranges join without gap or
        // overlap.
        EXPECT_GT(segment.end, segment.first);
        next = segment.end;
    }
    // An empty plan covers no frames by design, so the total is compared only when there are
    // segments.
    if (!segments.empty()) {
        EXPECT_EQ(next, GetParam().frames.starts.size());
    }
}

// Moves one frame of 1800 by 0.01 seconds, which makes the gaps around it 0.0433 and 0.0233 in
// place of 0.0333. Order, count and end stay the same, so only a check of the spacing can notice.
InputFrames Uneven() {
    InputFrames frames = Frames(1800, 30);
    frames.starts[900] += 0.01;
    return frames;
}

// The limits are the number of processors and the shortest worthwhile segment in seconds. 1800
// frames at 30000/1001 last 60.06 seconds: with {8, 4} there is room for 15 segments and the 8
// processors decide, with {15, 10} there is room for 6 and the length decides. 200 frames at 30
// last 6.67 seconds, room for one segment of 4, and a single segment gains nothing, so the plan is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, Plan,
    ::testing::Values(
        PlanCase{"OneSegmentAProcessor", Frames(1800, 30000 / 1001.0), kWmv, {8, 4}, 8},
        PlanCase{"NoLongerThanWorthwhile", Frames(1800, 30000 / 1001.0), kWmv, {15, 10}, 6},
        PlanCase{"NoProcessorsGiven", Frames(1800, 30), kWmv, {0, 4}, 0},
        PlanCase{"OneProcessor", Frames(1800, 30), kWmv, {1, 4}, 0},
        PlanCase{"TooShortToGain", Frames(200, 30), kWmv, {8, 4}, 0},
        PlanCase{"TheSameFrameRate", Frames(1800, 30000 / 1001.0), kXvid, {4, 4}, 4},
        PlanCase{"AnotherFrameRate", Frames(1800, 30), kXvid, {4, 4}, 0},
        PlanCase{"FramesNotEvenlySpaced", Uneven(), kWmv, {4, 4}, 0},
        PlanCase{"ForcedOnAShortInput", Frames(90, 30), kWmv, {3, 1}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives the word after each occurrence of the option, in order, and nothing if it is absent. The
// last word is not tested as a name, because no value can follow it.
Words OptionValues(const Words& arguments, const std::string& name) {
    Words values;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == name) {
            values.push_back(arguments[i + 1]);
        }
    }
    return values;
}

TEST(SegmentCall, ReadsFromTheFrameBeforeToTheFrameAfterAndKeepsItsOwnFrames) {
    const InputFrames frames = Frames(90, 30);
    // The times lie half a frame away from the nearest frame start, so rounding to six decimals
    // cannot add or lose a frame.
    const Words middle = converter::SegmentArguments("ffmpeg", "/in/clip.mp4", Options(kWmv),
                                                     frames, {30, 60}, "/out/.s.wmv");
    // Half way between frames 28 and 29; up to half way between 60 and 61.
    EXPECT_EQ(OptionValues(middle, "-ss"), Words{"0.950000"});
    // From 0.95 to 2.016667, half way between frame 60 at 2.0 and frame 61 at 2.033333.
    EXPECT_EQ(OptionValues(middle, "-t"), Words{"1.066667"});
    const auto input = std::find(middle.begin(), middle.end(), "-i");
    ASSERT_NE(input, middle.end());
    // Before `-i` the option seeks in the input; after it, FFmpeg would decode everything up to
    // that point and throw it away.
    EXPECT_LT(std::find(middle.begin(), middle.end(), "-ss"), input);
    // Frames 29 to 60 are read, 32 in all. `yadif` comes first because it looks at the
    // neighbouring frames; the trim then drops the first and the last and leaves frames 30 to 59.
    // `setpts` makes the segment start at 0.
    EXPECT_EQ(OptionValues(middle, "-vf"),
              Words{"yadif,trim=start_frame=1:end_frame=31,setpts=PTS-STARTPTS"});
    // The sound's map is gone, and the picture's has lost its question mark, so an input without a
    // picture is an error and not skipped.
    EXPECT_EQ(OptionValues(middle, "-map"), Words{"0:V:0"});
    EXPECT_NE(std::find(middle.begin(), middle.end(), "-an"), middle.end());
    EXPECT_EQ(OptionValues(middle, "-c:v"), Words{"wmv2"});
    EXPECT_EQ(middle.back(), "file:/out/.s.wmv");

    // No frame comes before the first segment, so there is no seek and the trim starts at 0. The
    // length is half way between frame 30 at 1.0 and frame 31 at 1.033333.
    const Words first = converter::SegmentArguments(
        "ffmpeg", "/in/clip.mp4", Options({"-c:v", "mpeg4"}), frames, {0, 30}, "/out/.s.wmv");
    EXPECT_EQ(OptionValues(first, "-ss"), Words{});
    EXPECT_EQ(OptionValues(first, "-t"), Words{"1.016667"});
    EXPECT_EQ(OptionValues(first, "-vf"),
              Words{"trim=start_frame=0:end_frame=30,setpts=PTS-STARTPTS"});
    const Words last = converter::SegmentArguments("ffmpeg", "/in/clip.mp4", Options(kWmv), frames,
                                                   {60, 90}, "/out/.s.wmv");
    // Nothing follows the last segment, so it reads to the end of the input without a limit.
    EXPECT_EQ(OptionValues(last, "-t"), Words{});
}

TEST(SoundCall, TakesTheSoundAloneWithoutThePicturesOptions) {
    // `kXvid` carries a picture bitrate, frame rate and filter chain, which gives this call
    // something to leave out.
    const Words sound =
        converter::SoundArguments("ffmpeg", "/in/clip.mp4", Options(kXvid), "/out/.a.avi");
    EXPECT_EQ(OptionValues(sound, "-map"), Words{"0:a:0"});
    EXPECT_EQ(OptionValues(sound, "-vf"), Words{});
    EXPECT_EQ(OptionValues(sound, "-r"), Words{});
    EXPECT_EQ(OptionValues(sound, "-c:a"), Words{"mp2"});
    EXPECT_NE(std::find(sound.begin(), sound.end(), "-vn"), sound.end());
}

TEST(JoinCall, CopiesThePiecesWithTheInputsMetadata) {
    // The inputs are numbered in order: 0 the list of segments, 1 the sound, 2 the original, which
    // is there for its metadata.
    const Words join =
        converter::JoinArguments("ffmpeg", "/out/.l.wmv", "/out/.a.wmv", "/in/clip.mp4",
                                 Frames(90, 30), Options({"-f", "asf"}), "/out/.clip.wmv");
    EXPECT_EQ(OptionValues(join, "-itsoffset"), Words{});
    EXPECT_EQ(OptionValues(join, "-i"),
              (Words{"file:/out/.l.wmv", "file:/out/.a.wmv", "file:/in/clip.mp4"}));
    EXPECT_EQ(OptionValues(join, "-map"), (Words{"0:v:0", "1:a:0"}));
    EXPECT_EQ(OptionValues(join, "-map_metadata"), Words{"2"});
    EXPECT_EQ(OptionValues(join, "-c:v"), Words{"copy"});
    EXPECT_EQ(OptionValues(join, "-c:a"), Words{"copy"});
    // The first format belongs to the list as an input, the second to the output file.
    EXPECT_EQ(OptionValues(join, "-f"), (Words{"concat", "asf"}));
    EXPECT_EQ(join.back(), "file:/out/.clip.wmv");
    // A picture that starts after the sound starts there again.
    InputFrames late = Frames(90, 30, false);
    for (double& start : late.starts) {
        start += 0.5;
    }
    // An empty sound path means there is no sound input, so the original moves up from input 2 to
    // input 1.
    const Words silent = converter::JoinArguments("ffmpeg", "/out/.l.wmv", "", "/in/clip.mp4", late,
                                                  Options({}), "/out/.clip.wmv");
    EXPECT_EQ(OptionValues(silent, "-itsoffset"), Words{"0.500000"});
    // `-itsoffset` applies to the input that follows it, so it has to stand before the list's.
    EXPECT_LT(std::find(silent.begin(), silent.end(), "-itsoffset"),
              std::find(silent.begin(), silent.end(), "concat"));
    EXPECT_EQ(OptionValues(silent, "-map"), Words{"0:v:0"});
    EXPECT_EQ(OptionValues(silent, "-map_metadata"), Words{"1"});
}

// A job to MP4 that takes the input's second and third subtitle tracks.
ModernOptions WithSubtitles() {
    ModernOptions options;
    // The numbers count the input's subtitle tracks from 0, so 1 and 2 are the second and third.
    // The second entry has no title.
    options.subtitles = {{1, "mov_text", "Deutsch"}, {2, "mov_text", ""}};
    options.arguments = {"-map", "0:V:0?", "-map", "0:a:0?"};
    const Words tracks = converter::SubtitleArguments(options.subtitles, 0);
    options.arguments.insert(options.arguments.end(), tracks.begin(), tracks.end());
    options.arguments.insert(options.arguments.end(), {"-c:v", "mpeg4", "-c:a", "aac"});
    return options;
}

TEST(SubtitleTracks, StayOutOfThePiecesAndComeFromTheInputInTheJoin) {
    const ModernOptions options = WithSubtitles();
    const InputFrames frames = Frames(90, 30);
    for (const Words& piece :
         {converter::SegmentArguments("ffmpeg", "/in/clip.mkv", options, frames, {30, 60},
                                      "/out/.s.mp4"),
          converter::SoundArguments("ffmpeg", "/in/clip.mkv", options, "/out/.a.mp4")}) {
        // Catches subtitle maps, codecs and metadata at once, such as `0:s:1?`, `-c:s:0` and
        // `-metadata:s:s:0`. The output `file:/out/.s.mp4` does not match, as a slash follows its
        // colon.
        EXPECT_EQ(std::count_if(
                      piece.begin(), piece.end(),
                      [](const std::string& word) { return word.find(":s") != std::string::npos; }),
                  0);
        EXPECT_NE(std::find(piece.begin(), piece.end(), "-sn"), piece.end());
        // Taking out the subtitle options must leave the codec options of picture and sound in
        // place.
        EXPECT_EQ(OptionValues(piece, "-c:v").size() + OptionValues(piece, "-c:a").size(), 2u);
    }
    const Words join = converter::JoinArguments("ffmpeg", "/out/.l.mp4", "/out/.a.mp4",
                                                "/in/clip.mkv", frames, options, "/out/.c.mp4");
    EXPECT_EQ(OptionValues(join, "-map"), (Words{"0:v:0", "1:a:0", "2:s:1?", "2:s:2?"}));
    // Codec and metadata options count the output's subtitle tracks, from 0, while the maps above
    // keep the input's numbers 1 and 2.
    EXPECT_EQ(OptionValues(join, "-c:s:0"), Words{"mov_text"});
    EXPECT_EQ(OptionValues(join, "-c:s:1"), Words{"mov_text"});
    EXPECT_EQ(OptionValues(join, "-metadata:s:s:0"), Words{"handler_name=Deutsch"});
    // Each stream has one codec option, so FFmpeg needs to pick none.
    EXPECT_EQ(OptionValues(join, "-c"), Words{});
    const Words silent = converter::JoinArguments("ffmpeg", "/out/.l.mp4", "", "/in/clip.mkv",
                                                  frames, options, "/out/.c.mp4");
    // Without sound the original is input 1, and the subtitle maps have to follow it.
    EXPECT_EQ(OptionValues(silent, "-map"), (Words{"0:v:0", "1:s:1?", "1:s:2?"}));
}

TEST(ConcatList, NamesEachPieceWithItsExactLength) {
    // The first piece lasts from frame 0 to the start of frame 45, 45 / 30 = 1.5 seconds. The
    // second has no frame 90 to measure to and uses the input's end: 3.0 - 1.5. The stated lengths
    // place each next piece, whatever length the files themselves report.
    EXPECT_EQ(converter::ConcatList({".a.wmv", ".b.wmv"}, Frames(90, 30), {{0, 45}, {45, 90}}),
              "ffconcat version 1.0\nfile .a.wmv\nduration 1.500000\nfile .b.wmv\n"
              "duration 1.500000\n");
}

TEST(ConcatList, TakesOnlyNamesThatNeedNoQuoting) {
    EXPECT_TRUE(converter::PlainListName(".segment.quorvane-Ab12cd34Ef56gh78.wmv"));
    // Names go into the list bare, as the expected text above shows. A space would end the name, a
    // quote or backslash has a meaning of its own in the list, and a line break would begin a new
    // directive.
    for (const char* name : {"", "a b.wmv", "a'b.wmv", "a\nfile /etc/passwd", "x\\y"}) {
        EXPECT_FALSE(converter::PlainListName(name)) << name;
    }
}

}  // namespace
