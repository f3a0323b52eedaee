// The result check on what the real FFmpeg makes of damaged inputs, of a
// variable-rate MP3 without a header, and of a full disk.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>

#include "converter/converter_tool.h"
#include "converter/legacy_options.h"
#include "converter/media_probe.h"
#include "converter/result_check.h"
#include "protocol/progress_records.h"
#include "tests/converter/media_support.h"
#include "tests/support/process_support.h"

namespace {

using media_support::Ffmpeg;

using converter::CheckResult;
using converter::MediaFacts;
using converter::ResultFacts;
using test_support::ProcessResult;
using test_support::TemporaryDirectory;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// The duration written as 20 in kClipSources and in the clip.mpg recipe must agree with this, and
// so must the "0:20" in the expected messages.
constexpr double kClipSeconds = 20;
// Two generated inputs, a test picture at 10 frames a second and a tone, both of the same length,
// so that neither stream ends early in clip.mp4.
const Words kClipSources = {"-f", "lavfi", "-i", "testsrc=duration=20:size=160x120:rate=10",
                            "-f", "lavfi", "-i", "sine=duration=20"};

// The options the engine writes for three presets.
const Words kMp3Preset = {"-ab", "128", "-ar", "44100", "-ac", "2", "-acodec", "mp3"};
// Unlike the MP3 preset this one names a video codec, and the expected message about a lost video
// stream rests on that.
const Words kAviPreset = {"-b", "360", "-vcodec", "mpeg4", "-ab", "128", "-acodec", "mp3"};
// Uncompressed sound, used where the length of the result has to be exact enough to compare with
// the input's.
const Words kWavPreset = {"-ar", "44100", "-ac", "2", "-acodec", "pcm_s16le"};

// The log goes beside the output, thus into the shared media folder and not into the folder whose
// entries the tests list.
void Make(const Words& options, const fs::path& output) {
    Words all = options;
    all.push_back(output);
    const ProcessResult result = Ffmpeg(all, output.string() + ".log");
    // A failed assertion leaves this function but not its caller: the test is marked as failed and
    // still runs on with the path.
    ASSERT_EQ(result.status, 0) << result.output;
}

// Loaded once for the test's process.
MediaFacts ProbeMedia(const std::string& path) {
    // A function-local static, so a failed load is kept as well and each later call reports the
    // same error again.
    static const posix::Result<converter::DemuxerLibrary> library =
        converter::DemuxerLibrary::Load();
    EXPECT_TRUE(library) << library.Error();
    // Without the library the test has already been marked as failed; empty facts let it go on
    // without dereferencing a missing value.
    return library ? converter::ProbeMedia(*library, path) : MediaFacts{};
}

// Lines are split at newlines alone. FFmpeg ends its progress text with a carriage return, so an
// error that follows it arrives on the same line, and the recogniser must find it there. Empty
// when no line matches.
std::string FirstWriteError(const std::string& log) {
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (converter::IsWriteErrorLine(line)) {
            return line;
        }
    }
    return {};
}

// Inputs lie in a folder shared by the suite, results in one that belongs to the single test, so a
// listing of the latter shows just what the conversion left. MediaProbe and CompleteConversion
// inherit both.
class ResultCheck : public ::testing::Test {
  protected:
    // googletest calls this before the first test of a suite, the derived suites included; they
    // share the one pointer, and each gets a folder of its own in turn.
    static void SetUpTestSuite() { media_ = std::make_unique<TemporaryDirectory>(); }
    static void TearDownTestSuite() { media_.reset(); }

    // Made on first use: every test runs in a process of its own.
    static fs::path Media(const std::string& name) {
        // The file's existence is the whole cache: a second request for the same name, also one
        // from within a recipe, returns the file already made.
        const fs::path path = media_->Path() / name;
        if (!fs::exists(path)) {
            MakeMedia(name, path);
        }
        return path;
    }

