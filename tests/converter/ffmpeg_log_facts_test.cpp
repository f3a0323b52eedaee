// What the tool learns of its input and output from FFmpeg's log alone.
#include "converter/ffmpeg_log_facts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace converter {
namespace {

// What a log gives of one file: nothing, or these facts.
struct Told {
    // When this is false the facts must be absent altogether, and ExpectTold does not look at the
    // other fields.
    bool told = false;
    // Empty while told is true means that the file was described but its length was given as N/A.
    std::optional<double> seconds;
    // False for an estimated length and also for an unknown one.
    bool trusted = false;
    // An attached cover picture does not count as video.
    bool video = false;
    bool audio = false;
    // In the order of the streams in the log, with repeats kept.
    std::vector<SubtitleCodec> subtitles = {};
};

struct LogCase {
    const char* name;
    std::string log;
    Told input;
    // Stays {} for a log that has no "Output #0" section.
    Told output;  // with 2.5 s written
};

// gtest finds this by argument-dependent lookup and prints the short name in a failure, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const LogCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kHeader =
    "[info] ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers\n"
    "[info]   libavformat    59. 27.100 / 59. 27.100\n";
// The duration reads as 0 * 3600 + 1 * 60 + 2.5 = 62.5 seconds.
const std::string kWavInput =
    "[info] Input #0, wav, from 'file:/tmp/in.wav':\n"
    "[info]   Metadata:\n"
    "[info]     encoder         : Lavf59.27.100\n"
    "[info]   Duration: 00:01:02.50, bitrate: 1412 kb/s\n"
    "[info]   Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, stereo\n";
// The mapping line also begins with "Stream #0:0" but describes no stream of either file. The size
// line says 0.52 s and ends in a carriage return; the expected output length is still 2.5, because
// it comes from the argument of Output() and not from the log.
const std::string kMp3Output =
    "[info] Stream mapping:\n"
    "[info]   Stream #0:0 -> #0:0 (pcm_s16le (native) -> mp3 (libmp3lame))\n"
    "[info] Output #0, mp3, to 'file:/tmp/.out.mp3':\n"
    "[info]   Metadata:\n"
    "[info]     TSSE            : Lavf59.27.100\n"
    "[info]   Stream #0:0: Audio: mp3, 44100 Hz, stereo, s16p, 128 kb/s\n"
    "[info]     Metadata:\n"
    "[info]       encoder         : Lavc59.37.100 libmp3lame\n"
    "[info] size=       9kB time=00:00:00.52 bitrate= 141.2kbits/s speed=4.99x    \r\n"
    "[info] video:0kB audio:9kB subtitle:0kB other streams:0kB muxing overhead: 5.2%\n";

// Position decides what a line means. The bitrate warning makes the length untrusted when it comes
// before the "Input #0" line, and changes nothing when it comes after the input's description. A
// second Duration below a stream does not replace the first, so 1.0 stays and 08:00:00 is ignored.
// The continued lines of a tag lack the "[info]" prefix, so neither their 99 hours nor their h264
// stream counts. An input line without a Duration line gives no facts at all.
const LogCase kLogCases[] = {
    {"SoundToSound",
     kHeader + kWavInput + kMp3Output,
     {true, 62.5, true, false, true},
     {true, 2.5, true, false, true}},
    {"VideoWithCoverAndSound",
     kHeader + "[info] Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'file:/tmp/clip.mp4':\n"
               "[info]   Duration: 01:00:00.04, start: 0.000000, bitrate: 532 kb/s\n"
               "[info]   Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), 1280x720\n"
               "[info]   Stream #0:1(eng): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz\n"
               "[info]   Stream #0:2: Video: mjpeg (Baseline), yuvj420p, 90k tbn (attached pic)\n"
               "[info] Stream mapping:\n"
               "[mpeg4 @ 0x5639] [warning] too many threads/slices (16), reducing to 15\n"
               "[info] Output #0, avi, to 'file:/tmp/.clip.avi':\n"
               "[info]   Stream #0:0: Video: mpeg4 (FMP4 / 0x34504D46), yuv420p, 320x240\n"
               "[info]   Stream #0:1: Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, stereo\n",
     {true, 3600.04, true, true, true},
     {true, 2.5, true, true, true}},
    {"OnlyACoverIsNoVideo",
     kHeader + "[info] Input #0, mp3, from 'file:/tmp/song.mp3':\n"
               "[info]   Duration: 00:03:00.00, start: 0.025057, bitrate: 128 kb/s\n"
               "[info]   Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s\n"
               "[info]   Stream #0:1: Video: png, rgb24(pc), 500x500, 90k tbn (attached pic)\n",
     {true, 180.0, true, false, true},
     {}},
    {"EstimatedLengthIsNotTrusted",
     kHeader +
         "[mp3 @ 0x55d0] [warning] Estimating duration from bitrate, this may be inaccurate\n" +
         kWavInput,
     {true, 62.5, false, false, true},
     {}},
    {"UnknownLength",
     kHeader + "[info] Input #0, mpegts, from 'file:/tmp/live.ts':\n"
               "[info]   Duration: N/A, start: 1.400000, bitrate: N/A\n"
               "[info]   Stream #0:0[0x100]: Audio: mp2, 48000 Hz, stereo, fltp, 192 kb/s\n",
     {true, std::nullopt, false, false, true},
     {}},
    // A stand-in or a quiet FFmpeg: the tool must read the files itself.
    {"NoLengthToldIsNothingTold", "[info] Input #0, wav, from '/tmp/in.wav':\n", {}, {}},
    // A stream's tags come after the length.
    {"AStreamsTagsCannotTellALength",
     kHeader + "[info] Input #0, wav, from 'file:/tmp/in.wav':\n"
               "[info]   Duration: 00:00:01.00, bitrate: 1412 kb/s\n"
               "[info]   Stream #0:0: Audio: pcm_s16le\n"
               "[info]     Metadata:\n"
               "[info]       b\n"
               "[info]   Duration: 08:00:00.00, x\n",
     {true, 1.0, true, false, true},
     {}},
    {"ATagCannotTellALengthOrAStream",
     kHeader + "[info] Input #0, wav, from 'file:/tmp/in.wav':\n"
               "[info]   Metadata:\n"
               "[info]     title           : a\n"
               "                    :   Duration: 99:00:00.00, x\n"
               "                    :   Stream #0:5: Video: h264\n"
               "[info]   Duration: 00:00:02.00, bitrate: 1412 kb/s\n",
     {true, 2.0, true, false, false},
     {}},
    {"AWarningAfterTheInputIsNotTheDemuxers",
     kHeader + kWavInput +
         "[mp3 @ 0x55d0] [warning] Estimating duration from bitrate, this may be inaccurate\n",
     {true, 62.5, true, false, true},
     {}},
    {"SubtitleTracksWithTheirCodecs",
     kHeader + "[info] Input #0, matroska,webm, from 'file:/tmp/film.mkv':\n"
               "[info]   Duration: 00:00:04.00, start: 0.000000, bitrate: 300 kb/s\n"
               "[info]   Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p, 160x120\n"
               "[info]   Stream #0:1(eng): Subtitle: subrip\n"
               "[info]     Metadata:\n"
               "[info]       title           : English\n"
               "[info]   Stream #0:2(ger): Subtitle: hdmv_pgs_subtitle, 160x120\n"
               "[info]   Stream #0:3: Subtitle: ass (default)\n"
               "[info] Stream mapping:\n"
               "[info] Output #0, mp4, to 'file:/tmp/.film.mp4':\n"
               "[info]   Stream #0:0: Video: mpeg4 (mp4v / 0x7634706D), yuv420p, 160x120\n"
               "[info]   Stream #0:1(eng): Subtitle: mov_text (tx3g / 0x67337874)\n"
               "[info]   Stream #0:2: Subtitle: mov_text (tx3g / 0x67337874) (default)\n",
     {true,
      4.0,
      true,
      true,
      false,
      {SubtitleCodec::Subrip, SubtitleCodec::PgsSubtitle, SubtitleCodec::Ass}},
     {true, 2.5, true, true, false, {SubtitleCodec::MovText, SubtitleCodec::MovText}}},
};

void ExpectTold(const std::optional<MediaFacts>& facts, const Told& told) {
    // A fatal failure leaves only this function, so the caller still goes on to check the output
    // after a wrong input.
    ASSERT_EQ(facts.has_value(), told.told);
    if (!facts) {
        return;
    }
    EXPECT_TRUE(facts->opened);
    EXPECT_EQ(facts->seconds.has_value(), told.seconds.has_value());
    // The comparison above does not stop on a mismatch, so both values are tested again before
    // they are read.
    if (facts->seconds && told.seconds) {
        // A length put together from hours, minutes and seconds, such as 3600.04, need not equal
        // the literal to the last bit.
        EXPECT_NEAR(*facts->seconds, *told.seconds, 1e-9);
    }
    EXPECT_EQ(facts->secondsTrusted, told.trusted);
    EXPECT_EQ(facts->video.present, told.video);
    EXPECT_EQ(facts->audio.present, told.audio);
    // Tracks are reduced to their codecs so that one comparison covers their number, order and
    // kind.
    std::vector<SubtitleCodec> subtitles;
    for (const SubtitleTrack& track : facts->subtitles) {
        subtitles.push_back(track.codec);
        // The title stays empty even for the track whose metadata says "English": the log is used
        // for the codecs only.
        EXPECT_EQ(track.title, "");
    }
    EXPECT_EQ(subtitles, told.subtitles);
}

TEST(LogCanDescribeTest, RefusesANameWithALineBreak) {
    // Quotes, commas and blanks are harmless because they stay within the one line that names the
    // file. A line feed would end that line, and the rest of the name would then read as a
    // Duration line of FFmpeg's own. A carriage return is refused as well.
    EXPECT_TRUE(LogCanDescribe("/tmp/my song's, \"best\" take.wav"));
    EXPECT_FALSE(LogCanDescribe("/tmp/a\n[info]   Duration: 09:00:00.00.wav"));
    EXPECT_FALSE(LogCanDescribe("/tmp/a\rb.wav"));
}

class FfmpegLogFactsTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(FfmpegLogFactsTest, TellsWhatFfmpegSaidOfItsFiles) {
    // One object is fed the whole log in order, and both files are asked for only after the last
    // line, so the output section must not disturb what was learned of the input.
    FfmpegLogFacts facts;
    std::istringstream lines(GetParam().log);
    for (std::string line; std::getline(lines, line);) {
        // getline removes the line feed, so it is put back and Feed gets each line with its
        // ending, including the carriage return of the size line.
        facts.Feed(line + "\n");
    }
    ExpectTold(facts.Input(), GetParam().input);
    ExpectTold(facts.Output(2.5), GetParam().output);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Logs, FfmpegLogFactsTest, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace converter
