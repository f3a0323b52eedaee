// The input's subtitle tracks through the real tool and FFmpeg: text tracks
// into MKV as they are and into MP4/MOV as mov_text, bitmap tracks into MKV
// only, none into AVI, with their languages and names.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

#include "tests/converter/media_support.h"
#include "tests/support/process_support.h"

namespace {

using media_support::Ffmpeg;
using media_support::PresetOptions;

using test_support::ProcessResult;
using test_support::TemporaryDirectory;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// Two lavfi inputs, a 4 s picture and a 4 s tone, stand first on the command line Make builds.
// They therefore take input numbers 0 and 1, and the files in Make's own options count from 2.
const Words kClipSources = {"-f", "lavfi", "-i", "testsrc=duration=4:size=160x120:rate=30000/1001",
                            "-f", "lavfi", "-i", "sine=duration=4"};

// Both cues lie within the 4 s clip, at the same times as the boxes of PgsSubtitles. The italics
// in the first one give the conversions some markup to carry.
constexpr char kSubRip[] =
    "1\n00:00:00,500 --> 00:00:01,500\nHello <i>there</i>\n\n"
    "2\n00:00:02,000 --> 00:00:03,000\nSecond line\n";

// A PGS stream as a Blu-ray's ".sup" holds it: a 16x4 box shown from 0.5 s
// to 1.5 s and from 2 s to 3 s; FFmpeg makes the DVD kind from it.
std::string PgsSubtitles() {
    std::string sup;
    // The cast keeps only the low 8 bits of each value, so numbers wider than a byte must be split
    // by the caller, high byte first.
    const auto bytes = [](std::initializer_list<unsigned> values) {
        std::string text;
        for (const unsigned value : values) {
            text.push_back(static_cast<char>(value));
        }
        return text;
    };
    // Appends one segment to `sup`: "PG", the two times, the type and a 16-bit length, all
    // big-endian, then the data. A time of 45000 is written 00 00 AF C8, which is 0.5 s. The
    // length field limits `data` to 65535 bytes.
    const auto segment = [&](unsigned pts, unsigned type, const std::string& data) {
        std::string head = "PG";
        for (int k = 0; k < 2; ++k) {  // presentation and decoding time, 90 kHz
            head += bytes({pts >> 24, (pts >> 16) & 0xFF, (pts >> 8) & 0xFF, pts & 0xFF});
        }
        head += bytes({type, unsigned(data.size()) >> 8, unsigned(data.size()) & 0xFF});
        sup += head + data;
    };
    // One window with id 0, at x 10 and y 10, 16 wide and 4 high. It must agree with the object's
    // size below and with the position given in the composition.
    const std::string window = bytes({1, 0, 0, 10, 0, 10, 0, 16, 0, 4});
    std::string lines;
    for (int line = 0; line < 4; ++line) {
        // In 0x90 the top bit says that a colour follows and the low six bits hold the run length,
        // 0x10 = 16. The two zeros end the line, so each line takes 5 bytes.
        lines += bytes({0x00, 0x90, 0x01, 0x00, 0x00});  // 16 pixels of colour 1
    }
    // 0xC0 marks the first and last fragment at once, as the whole picture fits one segment. The
    // length before the size counts the four bytes of width and height too: 4 lines of 5 bytes
    // make 20, plus 4 is 24. It is written into the lowest of three bytes, so a larger picture
    // would need the others filled.
    const std::string object =
        bytes({0, 0, 0, 0xC0, 0, 0, unsigned(lines.size() + 4), 0, 16, 0, 4});
    // The times are in 90 kHz ticks: 45000 to 135000 is 0.5 s to 1.5 s, 180000 to 270000 is 2 s to
    // 3 s. Each set opens with its composition (0x16) and closes with the end segment (0x80); the
    // palette and object come between, since the composition refers to them.
    for (const auto& [shown, hidden] : {std::pair{45000u, 135000u}, std::pair{180000u, 270000u}}) {
        // 160x120, one object at (10, 10); then a composition without objects.
        segment(shown, 0x16,
                bytes({0, 160, 0, 120, 0x10, 0, 1, 0x80, 0, 0, 1, 0, 0, 0, 0, 0, 10, 0, 10}));
        segment(shown, 0x17, window);
        // Defines palette entry 1, the colour the runs use, as opaque white: luma 235, both chroma
        // values at the neutral 128, alpha 255.
        segment(shown, 0x14, bytes({0, 0, 1, 235, 128, 128, 255}));
        segment(shown, 0x15, object + lines);
        segment(shown, 0x80, "");
        // An object count of zero is what takes the box off the screen; without this set it would
        // stay until the next one.
        segment(hidden, 0x16, bytes({0, 160, 0, 120, 0x10, 0, 2, 0x00, 0, 0, 0}));
        segment(hidden, 0x17, window);
        segment(hidden, 0x80, "");
    }
    return sup;
}

// A subtitle track of a file as ffprobe reads it; `name` is its title, or in
// the MP4 family the name of its handler.
struct Track {
    std::string codec;
    std::string language;
    std::string name;
    // Lets the tests compare whole vectors, so a wrong codec, language or name fails alike.
    bool operator==(const Track&) const = default;
};

void PrintTo(const Track& track, std::ostream* out) {
    *out << "{" << track.codec << ", " << track.language << ", " << track.name << "}";
}

// ffprobe prints one line per stream with fields parted by bars. For example,
// "codec_name=mov_text|tag:language=eng|tag:handler_name=English" becomes {mov_text, eng,
// English}. A file without subtitle streams gives an empty vector.
std::vector<Track> SubtitleTracks(const fs::path& file, const fs::path& log) {
    const ProcessResult probe = test_support::RunProgram(
        test_support::ProgramOnPath("ffprobe"),
        {"-v", "error", "-select_streams", "s", "-show_entries",
         "stream=codec_name:stream_tags=language,title,handler_name", "-of", "compact=p=0", file},
        {}, log);
    EXPECT_EQ(probe.status, 0) << probe.output;
    std::vector<Track> tracks;
    std::istringstream lines(probe.output);
    for (std::string line; std::getline(lines, line);) {
        std::map<std::string, std::string> fields;
        std::istringstream pairs(line);
        for (std::string pair; std::getline(pairs, pair, '|');) {
            const std::size_t equals = pair.find('=');
            // Only the first equals sign splits the pair, so a value may contain more of them.
            fields[pair.substr(0, equals)] =
                equals == std::string::npos ? "" : pair.substr(equals + 1);
        }
        // A title wins over a handler name. Looking up an absent field yields an empty string,
        // which is why untagged tracks compare equal to "" in the expected lists.
        const std::string name =
            fields.count("tag:title") ? fields["tag:title"] : fields["tag:handler_name"];
        tracks.push_back({fields["codec_name"], fields["tag:language"], name});
    }
    return tracks;
}

// The inputs are costly to encode, so they are made once per suite and only read by the tests.
// What a test writes goes into its own `dir_`.
class SubtitleMedia : public ::testing::Test {
  protected:
    // The order matters: Input needs `media_`, the ASS file is made from the SRT file, and the
    // clips need all three subtitle files. In mixed.mkv inputs 2, 3 and 4 become subtitle tracks
    // 0, 1 and 2, which the metadata options count on.
    static void SetUpTestSuite() {
        media_ = std::make_unique<TemporaryDirectory>();
        const std::string srt = Input("words.srt");
        const std::string ass = Input("words.ass");
        const std::string sup = Input("boxes.sup");
        test_support::WriteFile(srt, kSubRip);
        test_support::WriteFile(sup, PgsSubtitles());
        ASSERT_EQ(Ffmpeg({"-i", srt, ass}, ass + ".log").status, 0);
        // A Blu-ray track, then two text tracks with their languages and names.
        Make({"-i",
              sup,
              "-i",
              srt,
              "-i",
              ass,
              "-map",
              "0",
              "-map",
              "1",
              "-map",
              "2",
              "-map",
              "3",
              "-map",
              "4",
              "-c:v",
              "mpeg4",
              "-c:a",
              "aac",
              "-c:s",
              "copy",
              "-metadata:s:s:0",
              "language=spa",
              "-metadata:s:s:1",
              "language=eng",
              "-metadata:s:s:1",
              "title=English",
              "-metadata:s:s:2",
              "language=fra",
              "-metadata:s:s:2",
              "title=Français"},
             Input("mixed.mkv"));
        // A DVD as a disc holds it: no languages, the palette elsewhere.
        Make({"-i", sup, "-map", "0", "-map", "1", "-map", "2", "-c:v", "mpeg2video", "-c:a", "mp2",
              "-c:s", "dvdsub", "-f", "vob"},
             Input("dvd.vob"));
        // MP4 names its tracks by their handlers.
        Make({"-i",
              srt,
              "-i",
              ass,
              "-map",
              "0",
              "-map",
              "1",
              "-map",
              "2",
              "-map",
              "3",
              "-c:v",
              "mpeg4",
              "-c:a",
              "aac",
              "-c:s",
              "mov_text",
              "-metadata:s:s:0",
              "language=eng",
              "-metadata:s:s:0",
              "handler_name=English",
              "-metadata:s:s:1",
              "language=fra"},
             Input("movtext.mp4"));
    }
    static void TearDownTestSuite() { media_.reset(); }

