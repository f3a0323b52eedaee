// Every preset through quorvane-cli and the converter tool with the real
// FFmpeg, each result checked with ffprobe against the preset catalogue.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "converter/converter_tool.h"
#include "tests/support/process_support.h"

namespace {

using test_support::ChildProgram;
using test_support::DirectoryEntries;
using test_support::ProcessAlive;
using test_support::ProcessResult;
using test_support::ReadFile;
using test_support::TemporaryDirectory;
using test_support::WaitFor;
using test_support::WriteFile;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// The clip: detailed, noisy picture at 640x360 and 25 frames/s, two
// different tones in stereo at 44.1 kHz, two seconds.
constexpr int kClipWidth = 640;
constexpr int kClipHeight = 360;
// Written as ffprobe prints it, because the rates are compared as text.
constexpr std::string_view kClipRate = "25/1";
constexpr int kClipSampleRate = 44100;
constexpr double kClipSeconds = 2.0;
// The picture is input 0 and the sound input 1, which the maps in SetUpTestSuite rely on. The
// noise gives the encoders enough detail to spend their bit rate on.
const Words kClipSources = {
    "-f", "lavfi", "-i", "testsrc2=s=640x360:r=25:d=2,noise=alls=10:allf=t",
    "-f", "lavfi", "-i", "aevalsrc=sin(440*2*PI*t)|sin(660*2*PI*t):s=44100:d=2"};

// One row of the matrix: the preset to run and what ffprobe must report about its result. An empty
// videoCodec means that the file must hold no picture when made from the clip, and the other
// picture columns are then not looked at.
struct Expected {
    std::string_view preset;
    std::string_view extension;
    std::string_view container;  // ffprobe's format name, with the brand of ISO files
    std::string_view videoCodec;
    int width;
    int height;
    std::string_view frameRate;
    int videoKbps;  // 0: the preset leaves the bit rate to the encoder
    std::string_view audioCodec;
    int sampleRate;
    int channels;
    double audioKbps;  // 0: left to the encoder
};

// Facts joins the format name and the brand with a slash. A brand is four characters long and
// padded with spaces, so the blanks in "qt  " and "M4A " are part of the value.
constexpr std::string_view kIsoMp4 = "mov,mp4,m4a,3gp,3g2,mj2/isom";
constexpr std::string_view kIsoMov = "mov,mp4,m4a,3gp,3g2,mj2/qt  ";
constexpr std::string_view kIso3gp = "mov,mp4,m4a,3gp,3g2,mj2/3gp4";
constexpr std::string_view kIso3g2 = "mov,mp4,m4a,3gp,3g2,mj2/3g2a";
constexpr std::string_view kIsoM4a = "mov,mp4,m4a,3gp,3g2,mj2/M4A ";
constexpr std::string_view kNtsc = "30000/1001";
constexpr int kW = kClipWidth;
constexpr int kH = kClipHeight;
constexpr std::string_view kSame = kClipRate;
constexpr int kCd = kClipSampleRate;

// What the catalogue asks for; what it leaves open keeps the clip's value.
// The MPEG-4 part 2 encoders (mpeg4 and libxvid) both read back as "mpeg4".
const Expected kMatrix[] = {
    {"AVI (MPEG4-DivX-Compatible)", ".avi", "avi", "mpeg4", 320, 240, kNtsc, 360, "mp2", 22050, 2,
     48},
    {"AVI (MPEG4-DivX-Best Quality)", ".avi", "avi", "mpeg4", 320, 240, kNtsc, 360, "mp2", kCd, 2,
     0},
    {"AVI (MPEG4-XviD-Compatible)", ".avi", "avi", "mpeg4", 320, 240, kNtsc, 360, "mp2", 22050, 2,
     48},
    {"AVI (MPEG4-XviD-Best Quality)", ".avi", "avi", "mpeg4", 320, 240, kNtsc, 360, "mp2", kCd, 2,
     0},
    {"iPOD Video (320x240) MPEG4", ".mpg", kIsoMp4, "mpeg4", 320, 240, kSame, 512, "aac", kCd, 2,
     64},
    {"iPOD Video2 (640x480) MPEG4", ".mpg", kIsoMp4, "mpeg4", 640, 480, kSame, 1200, "aac", kCd, 2,
     80},
    {"iPhone Video", ".mpg", kIsoMp4, "mpeg4", 320, 240, kSame, 1200, "aac", kCd, 2, 80},
    {"iPOD Nano (MP3)", ".mp3", "mp3", "", 0, 0, "", 0, "mp3", kCd, 2, 0},
    {"iPOD Mini (MP3)", ".mp3", "mp3", "", 0, 0, "", 0, "mp3", kCd, 2, 0},
    {"iPOD Shuffle (MP3)", ".mp3", "mp3", "", 0, 0, "", 0, "mp3", kCd, 2, 0},
    {"MPEG (Max Compatible)", ".mpg", "mpeg", "mpeg1video", kW, kH, kNtsc, 0, "mp2", kCd, 2, 0},
    {"MPEG (Best Quality)", ".mpg", "mpeg", "mpeg1video", kW, kH, kNtsc, 0, "mp2", kCd, 2, 0},
    {"WMV(WindowsMedia-Compatible)", ".wmv", "asf", "wmv2", kW, kH, kSame, 0, "mp3", kCd, 2, 0},
    {"WMV(WindowsMedia-Best Quality)", ".wmv", "asf", "wmv2", kW, kH, kSame, 0, "mp3", kCd, 2, 0},
    {"RM (RealONE/RealPlayer)", ".rm", "rm", "rv20", kW, kH, kSame, 0, "ac3", kCd, 2, 0},
    {"QuickTime MOV", ".mov", kIsoMov, "mpeg4", 320, 240, kNtsc, 360, "aac", kCd, 2, 48},
    {"FLV (Flash Live Video)", ".flv", "flv", "flv1", 352, 288, "25/1", 360, "mp3", 22050, 1, 64},
    {"Sony PSP (Normal)", ".avi", "avi", "mpeg4", 368, 208, kNtsc, 512, "aac", 24000, 2, 64},
    {"Sony PSP (Excellent Quality)", ".avi", "avi", "mpeg4", 368, 208, kNtsc, 768, "aac", 24000, 2,
     64},
    {"Sony PSP (Minimal Size)", ".avi", "avi", "mpeg4", 160, 112, kNtsc, 216, "aac", 24000, 2, 64},
    {"Sony PSP (PSP AVC)", ".avi", "avi", "h264", 368, 208, kNtsc, 400, "aac", 48000, 2, 128},
    {"Zune MPEG-4 Video", ".avi", "avi", "mpeg4", 320, 240, kNtsc, 1500, "aac", 48000, 2, 128},
    {"Zune MPEG-4 AVC", ".avi", "avi", "h264", 320, 240, kNtsc, 1500, "aac", 48000, 2, 64},
    {"Zune WMV", ".wmv", "asf", "wmv2", 320, 240, kNtsc, 1500, "mp3", 48000, 2, 128},
    // AMR-NB's highest rate, 12.2 kbit/s, is the nearest not above the 48 asked for.
    {"3GP (for Mobile)", ".3gp", kIso3gp, "h263", 176, 144, "11/1", 120, "amr_nb", 8000, 1, 12.2},
    {"3G2 (for Mobile)", ".3g2", kIso3g2, "mpeg4", 176, 144, "11/1", 120, "amr_nb", 8000, 1, 12.2},
    {"WAVE Sound (WAV)", ".wav", "wav", "", 0, 0, "", 0, "pcm_s16le", 41000, 2, 1312},
    {"MP3 Sound (MP3)", ".mp3", "mp3", "", 0, 0, "", 0, "mp3", kCd, 2, 128},
    // Today's formats: quality-based video (no bit rate to check), the clip's
    // size kept (a limit never enlarges it); Opus always runs at 48 kHz.
    {"MP4 (H.264-AAC-Original Size)", ".mp4", kIsoMp4, "h264", kW, kH, kSame, 0, "aac", kCd, 2,
     160},
    {"MP4 (H.264-AAC-1080p)", ".mp4", kIsoMp4, "h264", kW, kH, kSame, 0, "aac", kCd, 2, 160},
    {"MP4 (H.264-AAC-720p)", ".mp4", kIsoMp4, "h264", kW, kH, kSame, 0, "aac", kCd, 2, 160},
    // Opus spends what the sound needs: the two tones take more than asked.
    {"WebM (VP9-Opus)", ".webm", "matroska,webm", "vp9", kW, kH, kSame, 0, "opus", 48000, 2, 0},
    {"MKV (H.265-AAC)", ".mkv", "matroska,webm", "hevc", kW, kH, kSame, 0, "aac", kCd, 2, 160},
    {"MP4 (AV1-Opus)", ".mp4", kIsoMp4, "av1", kW, kH, kSame, 0, "opus", 48000, 2, 0},
    {"M4A Sound (AAC)", ".m4a", kIsoM4a, "", 0, 0, "", 0, "aac", kCd, 2, 192},
    {"FLAC Sound (FLAC)", ".flac", "flac", "", 0, 0, "", 0, "flac", kCd, 2, 0},
    {"Opus Sound (Opus)", ".opus", "ogg", "", 0, 0, "", 0, "opus", 48000, 2, 160},
    {"Ogg Sound (Vorbis)", ".ogg", "ogg", "", 0, 0, "", 0, "vorbis", kCd, 2, 0},
    {"MP3 (best, V0)", ".mp3", "mp3", "", 0, 0, "", 0, "mp3", kCd, 2, 0},
    {"WMA", ".wma", "asf", "", 0, 0, "", 0, "mp3", 48000, 2, 128},
};

// GoogleTest finds this by its name and argument type and uses it to show a parameter. Without it
// a failure would print the raw bytes of the struct.
void PrintTo(const Expected& expected, std::ostream* out) {
    *out << expected.preset;
}

// What is known of one stream: the fields ffprobe lists for it, and the span and size added up
// from its packets. The two times start far apart the wrong way round, so that the first packet
// sets both. A stream without packets keeps a negative span, which the length check rejects.
struct StreamFacts {
    std::map<std::string, std::string> fields;
    double firstTime = 1e9;
    double endTime = -1e9;
    double bytes = 0;