    // The recipes for cut files ask Media for the whole file first, so calls nest one level deep:
    // cut.mp4 makes clip.mp4, and cut.wav makes tone.wav.
    static void MakeMedia(const std::string& name, const fs::path& path) {
        if (name == "clip.mp4") {
            Words clip = kClipSources;
            // The header first, as a streaming server writes it: a cut file
            // still promises the whole length.
            clip.insert(clip.end(), {"-c:v", "libx264", "-c:a", "aac", "-movflags", "+faststart"});
            Make(clip, path);
        } else if (name == "cut.mp4") {
            const std::string bytes = test_support::ReadFile(Media("clip.mp4"));
            // Keeps the first 40 % of the bytes. Multiplying before dividing matters: 4 / 10 by
            // itself would be 0 in integers.
            test_support::WriteFile(path, bytes.substr(0, bytes.size() * 4 / 10));
        } else if (name == "vbr.mp3") {
            // Silence, then noise: a length from the first frames' rate is far off.
            Make({"-f", "lavfi", "-i", "aevalsrc=0:d=5:s=44100", "-f", "lavfi", "-i",
                  "anoisesrc=d=15:r=44100", "-filter_complex", "[0][1]concat=n=2:v=0:a=1", "-c:a",
                  "libmp3lame", "-q:a", "2", "-write_xing", "0"},
                 path);
        } else if (name == "clip.mpg") {
            // MPEG-1 video knows a fixed list of frame rates; 25 is among them, the 10 of
            // kClipSources is not, hence the separate sources.
            Make({"-f", "lavfi", "-i", "testsrc=duration=20:size=160x120:rate=25", "-f", "lavfi",
                  "-i", "sine=duration=20", "-c:v", "mpeg1video", "-c:a", "mp2"},
                 path);
        } else if (name == "silent.avi") {
            // Picture without a sound stream, for the case of a sound preset that finds nothing to
            // convert.
            Make({"-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=10", "-c:v", "mpeg4"},
                 path);
        } else if (name == "tone.wav") {
            Make({"-f", "lavfi", "-i", "sine=duration=20", "-c:a", "pcm_s16le"}, path);
        } else if (name == "cut.wav") {
            const std::string bytes = test_support::ReadFile(Media("tone.wav"));
            // The header keeps announcing 20 s while the samples left last about 8 s, which is 40
            // % of 20.
            test_support::WriteFile(path, bytes.substr(0, bytes.size() * 4 / 10));
        } else if (name == "cover.mp3") {
            // One JPEG frame, marked as an attached picture. The disposition is what lets the
            // probe tell a cover from a real video stream.
            Make({"-f", "lavfi", "-i", "sine=duration=5", "-f", "lavfi", "-i",
                  "testsrc=size=64x64:duration=0.1", "-map", "0:a", "-map", "1:v", "-frames:v", "1",
                  "-c:v", "mjpeg", "-disposition:v", "attached_pic"},
                 path);
        } else {
            // This records the failure without leaving the test; Media then returns a path to a
            // file that does not exist.
            ADD_FAILURE() << "no recipe for " << name;
        }
    }

    // Converts as the tool does, with the preset's translated options, and
    // gathers what the check is given.
    ResultFacts Convert(const fs::path& input, const Words& preset, const fs::path& output,
                        const Words& extra = {}) const {
        // The output name is handed over too, since the container can follow from its extension.
        const converter::ModernOptions modern =
            converter::TranslateOptions(preset, output.string());
        // With the "file:" prefix FFmpeg takes the rest as a local path, whatever characters it
        // holds.
        Words arguments = {"-i", "file:" + input.string()};
        arguments.insert(arguments.end(), modern.arguments.begin(), modern.arguments.end());
        // The extra options come after the translated ones and are not part of `modern`. The
        // expected streams below therefore know nothing of them, which is how a test can make a
        // result that breaks its preset's promise.
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back("file:" + output.string());
        const ProcessResult run = Ffmpeg(arguments, dir_.Path() / "ffmpeg.log");

        ResultFacts facts;
        facts.ffmpegStatus = run.status;
        facts.writeError = FirstWriteError(run.output);
        std::error_code absent;
        // The overload with an error code does not throw when FFmpeg left no file, so the facts
        // can still be gathered and judged.
        facts.resultBytes = fs::file_size(output, absent);
        // Input and result go through the same probe, so that their lengths are measured in the
        // same way.
        facts.input = ProbeMedia(input);
        facts.result = ProbeMedia(output);
        // The empty list stands for the options before "-i"; the command above has none there.
        facts.expected = converter::ExpectedStreams(modern, output.string(), {});
        return facts;
    }

    // The name may hold a subfolder, as in "tiny/clip.mp3"; the folder itself has to be created by
    // the test.
    fs::path Out(const std::string& name) const { return dir_.Path() / name; }

    // The whole tool with the real FFmpeg, in the program's dialect.
    ProcessResult Tool(const fs::path& input, const Words& preset, const fs::path& output) const {
        // The preset is passed untranslated: here the translation is the tool's work, whereas
        // Convert does it itself.
        Words arguments = {"-i", input.string(), "-y"};
        arguments.insert(arguments.end(), preset.begin(), preset.end());
        arguments.push_back(output.string());
        // The log lies in the same folder as most results, which is why EntriesBeside takes its
        // name out.
        return test_support::RunProgram(AVFORMAT_TOOL, arguments, {}, dir_.Path() / "tool.log");
    }