    static std::string Input(const std::string& name) { return media_->Path() / name; }

    // Returns void because ASSERT_EQ can only be used in such a function. The log lies beside the
    // clip, as in "dvd.vob.log".
    static void Make(const Words& options, const std::string& output) {
        Words all = kClipSources;
        all.insert(all.end(), options.begin(), options.end());
        all.push_back(output);
        const ProcessResult made = Ffmpeg(all, output + ".log");
        ASSERT_EQ(made.status, 0) << made.output;
    }

    // The tool as the program runs it.
    ProcessResult Convert(const std::string& input, const Words& options, const fs::path& output,
                          const Words& environment = {}) const {
        // The options stand between input and output, so they apply to the output. The state
        // folder is moved into the test's directory, which keeps runs from sharing state with each
        // other or with the user's own.
        Words arguments = {"-i", Input(input), "-y"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(output);
        Words entries = {"XDG_STATE_HOME=" + (dir_.Path() / "state").string()};
        entries.insert(entries.end(), environment.begin(), environment.end());
        return test_support::RunProgram(AVFORMAT_TOOL, arguments, entries, dir_.Path() / "tool");
    }

    static std::unique_ptr<TemporaryDirectory> media_;
    TemporaryDirectory dir_;
};

std::unique_ptr<TemporaryDirectory> SubtitleMedia::media_;

constexpr std::string_view kMp4 = "MP4 (H.264-AAC-Original Size)";
constexpr std::string_view kMov = "QuickTime MOV";
constexpr std::string_view kMkv = "MKV (H.265-AAC)";
constexpr std::string_view kAvi = "AVI (MPEG4-DivX-Compatible)";

// `name` becomes part of the test's name, so it must be unique and hold only letters and digits.
// `tracks` lists what the output should hold, in stream order; an empty list means no subtitle
// track at all.
struct TrackCase {
    const char* name;
    const char* input;
    std::string_view preset;
    const char* extension;
    std::vector<Track> tracks;
};

void PrintTo(const TrackCase& c, std::ostream* out) {
    *out << c.name;
}

// mixed.mkv holds a bitmap track and two text tracks, so MP4 and MOV expect two and MKV three. The
// French track of movtext.mp4 was given no handler name, hence the default "SubtitleHandler" after
// a conversion to MP4.
const TrackCase kTrackCases[] = {
    {"TextIntoMp4",
     "mixed.mkv",
     kMp4,
     ".mp4",
     {{"mov_text", "eng", "English"}, {"mov_text", "fra", "Français"}}},
    {"TextIntoMov",
     "mixed.mkv",
     kMov,
     ".mov",
     {{"mov_text", "eng", "English"}, {"mov_text", "fra", "Français"}}},
    {"BitmapLeftOutOfMp4", "dvd.vob", kMp4, ".mp4", {}},
    {"MovTextIntoMp4",
     "movtext.mp4",
     kMp4,
     ".mp4",
     {{"mov_text", "eng", "English"}, {"mov_text", "fra", "SubtitleHandler"}}},
    {"TextAndBitmapIntoMkv",
     "mixed.mkv",
     kMkv,
     ".mkv",
     {{"hdmv_pgs_subtitle", "spa", ""}, {"subrip", "eng", "English"}, {"ass", "fra", "Français"}}},
    {"BitmapIntoMkv", "dvd.vob", kMkv, ".mkv", {{"dvd_subtitle", "", ""}}},
    // A handler's name is no title ("SubtitleHandler" mostly): it stays a tag.
    {"MovTextIntoMkvAsSubRip",
     "movtext.mp4",
     kMkv,
     ".mkv",
     {{"subrip", "eng", ""}, {"subrip", "fra", ""}}},
    {"NoneIntoAvi", "mixed.mkv", kAvi, ".avi", {}},
};

class SubtitleCases : public SubtitleMedia, public ::testing::WithParamInterface<TrackCase> {};

// Zero processors keeps the conversion in one piece, so these cases cover that path alone; the
// join of segments has its own test below.
TEST_P(SubtitleCases, TravelWhereTheContainerTakesThem) {
    const TrackCase& c = GetParam();
    const fs::path output = dir_.Path() / (std::string("result") + c.extension);
    const ProcessResult converted =
        Convert(c.input, PresetOptions(c.preset), output, {"QUORVANE_PROCESSORS=0"});
    ASSERT_EQ(converted.status, 0) << converted.output;
    // Comparing the vectors checks the number of tracks and their order as well as their fields.
    EXPECT_EQ(SubtitleTracks(output, dir_.Path() / "probe"), c.tracks);
}

INSTANTIATE_TEST_SUITE_P(Inputs, SubtitleCases, ::testing::ValuesIn(kTrackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An encoder of one thread is cut into segments: their join takes the
// subtitle tracks from the input, rewritten as one piece would.
TEST_F(SubtitleMedia, SegmentsJoinedWithTheInputsTracks) {
    const fs::path output = dir_.Path() / "cut.mkv";
    const ProcessResult converted =
        Convert("movtext.mp4", {"-vcodec", "mpeg4", "-acodec", "aac"}, output,
                {"QUORVANE_PROCESSORS=3", "QUORVANE_SEGMENT_SECONDS=1"});
    ASSERT_EQ(converted.status, 0) << converted.output;
    // Each FFmpeg run that writes a file reports "Output #0, " once. Two segments, the sound and
    // the join make 4, three segments make 5, while one piece would give 1. The count shows that
    // the clip really was cut, without which the track check would prove nothing about the join.
    std::size_t outputs = 0;
    for (std::size_t at = converted.output.find("Output #0, "); at != std::string::npos;
         at = converted.output.find("Output #0, ", at + 1)) {
        ++outputs;
    }
    EXPECT_GE(outputs, 4u) << converted.output;
    // The same tracks as the case MovTextIntoMkvAsSubRip expects from one piece.
    EXPECT_EQ(SubtitleTracks(output, dir_.Path() / "probe"),
              (std::vector<Track>{{"subrip", "eng", ""}, {"subrip", "fra", ""}}));
}

}  // namespace