    double Seconds() const { return endTime - firstTime; }
    // Bits over seconds over a thousand: 12000 bytes in 2 seconds are 48 kbit/s.
    double Kbps() const { return bytes * 8 / Seconds() / 1000; }
};

// Streams are kept by type and not by index, so two of the same type would share an entry: the
// later one's fields would stand and the packets of both would be added up.
struct MediaFacts {
    std::string container;
    double duration = 0;
    std::map<std::string, StreamFacts> byType;  // "video", "audio"
};

// ffprobe's flat output puts text in quotes and leaves numbers bare, and both come through here.
// The length check keeps a lone quote from being cut.
std::string Unquoted(const std::string& value) {
    return value.size() >= 2 && value.front() == '"' ? value.substr(1, value.size() - 2) : value;
}

// Makes the clips, runs the programs and reads the results for the suites below. The clips live in
// clipDir_ and are shared by the tests of one suite; what a test writes goes to its own dir_. The
// derived suites inherit SetUpTestSuite, so each of them builds the clips anew and removes them at
// its end.
class MediaTest : public ::testing::Test {
  protected:
    // Done once per suite, because the clips are just read and encoding them for each test would
    // cost time.
    static void SetUpTestSuite() {
        clipDir_ = std::make_unique<TemporaryDirectory>();
        Ffmpeg(kClipSources,
               {"-map", "0:v", "-map", "1:a", "-c:v", "mpeg4", "-q:v", "3", "-c:a", "pcm_s16le"},
               Clip());
        // Opens both sources but maps just the sound, which gives an input without any picture
        // stream.
        Ffmpeg(kClipSources, {"-map", "1:a", "-c:a", "pcm_s16le"}, SoundClip());
    }
    static void TearDownTestSuite() { clipDir_.reset(); }