    // The folder's names other than the tool's log.
    Words EntriesBeside(const fs::path& folder) const {
        Words names = test_support::DirectoryEntries(folder);
        // Whatever else is still listed was left by the conversion, such as a temporary file that
        // was not removed.
        std::erase(names, "tool.log");
        return names;
    }

    static std::unique_ptr<TemporaryDirectory> media_;
    // An ordinary member: googletest builds a new fixture object for each test, and with it a new
    // folder.
    TemporaryDirectory dir_;
};

// Null until SetUpTestSuite has run, so Media must not be called earlier, for instance while test
// parameters are being built.
std::unique_ptr<TemporaryDirectory> ResultCheck::media_;

// One input and what the probe must say of it; `seconds` is compared with a tolerance of 0.1.
struct ProbeCase {
    const char* file;
    double seconds;
    bool video;
    bool audio;
};

// The lengths come from headers (MP4, an MP3 with its Xing header) or from
// timestamps (MPEG program stream), so they are trusted.
constexpr ProbeCase kProbeCases[] = {
    {"clip.mp4", kClipSeconds, true, true},
    {"cut.mp4", kClipSeconds, true, true},  // what its header promises
    {"clip.mpg", kClipSeconds, true, true},
    {"cover.mp3", 5, false, true},  // a cover picture is no video
};

class MediaProbe : public ResultCheck, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(MediaProbe, ReadsTrustedLengthAndStreams) {
    const MediaFacts facts = ProbeMedia(Media(GetParam().file));
    ASSERT_TRUE(facts.opened) << facts.error;
    // A missing length counts as 0, which is far from the 5 or 20 s expected and so fails here
    // without a dereference.
    EXPECT_NEAR(facts.seconds.value_or(0), GetParam().seconds, 0.1);
    EXPECT_TRUE(facts.secondsTrusted);
    EXPECT_EQ(facts.video.present, GetParam().video);
    EXPECT_EQ(facts.audio.present, GetParam().audio);
}

// googletest allows letters, digits and underscores in a test name, so "clip.mp4" becomes
// "clip_mp4". Each file name needs a dot, since the result of find is used as an index unchecked.
INSTANTIATE_TEST_SUITE_P(Files, MediaProbe, ::testing::ValuesIn(kProbeCases), [](const auto& info) {
    std::string name = info.param.file;
    name[name.find('.')] = '_';
    return name;
});

// The header promises 20 s and 40 % of the bytes are there, so about 8 s of sound come out.
// FFmpeg's status of 0 is asserted as well: it shows that the comparison of lengths is what
// refuses the file.
TEST_F(ResultCheck, ACutInputFailsThoughFfmpegSucceeds) {
    const ResultFacts facts = Convert(Media("cut.mp4"), kMp3Preset, Out("cut.mp3"));
    EXPECT_EQ(facts.ffmpegStatus, 0) << "FFmpeg itself reports the cut input as a success";
    const posix::Status checked = CheckResult(facts);
    ASSERT_FALSE(checked);
    // A range of seconds, because the bytes of a compressed clip are not spread evenly over its
    // time.
    EXPECT_TRUE(std::regex_match(
        checked.Error(),
        std::regex("the result is 0:0[5-9] long, the input 0:20: the input may be damaged")))
        << checked.Error();
}

// The preset is a pointer to one of the constants above, so the table copies no option lists.
struct ConversionCase {
    const char* input;
    const Words* preset;
    const char* output;
};

const ConversionCase kCompleteConversions[] = {
    {"clip.mp4", &kMp3Preset, "clip.mp3"},
    {"clip.mp4", &kAviPreset, "clip.avi"},
    {"clip.mpg", &kWavPreset, "clip.wav"},
    // Nothing but sound in the input, so none but sound in the result.
    {"cover.mp3", &kAviPreset, "cover.avi"},
};

class CompleteConversion : public ResultCheck,
                           public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(CompleteConversion, IsAccepted) {
    const ConversionCase& conversion = GetParam();
    const ResultFacts facts =
        Convert(Media(conversion.input), *conversion.preset, Out(conversion.output));
    // An accepted result has an empty error. Comparing the text, not just the success, prints the
    // reason when this fails.
    EXPECT_EQ(CheckResult(facts).Error(), "");
}

// Named by output because clip.mp4 is the input of two cases, and test names in a suite must
// differ.
INSTANTIATE_TEST_SUITE_P(Presets, CompleteConversion, ::testing::ValuesIn(kCompleteConversions),
                         [](const auto& info) {
                             std::string name = info.param.output;
                             name[name.find('.')] = '_';
                             return name;
                         });