    static fs::path Clip() { return clipDir_->Path() / "clip.mkv"; }
    static fs::path SoundClip() { return clipDir_->Path() / "sound.wav"; }

    // Returns nothing because ASSERT needs a void function; a failure leaves this helper and not
    // its caller. The input options come before the output options, as FFmpeg applies options to
    // the file that follows them. The log lies beside the output, so the output should not go into
    // a folder whose entries are checked.
    static void Ffmpeg(const Words& inputs, const Words& options, const fs::path& output) {
        Words arguments = {"-nostdin", "-v", "error", "-y"};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(output);
        const ProcessResult result = test_support::RunProgram(
            test_support::ProgramOnPath("ffmpeg"), arguments, {}, output.string() + ".log");
        ASSERT_EQ(result.status, 0) << result.output;
    }

    // The runs of a test share one log in dir_, outside the "out" folder, so it does not disturb
    // the checks of that folder's entries.
    ProcessResult Run(const std::string& program, const Words& arguments) const {
        return test_support::RunProgram(program, arguments, {}, dir_.Path() / "run.log");
    }

    ProcessResult Cli(const std::string& preset, const fs::path& input, const fs::path& out) const {
        return Run(QUORVANE_CLI, {"--preset", preset, "--output-dir", out, input});
    }

    // A failed ffprobe marks the test as failed but still returns its output. The callers then go
    // on with whatever lines there are.
    std::string Probe(const Words& arguments) const {
        const ProcessResult result = Run(test_support::ProgramOnPath("ffprobe"), arguments);
        EXPECT_EQ(result.status, 0) << result.output;
        return result.output;
    }

    // Reads one ffprobe listing line by line, such as streams.stream.0.codec_name="mp3". The
    // stream fields are gathered by index first, since a stream's type may come after other fields
    // of it, and are filed by type once all lines are read.
    MediaFacts Facts(const fs::path& file) const {
        MediaFacts facts;
        std::map<std::string, std::map<std::string, std::string>> streams;
        std::istringstream lines(
            Probe({"-v", "error", "-show_entries",
                   "format=format_name,duration:format_tags=major_brand:stream=index,codec_type,"
                   "codec_name,width,height,avg_frame_rate,sample_rate,channels,"
                   "sample_aspect_ratio",
                   "-of", "flat", file}));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t equals = line.find('=');
            const std::string key = line.substr(0, equals);
            const std::string value = Unquoted(line.substr(equals + 1));
            if (key == "format.format_name") {
                // Puts the name in front of what is there, while the brand is appended, so the
                // result is "name/brand" whichever line comes first.
                facts.container = value + facts.container;
            } else if (key == "format.tags.major_brand") {
                facts.container += "/" + value;
            } else if (key == "format.duration") {
                facts.duration = std::stod(value);
            } else if (key.rfind("streams.stream.", 0) == 0) {
                // 15 is the length of "streams.stream.". In "streams.stream.0.codec_name" the next
                // dot is at 16, which gives the index "0" and the field "codec_name".
                const std::size_t dot = key.find('.', 15);
                streams[key.substr(15, dot - 15)][key.substr(dot + 1)] = value;
            }
        }
        for (const auto& [index, fields] : streams) {
            facts.byType[fields.at("codec_type")].fields = fields;
        }
        // Needs the finished stream map, because a packet names its stream by index and the totals
        // are kept by type.
        AddPackets(file, streams, facts);
        return facts;
    }