// The input has 5 s of silence and 15 s of noise and no Xing header. Silence takes few bits, so a
// length reckoned from the first frames' rate comes out much too long.
TEST_F(ResultCheck, AnEstimatedInputLengthNeverFails) {
    const ResultFacts facts = Convert(Media("vbr.mp3"), kWavPreset, Out("vbr.wav"));
    ASSERT_TRUE(facts.input.seconds && facts.result.seconds);
    EXPECT_FALSE(facts.input.secondsTrusted);
    // The gap has to be real: were the estimate close to the true 20 s, the acceptance below would
    // prove nothing about untrusted lengths.
    EXPECT_GT(*facts.input.seconds - *facts.result.seconds, 5) << "the fixture shows no estimate";
    EXPECT_EQ(CheckResult(facts).Error(), "");
}

// "-vn" is added behind the check's back: the preset still promises a picture and the input has
// one, but the result is sound alone.
TEST_F(ResultCheck, ASoundOnlyResultOfAVideoPresetFails) {
    const ResultFacts facts = Convert(Media("clip.mp4"), kAviPreset, Out("clip.avi"), {"-vn"});
    EXPECT_EQ(CheckResult(facts).Error(), "the result holds no video stream");
}

// A file system of 64 KiB, unmounted at the end.
class TinyFileSystem {
  public:
    // The folder is created whether or not the mount succeeds, so tests must ask Mounted before
    // they rely on the small size.
    explicit TinyFileSystem(const fs::path& path) : path_(path) {
        fs::create_directory(path_);
        // The user is tested first, so mount is not tried without root. A root that may not mount,
        // as in some containers, also ends with false.
        mounted_ = geteuid() == 0 && mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TinyFileSystem() {
        if (mounted_) {
            // A lazy unmount: the folder is detached at once, even if a process still holds a file
            // in it open.
            umount2(path_.c_str(), MNT_DETACH);
        }
    }
    // A copy would unmount the same path a second time.
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;

    bool Mounted() const { return mounted_; }

  private:
    fs::path path_;
    bool mounted_ = false;
};

TEST_F(ResultCheck, AFullDiskIsCaughtEvenWhenFfmpegSucceeds) {
    // A local object, destroyed at the end of the test body and so before the fixture's folder,
    // which holds the mount point.
    const TinyFileSystem tiny(Out("tiny"));
    if (!tiny.Mounted()) {
        GTEST_SKIP() << "a small file system needs root";
    }
    // FFmpeg 5.1 exits 0 for an MP3 cut short here, or 1 when the failed
    // write comes before the trailer; both must be refused.
    ResultFacts facts = Convert(Media("clip.mp4"), {"-acodec", "mp3"}, Out("tiny/clip.mp3"));
    // Even at 64 kbit/s, 20 s of sound need about 160 kB, well over the 64 KiB there are, so a
    // write must fail.
    EXPECT_NE(facts.writeError, "");
    EXPECT_FALSE(CheckResult(facts));
    // A bad status is judged before the write error and would hide it. Setting it to 0 makes the
    // logged line alone decide, whichever way FFmpeg ended.
    facts.ffmpegStatus = 0;
    EXPECT_EQ(CheckResult(facts).Error(),
              "the result could not be written completely: No space left on device");
}

TEST_F(ResultCheck, TheToolRefusesACutInputAndKeepsTheDestination) {
    // The earlier file under the same name shows whether the tool replaces the destination before
    // it has judged the result.
    test_support::WriteFile(Out("cut.mp3"), "an earlier conversion");
    const ProcessResult run = Tool(Media("cut.mp4"), kMp3Preset, Out("cut.mp3"));
    EXPECT_EQ(run.status, converter::kExitOutputFailed) << run.output;
    EXPECT_TRUE(std::regex_search(
        run.output, std::regex("avformat.dll: the result is 0:0[5-9] long, the input 0:20: the "
                               "input may be damaged\n")))
        << run.output;
    EXPECT_EQ(test_support::ReadFile(Out("cut.mp3")), "an earlier conversion");
    // Neither a partial result nor a temporary file may stay beside the untouched destination.
    EXPECT_EQ(EntriesBeside(dir_.Path()), Words{"cut.mp3"});
}

// FFmpeg reads the cut WAV as a whole one of 8 s.
TEST_F(ResultCheck, TheToolRefusesACutWav) {
    const ProcessResult run = Tool(Media("cut.wav"), kMp3Preset, Out("cut.mp3"));
    EXPECT_EQ(run.status, converter::kExitOutputFailed) << run.output;
    // The input length in the message is the header's 20 s, not the 8 s FFmpeg reads. Taken from
    // FFmpeg's view, both lengths would agree and the cut would go unnoticed.
    EXPECT_TRUE(std::regex_search(
        run.output, std::regex("avformat.dll: the result is 0:0[7-8] long, the input 0:20: the "
                               "input may be damaged\n")))
        << run.output;
    EXPECT_EQ(EntriesBeside(dir_.Path()), Words{});
}

// FFmpeg itself only says "Output file #0 does not contain any stream".
TEST_F(ResultCheck, TheToolSaysASoundPresetFoundNoSound) {
    // The input has a picture and no sound, and the preset makes sound alone, so nothing it asks
    // for can be had.
    const ProcessResult run = Tool(Media("silent.avi"), kMp3Preset, Out("silent.mp3"));
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("avformat.dll: the input has no audio\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(EntriesBeside(dir_.Path()), Words{});
}

// The whole tool on the same input as the estimate test: the overlong estimate must not cost the
// user a good result.
TEST_F(ResultCheck, TheToolAcceptsAVariableRateMp3WithoutHeader) {
    const ProcessResult run = Tool(Media("vbr.mp3"), kWavPreset, Out("vbr.wav"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(EntriesBeside(dir_.Path()), Words{"vbr.wav"});
}

TEST_F(ResultCheck, TheToolsProgressNeverFallsBackAndEndsAtTheWholeLength) {
    const ProcessResult run = Tool(Media("clip.mp4"), kMp3Preset, Out("clip.mp3"));
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<protocol::ProgressRecord> records;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (const auto record = protocol::ParseProgressRecord(line)) {
            records.push_back(*record);
        }
    }
    // Must come before the loop and before back(), which is undefined on an empty vector.
    ASSERT_FALSE(records.empty()) << run.output;
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_TRUE(records[i].totalUs);
        // Times are in microseconds: 20 s are 2e7, and the tolerance of 1e5 is 0.1 s.
        EXPECT_NEAR(double(*records[i].totalUs), kClipSeconds * 1e6, 1e5);
        // The end mark has to be on the last record and on no earlier one.
        EXPECT_EQ(records[i].end, i + 1 == records.size());
        // The test for i == 0 comes first so that the first record is not compared with index -1.
        EXPECT_TRUE(i == 0 || records[i].processedUs >= records[i - 1].processedUs);
    }
    // Both numbers are turned into double first; an integer division would give 0 for anything
    // short of the whole.
    EXPECT_GT(double(records.back().processedUs) / double(*records.back().totalUs), 0.99);
}

TEST_F(ResultCheck, TheToolKeepsTheDestinationOnAFullDisk) {
    const TinyFileSystem tiny(Out("tiny"));
    if (!tiny.Mounted()) {
        GTEST_SKIP() << "a small file system needs root";
    }
    // These few bytes fit on the small file system; the conversion that follows does not.
    test_support::WriteFile(Out("tiny/clip.mp3"), "an earlier conversion");
    const ProcessResult run = Tool(Media("clip.mp4"), kMp3Preset, Out("tiny/clip.mp3"));
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("No space left on device"), std::string::npos) << run.output;
    EXPECT_EQ(test_support::ReadFile(Out("tiny/clip.mp3")), "an earlier conversion");
    // The tool's log is written outside the mount, so the plain listing needs no name taken out.
    EXPECT_EQ(test_support::DirectoryEntries(Out("tiny")), Words{"clip.mp3"});
}

// A named pipe would hold FFmpeg in open() for ever: the tool refuses it by
// its kind, before anything opens it, so the program writing into it goes on.
TEST_F(ResultCheck, ANamedPipeIsRefusedUnopenedAndLeavesNoFile) {
    const fs::path fifo = Out("stuck.avi");
    test_support::PipeWithWriter writer(fifo);
    // A folder of its own for the result, because the pipe and the log lie in the test's folder
    // and would show up in the listing.
    fs::create_directory(Out("out"));
    const test_support::ProcessResult run = test_support::RunProgram(
        AVFORMAT_TOOL, {"-i", fifo.string(), "-y", Out("out/stuck.mp3").string()}, {},
        dir_.Path() / "tool.log");
    EXPECT_EQ(run.status, converter::kExitRefused);
    EXPECT_NE(run.output.find("is not a regular file"), std::string::npos) << run.output;
    EXPECT_EQ(test_support::DirectoryEntries(Out("out")), Words{});
    // The writer must have ended normally, which shows that the tool did not disturb the program
    // at the other end of the pipe.
    EXPECT_EQ(writer.WriterStatus(), 0);
}

}  // namespace