    // Each stream's span and size from its packets, which every container has.
    // AVI leaves the presentation time of reordered H.264 frames open; their
    // decoding time serves as well for a span.
    void AddPackets(const fs::path& file,
                    const std::map<std::string, std::map<std::string, std::string>>& streams,
                    MediaFacts& facts) const {
        // Without the section name a line holds just the values, for example
        // "0,0.040000,0.040000,0.040000,5120". The loop below depends on this order of the five
        // fields.
        std::istringstream lines(Probe({"-v", "error", "-show_entries",
                                        "packet=stream_index,pts_time,dts_time,duration_time,size",
                                        "-of", "csv=p=0", file}));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string index, pts, dts, duration, size;
            for (std::string* field : {&index, &pts, &dts, &duration, &size}) {
                std::getline(fields, *field, ',');
            }
            const std::string& time = pts == "N/A" ? dts : pts;
            const auto stream = streams.find(index);
            // A packet with neither time, or of a stream that was not listed, is left out
            // altogether, so its bytes do not count towards the bit rate either.
            if (stream == streams.end() || time == "N/A") {
                continue;
            }
            StreamFacts& packets = facts.byType[stream->second.at("codec_type")];
            const double start = std::stod(time);
            // An unknown duration counts as zero, which ends the span at the start of the last
            // packet. At 25 frames/s that loses 0.04 seconds, well inside the tolerance of the
            // length check.
            const double length = duration == "N/A" ? 0 : std::stod(duration);
            // Packets come in decoding order, and reordered frames make their times jump back and
            // forth, so the first and last lines are not enough to give the span.
            packets.firstTime = std::min(packets.firstTime, start);
            packets.endTime = std::max(packets.endTime, start + length);
            packets.bytes += std::stod(size);
        }
    }

    // The tolerance leaves room for the samples an encoder adds at the start and for a last frame
    // that is not full. A stream cut short or played at the wrong speed falls outside it.
    void ExpectFullLength(const StreamFacts& stream, const std::string& what) const {
        EXPECT_NEAR(stream.Seconds(), kClipSeconds, 0.2) << what;
    }

    // The ASSERT must come first, as the lookup with at() would throw on a result without sound.
    // ffprobe's values are text, so the expected numbers are turned into text too.
    void ExpectSound(const MediaFacts& facts, const Expected& expected) const {
        ASSERT_EQ(facts.byType.count("audio"), 1u);
        const StreamFacts& audio = facts.byType.at("audio");
        EXPECT_EQ(audio.fields.at("codec_name"), expected.audioCodec);
        EXPECT_EQ(audio.fields.at("sample_rate"), std::to_string(expected.sampleRate));
        EXPECT_EQ(audio.fields.at("channels"), std::to_string(expected.channels));
        ExpectFullLength(audio, "sound");
        // Encoders only come near the rate they are asked for. For 48 kbit/s the band runs from 36
        // to 64.8, and for AMR-NB's 12.2 from 9.15 to 16.47. A rate of zero has nothing to compare
        // with.
        if (expected.audioKbps > 0) {
            EXPECT_GT(audio.Kbps(), expected.audioKbps * 0.75);
            EXPECT_LT(audio.Kbps(), expected.audioKbps * 1.35);
        }
    }

    void ExpectPicture(const MediaFacts& facts, const Expected& expected) const {
        ASSERT_EQ(facts.byType.count("video"), 1u);
        const StreamFacts& video = facts.byType.at("video");
        EXPECT_EQ(video.fields.at("codec_name"), expected.videoCodec);
        EXPECT_EQ(video.fields.at("width"), std::to_string(expected.width));
        EXPECT_EQ(video.fields.at("height"), std::to_string(expected.height));
        EXPECT_EQ(video.fields.at("avg_frame_rate"), expected.frameRate);
        // Square pixels: the frame's shape is the picture's.
        const auto sampleAspect = video.fields.find("sample_aspect_ratio");
        // A missing field, "N/A" and "0:1" all mean that the file states no pixel shape, and
        // players then take the pixels as square. Only a stated shape can be wrong.
        if (sampleAspect != video.fields.end() && sampleAspect->second != "N/A" &&
            sampleAspect->second != "0:1") {
            EXPECT_EQ(sampleAspect->second, "1:1");
        }
        ExpectFullLength(video, "picture");
        // For 360 kbit/s the band runs from 90 to 1440.
        if (expected.videoKbps > 0) {
            // A unit gone wrong is off by a thousand. The band is wide because
            // the encoders' rate control overshoots on two seconds of noise.
            EXPECT_GT(video.Kbps(), expected.videoKbps * 0.25);
            EXPECT_LT(video.Kbps(), expected.videoKbps * 4.0);
        }
    }

    // Converts through quorvane-cli and checks that exactly the destination appeared.
    MediaFacts Convert(const Expected& expected, const fs::path& input) const {
        // The output folder is not the one the clip lies in. The MKV preset would otherwise name
        // its result clip.mkv, like its own input.
        const fs::path out = dir_.Path() / "out";
        fs::create_directory(out);
        const ProcessResult result = Cli(std::string(expected.preset), input, out);
        EXPECT_EQ(result.status, 0) << result.output;
        const std::string name = input.stem().string() + std::string(expected.extension);
        // The list must hold this one name, so a temporary file left behind fails the test as
        // well.
        EXPECT_EQ(DirectoryEntries(out), Words{name});
        // The checks above do not stop the run, since a function that returns a value cannot use
        // ASSERT.
        MediaFacts facts = Facts(out / name);
        EXPECT_EQ(facts.container, expected.container);
        EXPECT_NEAR(facts.duration, kClipSeconds, 0.25);
        return facts;
    }

    // A pointer, so that the folder can be made and removed with the suite and not with the
    // program.
    static std::unique_ptr<TemporaryDirectory> clipDir_;
    // GoogleTest builds a new fixture object for each test, so this folder starts empty every
    // time.
    TemporaryDirectory dir_;
};

std::unique_ptr<TemporaryDirectory> MediaTest::clipDir_;

// Adds the matrix row as a parameter to the existing fixture, which keeps its clips and helpers.
class PresetMatrix : public MediaTest, public ::testing::WithParamInterface<Expected> {};

TEST_P(PresetMatrix, ConvertsTheClipAsTheCatalogueSays) {
    const Expected& expected = GetParam();
    const MediaFacts facts = Convert(expected, Clip());
    ExpectSound(facts, expected);
    // The clip's moving picture is no cover, so a sound format that could hold a cover must still
    // come out without any picture.
    if (expected.videoCodec.empty()) {
        EXPECT_EQ(facts.byType.count("video"), 0u);
    } else {
        ExpectPicture(facts, expected);
    }
}

// The presets with a video codec are run here as well: their picture map is optional, so an input
// without one has to convert and not fail. Convert still checks the container, so the file keeps
// its format even with sound alone.
TEST_P(PresetMatrix, ConvertsASoundFileToSoundOnly) {
    const Expected& expected = GetParam();
    const MediaFacts facts = Convert(expected, SoundClip());
    ExpectSound(facts, expected);
    EXPECT_EQ(facts.byType.count("video"), 0u);
}

// GoogleTest allows just letters and digits in such names and needs them to differ. "MP3 (best,
// V0)" becomes "MP3bestV0". The cast is there because isalnum is undefined for a negative char.
std::string PresetTestName(const ::testing::TestParamInfo<Expected>& info) {
    std::string name;
    for (char c : info.param.preset) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        }
    }
    return name;
}

// Each row of the matrix runs through both tests above, so a new preset needs no more than a new
// row.
INSTANTIATE_TEST_SUITE_P(EveryPreset, PresetMatrix, ::testing::ValuesIn(kMatrix), PresetTestName);

// What a music file carries besides its sound, and a film's chapters.
class Tags : public MediaTest {
  protected:
    // Ogg keeps them with its sound stream, the others with the file.
    std::map<std::string, std::string> FormatTags(const fs::path& file) const {
        // Keys are cut to the part after their last dot and put in lower case, so
        // "format.tags.title" and "streams.stream.0.tags.TITLE" both end up as "title". If a key
        // turns up twice, the later line stands.
        std::map<std::string, std::string> tags;
        std::istringstream lines(Probe(
            {"-v", "error", "-show_entries", "format_tags:stream_tags", "-of", "flat", file}));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t equals = line.find('=');
            std::string key = line.substr(0, equals);
            key = key.substr(key.rfind('.') + 1);
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            tags[key] = Unquoted(line.substr(equals + 1));
        }
        return tags;
    }
    // Counts the lines ffprobe prints for the entries asked for, one per stream or chapter, and
    // passes over empty ones.
    int Count(const fs::path& file, const std::string& entries) const {
        std::istringstream lines(
            Probe({"-v", "error", "-show_entries", entries, "-of", "csv=p=0", file}));
        int count = 0;
        for (std::string line; std::getline(lines, line);) {
            count += line.empty() ? 0 : 1;
        }
        return count;
    }
};

TEST_F(Tags, TitleArtistAlbumTrackDateAndCoverReachTheSoundFiles) {
    const fs::path song = dir_.Path() / "song.mp3";
    // The cover is a single red frame, encoded as JPEG and marked as an attached picture. The maps
    // take the sound from input 0 and the frame from input 1.
    Ffmpeg({"-i", SoundClip().string(), "-f", "lavfi", "-i", "color=red:s=64x64:d=0.04"},
           {"-map",      "0",           "-map",           "1",
            "-c:a",      "libmp3lame",  "-c:v",           "mjpeg",
            "-frames:v", "1",           "-disposition:v", "attached_pic",
            "-metadata", "title=Tide",  "-metadata",      "artist=Harbour",
            "-metadata", "album=Shore", "-metadata",      "track=3",
            "-metadata", "date=2021"},
           song);
    // FFmpeg's Ogg muxer takes no picture.
    const std::pair<std::string_view, bool> outputs[] = {
        {"MP3 (best, V0)", true},    {"MP3 Sound (MP3)", true},    {"M4A Sound (AAC)", true},
        {"FLAC Sound (FLAC)", true}, {"Opus Sound (Opus)", false}, {"Ogg Sound (Vorbis)", false},
    };
    for (const auto& [preset, holdsCover] : outputs) {
        SCOPED_TRACE(std::string(preset));
        const fs::path out = dir_.Path() / "out";
        // The folder is emptied for each preset, since the check for one entry and the use of
        // made.front() depend on nothing else being there.
        fs::remove_all(out);
        fs::create_directory(out);
        const ProcessResult result = Cli(std::string(preset), song, out);
        ASSERT_EQ(result.status, 0) << result.output;
        const std::vector<std::string> made = DirectoryEntries(out);
        ASSERT_EQ(made.size(), 1u);
        std::map<std::string, std::string> tags = FormatTags(out / made.front());
        for (const auto& [key, value] : std::map<std::string, std::string>{
                 {"title", "Tide"}, {"artist", "Harbour"}, {"album", "Shore"}, {"date", "2021"}}) {
            // A missing tag is compared as an empty string, so the failure names the key instead
            // of at() throwing.
            EXPECT_EQ(tags.count(key) ? tags.at(key) : "", value) << key;
        }
        // The containers differ in the name of this tag, so either is taken. Only the first
        // character is compared, because a total may follow the number, as in "3/12".
        const std::string track = tags.count("track") ? tags.at("track") : tags["tracknumber"];
        EXPECT_EQ(track.substr(0, 1), "3");
        // A file with a cover has two streams, sound and picture; one without has the sound alone.
        EXPECT_EQ(Count(out / made.front(), "stream_disposition=attached_pic") > 0 &&
                      Count(out / made.front(), "stream=codec_type") == 2,
                  holdsCover);
    }
}

TEST_F(Tags, ChaptersReachTheFilmContainers) {
    const fs::path chapters = dir_.Path() / "chapters.txt";
    // The times are in thousandths of a second, so the two chapters cover the clip's two seconds
    // without a gap.
    WriteFile(chapters,
              ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n");
    const fs::path film = dir_.Path() / "film.mkv";
    // The chapter text is input 1, so -map_chapters names it, while the streams are copied from
    // input 0 without encoding.
    Ffmpeg({"-i", Clip().string(), "-i", chapters.string()},
           {"-map", "0", "-map_chapters", "1", "-c", "copy"}, film);
    for (std::string_view preset : {"MKV (H.265-AAC)", "MP4 (H.264-AAC-720p)", "WebM (VP9-Opus)"}) {
        SCOPED_TRACE(std::string(preset));
        const fs::path out = dir_.Path() / "out";
        fs::remove_all(out);
        fs::create_directory(out);
        const ProcessResult result = Cli(std::string(preset), film, out);
        ASSERT_EQ(result.status, 0) << result.output;
        const std::vector<std::string> made = DirectoryEntries(out);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(Count(out / made.front(), "chapter=id"), 2);
    }
}

TEST_F(MediaTest, ACorruptInputFailsWithAMessageAndKeepsTheEarlierResult) {
    const fs::path input = dir_.Path() / "broken.avi";
    std::string garbage(64 * 1024, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        // A fixed formula and not a random source, so each run feeds FFmpeg the same bytes: the
        // first is 13, the second 7932 % 251 = 151.
        garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
    }
    WriteFile(input, garbage);
    const fs::path out = dir_.Path() / "out";
    fs::create_directory(out);
    // This is the name the conversion would write to, and the tool replaces by default, so the old
    // file survives only if nothing is put in its place before FFmpeg has succeeded.
    WriteFile(out / "broken.avi", "an earlier conversion");

    const ProcessResult viaCli = Cli("AVI (MPEG4-DivX-Compatible)", input, out);
    EXPECT_EQ(viaCli.status, 1) << viaCli.output;
    EXPECT_NE(viaCli.output.find("Invalid data found when processing input"), std::string::npos)
        << viaCli.output;
    EXPECT_EQ(ReadFile(out / "broken.avi"), "an earlier conversion");
    // No partial or temporary file may stay beside the earlier result.
    EXPECT_EQ(DirectoryEntries(out), Words{"broken.avi"});
}

TEST_F(MediaTest, ASameFileConversionLeavesTheSourceAsItWas) {
    const fs::path folder = dir_.Path() / "media";
    fs::create_directory(folder);
    // Only the name is AVI, the content is still the Matroska clip; FFmpeg goes by the content
    // when reading. The name makes the preset's destination fall on the source itself.
    fs::copy_file(Clip(), folder / "clip.avi");
    fs::create_directory_symlink(folder, dir_.Path() / "link");
    const std::string before = ReadFile(folder / "clip.avi");

    // Three spellings of one folder: as it is, through a symbolic link and with a trailing dot.
    // Comparing the paths as text would catch only the first.
    for (const fs::path& out : {folder, dir_.Path() / "link", folder / "."}) {
        const ProcessResult result = Cli("AVI (MPEG4-DivX-Compatible)", folder / "clip.avi", out);
        EXPECT_NE(result.status, 0) << out;
    }
    EXPECT_EQ(ReadFile(folder / "clip.avi"), before);
    EXPECT_EQ(DirectoryEntries(folder), Words{"clip.avi"});
}

// A conversion long enough to be stopped while FFmpeg works.
class Cancelling : public MediaTest {
  protected:
    // The clip over and over at its own pace: only local files are inputs.
    Words LongConversion() const {
        // The endless loop means that only a signal ends the job, and reading at the clip's own
        // pace keeps the file from growing fast. Both are input options and must stand before -i.
        return {"-stream_loop", "-1",      "-re",   "-i",         Clip().string(),
                "-y",           "-vcodec", "mpeg4", Destination()};
    }
    std::string Destination() const { return (dir_.Path() / "out/long.avi").string(); }

    // FFmpeg's id once it has written into the temporary file.
    pid_t RunningFfmpeg(const ChildProgram& tool) const {
        pid_t ffmpeg = 0;
        // Waits for a child process and for bytes in the temporary file, so that the signal
        // arrives in the middle of writing. An earlier signal would find no partial file, and its
        // removal would go untested.
        EXPECT_TRUE(WaitFor([&] {
            const std::vector<pid_t> children = test_support::ChildrenOf(tool.Pid());
            ffmpeg = children.empty() ? 0 : children.front();
            return ffmpeg != 0 && TemporaryFileSize() > 0;
        }));
        return ffmpeg;
    }

    std::uintmax_t TemporaryFileSize() const {
        for (const auto& entry : fs::directory_iterator(dir_.Path() / "out")) {
            // The temporary file lies in the destination's folder under a hidden name that starts
            // with ".long."; long.avi itself does not match.
            if (entry.path().filename().string().rfind(".long.", 0) == 0) {
                // The file can vanish between the listing and the size query, so the error is
                // taken as a code and not as an exception, and counts as size 0.
                std::error_code gone;
                const std::uintmax_t size = fs::file_size(entry.path(), gone);
                return gone ? 0 : size;
            }
        }
        return 0;
    }

    void SetUp() override {
        fs::create_directory(dir_.Path() / "out");
        // An earlier result has to be in place before the tool starts, so that ExpectCancelled can
        // tell whether a cancelled job left it alone.
        WriteFile(Destination(), "an earlier conversion");
    }

    // Four things must hold after a cancelled job: the exit status tells which signal ended it,
    // FFmpeg is no longer running, the temporary file is gone and the earlier result is unchanged.
    void ExpectCancelled(const ProcessResult& result, pid_t ffmpeg, int signal) const {
        EXPECT_EQ(result.status, converter::kExitAfterSignal + signal) << result.output;
        EXPECT_FALSE(ProcessAlive(ffmpeg));
        EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{"long.avi"});
        EXPECT_EQ(ReadFile(Destination()), "an earlier conversion");
    }
};

TEST_F(Cancelling, SigtermStopsFfmpegAndRemovesThePartialFile) {
    ChildProgram tool(AVFORMAT_TOOL, LongConversion(), {}, dir_.Path() / "run.log");
    const pid_t ffmpeg = RunningFfmpeg(tool);
    // The signal goes to the tool alone, so it is up to the tool to stop FFmpeg.
    tool.Signal(SIGTERM);
    ExpectCancelled(tool.Wait(), ffmpeg, SIGTERM);
}

TEST_F(Cancelling, CtrlCToTheJobStopsEverything) {
    ChildProgram tool(AVFORMAT_TOOL, LongConversion(), {}, dir_.Path() / "run.log", true);
    const pid_t ffmpeg = RunningFfmpeg(tool);
    // Ctrl-C in a terminal reaches the whole foreground group, so the signal is sent to the group
    // here and not to the tool alone. The outcome must be the same.
    tool.SignalGroup(SIGINT);
    ExpectCancelled(tool.Wait(), ffmpeg, SIGINT);
}

}  // namespace
