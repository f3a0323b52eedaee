// The tool as a process, with a stand-in FFmpeg that records its call.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "converter/converter_tool.h"
#include "converter/temporary_registry.h"
#include "platform/posix/descriptor.h"
#include "protocol/temporary_name.h"
#include "protocol/tool_records.h"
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

// Not readable as media, so the tool learns no input length from it. Tests that need the length
// overwrite the source with WriteWav.
constexpr char kSourceContent[] = "source media bytes";
// Planted in files the tool must not touch. Finding these bytes again afterwards proves that the
// file was not replaced.
constexpr char kPrecious[] = "an earlier conversion";

// Writes the lowest bytes first, as WAV headers need them: 8000 is 0x1F40 and in four bytes
// becomes 40 1F 00 00. At most four bytes may be asked for, since shifting a 32-bit value further
// is undefined.
void Put(std::ostream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A real sound file, so that the tool knows the input's length.
void WriteWav(const fs::path& path, double seconds) {
    constexpr std::uint32_t kRate = 8000;
    // For 3.0 seconds this is 24000 samples, and with two bytes each 48000 bytes of sound.
    const auto samples = static_cast<std::uint32_t>(seconds * kRate);
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    // The RIFF size counts what follows it: 4 bytes "WAVE", 24 of the format chunk and 8 of the
    // data chunk's head make 36, plus the sound.
    Put(out, 36 + samples * 2, 4);
    out << "WAVEfmt ";
    // Each pair is a value and its width in bytes: format chunk length, PCM, one channel, sample
    // rate, bytes per second, bytes per sample frame, bits per sample. The header comes to 44
    // bytes with the data size at offset 40, which the cut WAV test relies on.
    for (const auto& [value, bytes] :
         {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {kRate, 4}, {kRate * 2, 4}, {2u, 2}, {16u, 2}}) {
        Put(out, value, bytes);
    }
    out << "data";
    Put(out, samples * 2, 4);
    out << std::string(samples * 2, '\0');
}

// Lines that are no progress record are skipped without a failure, so a caller that wants a clean
// stream has to check that separately. The order of the output is kept.
std::vector<protocol::ProgressRecord> RecordsIn(const std::string& output) {
    std::vector<protocol::ProgressRecord> records;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (const auto record = protocol::ParseProgressRecord(line)) {
            records.push_back(*record);
        }
    }
    return records;
}

// Searching backwards from position 0 can match only at the start, so a long output is not
// scanned.
bool StartsWith(const std::string& text, std::string_view start) {
    return text.rfind(start, 0) == 0;
}

class ConverterTool : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* folder : {"bin", "log", "in", "out", "empty"}) {
            fs::create_directory(dir_.Path() / folder);
        }
        fs::create_symlink(FAKE_FFMPEG, dir_.Path() / "bin/ffmpeg");
        WriteFile(Source(), kSourceContent);
    }

    fs::path Source() const { return dir_.Path() / "in/clip.avi"; }
    fs::path Out(const std::string& name) const { return dir_.Path() / "out" / name; }
    fs::path Log(const std::string& name) const { return dir_.Path() / "log" / name; }

    Words Environment(const std::string& mode, const std::string& encoders = "",
                      const Words& more = {}) const {
        Words entries = {"PATH=" + (dir_.Path() / "bin").string(), "FAKE_FFMPEG_MODE=" + mode,
                         "XDG_STATE_HOME=" + (dir_.Path() / "state").string(),
                         "FAKE_FFMPEG_LOG=" + (dir_.Path() / "log").string(),
                         "FAKE_FFMPEG_ENCODERS=" + encoders};
        entries.insert(entries.end(), more.begin(), more.end());
        return entries;
    }

    // Runs the tool to its end. Records and log lines arrive together in the result's output; a
    // test that must tell them apart uses RunSplit.
    ProcessResult Run(const Words& arguments, const std::string& mode,
                      const std::string& encoders = "", const Words& more = {}) const {
        return test_support::RunProgram(AVFORMAT_TOOL, arguments, Environment(mode, encoders, more),
                                        Log("tool-output"));
    }

    Words FfmpegArguments() const {
        Words words;
        std::istringstream lines(ReadFile(Log("arguments")));
        for (std::string line; std::getline(lines, line);) {
            words.push_back(line);
        }
        return words;
    }

    // Standard output (the records) and standard error (the log) apart.
    struct SplitResult {
        // Stays -1 when the tool could not be started, so such a run is not mistaken for a
        // success.
        int status = -1;
        std::string records;
        std::string log;
    };
    SplitResult RunSplit(const Words& arguments, const std::string& mode,
                         const Words& more = {}) const {
        Words argv = {AVFORMAT_TOOL};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        posix::ChildOptions options;
        options.output = posix::ChildOutput::File;
        options.outputFile = Log("records");
        options.group = posix::ChildGroup::Inherited;
        options.environment = Environment(mode, "", more);
        // Truncating matters for tests that call this several times, as an old reason could
        // otherwise satisfy a later check. The descriptor has to stay open until the child has
        // started. O_CLOEXEC closes this number in the tool, which gets the log only as its
        // standard error.
        const posix::Descriptor log(
            open(Log("log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        options.passed = {{log.Get(), STDERR_FILENO}};
        posix::ChildProcess child;
        SplitResult result;
        if (child.Start(argv, options)) {
            // Reaping waits for the tool's end, so both files are complete when they are read
            // below.
            result.status = child.Reap().ShellCode();
        }
        result.records = ReadFile(Log("records"));
        result.log = ReadFile(Log("log"));
        return result;
    }

    // Has to be the very folder the tool derives from XDG_STATE_HOME. Otherwise entries made by
    // LeaveBehind would go unseen and the clean-up test would find nothing removed.
    fs::path Registry() const { return dir_.Path() / "state/quorvane/temporaries"; }

    // A leftover of a run killed outright: the file and its registry entry.
    void LeaveBehind(const fs::path& path) const {
        // The file comes first because the entry is made from its status as well as its name. A
        // failed assertion in this helper ends only the helper, not the calling test.
        WriteFile(path, kPrecious);
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        ASSERT_TRUE(
            converter::TemporaryRegistry(Registry()).Enter(status, path.filename().string()));
    }

    // True only for a conversion: a query for codecs leaves "listed" instead, so both can be told
    // apart.
    bool FfmpegRan() const { return fs::exists(Log("arguments")); }

    // The id of the stand-in FFmpeg once it waits to be signalled.
    pid_t HangingFfmpeg() const {
        // An ASSERT cannot be used in a function that returns a value. Waiting here also orders
        // the test: a signal sent earlier could reach the tool before FFmpeg exists.
        EXPECT_TRUE(WaitFor([&] { return fs::exists(Log("started")); }));
        return std::stoi(ReadFile(Log("started")));
    }

    TemporaryDirectory dir_;
};

TEST_F(ConverterTool, RunsFfmpegWithTodaysOptionsAndMovesTheResultIntoPlace) {
    const ProcessResult result =
        Run({"-i", Source(), "-y", "-b", "360", "-vcodec", "xvid", Out("clip.avi")}, "succeed");
    // The output is printed on failure because the tool's own message usually names the cause.
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(StartsWith(ReadFile(Out("clip.avi")), "RIFF"));
    // The folder holds the result alone, so the temporary file was moved and not copied.
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{"clip.avi"});

    const Words arguments = FfmpegArguments();
    // Guards the iterator arithmetic below, which takes eleven leading words and one at the end.
    ASSERT_GE(arguments.size(), 12u);
    // Progress goes to descriptor 3, apart from FFmpeg's log. The prefix "file:" and the whitelist
    // keep a name with a colon from being read as another protocol.
    EXPECT_EQ(Words(arguments.begin(), arguments.begin() + 11),
              (Words{"-nostdin", "-y", "-loglevel", "level+info", "-nostats", "-progress", "pipe:3",
                     "-protocol_whitelist", "file", "-i", "file:" + Source().string()}));
    // The old options are translated: "-b 360" becomes "-b:v 360k" and "xvid" the encoder
    // "libxvid". No audio codec was named, and for this AVI the tool adds mp2.
    const Words options(arguments.begin() + 11, arguments.end() - 1);
    EXPECT_EQ(options, (Words{"-map", "0:V:0?", "-map", "0:a:0?", "-b:v", "360k", "-c:v", "libxvid",
                              "-c:a", "mp2"}));
    // FFmpeg wrote a hidden file of the same kind in the destination folder.
    ASSERT_TRUE(StartsWith(arguments.back(), "file:"));
    const fs::path written = arguments.back().substr(5);
    // Being in the destination's own folder, the file can be moved into place by a rename within
    // one file system.
    EXPECT_EQ(written.parent_path(), dir_.Path() / "out");
    EXPECT_EQ(written.filename().string().rfind(".clip.", 0), 0u) << written;
    // FFmpeg picks the container by the extension, so the hidden name has to end like the
    // destination.
    EXPECT_EQ(written.extension(), ".avi");
}

TEST_F(ConverterTool, AFailedConversionLeavesAnExistingDestinationAsItWas) {
    WriteFile(Out("clip.avi"), kPrecious);
    // Even with "-y" the old file may go only once a finished result exists. FFmpeg's status 1 and
    // its message both come through.
    const ProcessResult result = Run({"-i", Source(), "-y", Out("clip.avi")}, "fail");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("Conversion failed!"), std::string::npos);
    EXPECT_EQ(ReadFile(Out("clip.avi")), kPrecious);
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{"clip.avi"});
}

// What the stand-in FFmpeg's "-codecs" knows: wmv3 it only decodes, AMR-NB only
// through the extra package's library.
const std::string kCodecListing =
    "FAKE_FFMPEG_CODECS=D.V.L. wmv3 Windows Media Video 9,"
    "DEV.L. mpeg4 MPEG-4 part 2 (encoders: mpeg4 libxvid ),"
    "D.AIL. amr_nb AMR-NB (decoders: amrnb libopencore_amrnb )";

struct LackingCase {
    const char* name;
    Words codecOptions;
    const char* destination;
    const char* encoders;
    // The tool's line after the failure, or empty when it has nothing to add.
    const char* line;
};

class LackingEncoder : public ConverterTool, public ::testing::WithParamInterface<LackingCase> {};

TEST_P(LackingEncoder, IsNamedWithAdviceThatHelps) {
    Words arguments = {"-i", Source(), "-y"};
    arguments.insert(arguments.end(), GetParam().codecOptions.begin(),
                     GetParam().codecOptions.end());
    arguments.push_back(Out(GetParam().destination));
    // The conversion has to fail first: the tool asks FFmpeg for its codecs only to explain a
    // failure, which the "listed" trace confirms.
    const ProcessResult result = Run(arguments, "fail", GetParam().encoders, {kCodecListing});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_TRUE(fs::exists(Log("listed")));
    const std::string line = GetParam().line;
    if (line.empty()) {
        // When the wanted encoders are all there, the failure has another cause, and the tool must
        // not blame a codec.
        EXPECT_EQ(result.output.find("avformat.dll: "), std::string::npos) << result.output;
    } else {
        EXPECT_NE(result.output.find("avformat.dll: " + line + "\n"), std::string::npos)
            << result.output;
    }
    // The package helps only the encoders it brings.
    EXPECT_EQ(result.output.find("libavcodec-extra") != std::string::npos,
              line.find("libavcodec-extra") != std::string::npos)
        << result.output;
}

// The cases walk through the possible answers. "xvid" needs libxvid, which "mpeg4,mp2" lacks.
// "wmv3" is listed as decode only. "amr_nb" needs a library that the listing names merely as a
// decoder. "vc9" is not listed at all. In the last case libxvid and mp2 are both present, so
// nothing is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, LackingEncoder,
    ::testing::Values(
        LackingCase{"XvidNotBuiltIn",
                    {"-vcodec", "xvid"},
                    "clip.avi",
                    "mpeg4,mp2",
                    "this FFmpeg cannot encode \"xvid\" (it has no encoder \"libxvid\"); choose "
                    "another codec"},
        LackingCase{"Wmv3HasNoEncoder",
                    {"-vcodec", "wmv3"},
                    "clip.avi",
                    "mpeg4,mp2",
                    "this FFmpeg cannot encode \"wmv3\"; choose another codec"},
        LackingCase{"AmrComesWithTheExtraPackage",
                    {"-vcodec", "mpeg4", "-acodec", "amr_nb"},
                    "clip.3gp",
                    "mpeg4",
                    "this FFmpeg cannot encode \"amr_nb\": its encoder \"libopencore_amrnb\" "
                    "comes with the Debian package \"libavcodec-extra\"; install that package"},
        LackingCase{"UnknownToFfmpeg",
                    {"-vcodec", "vc9"},
                    "clip.avi",
                    "mp2",
                    "this FFmpeg does not know the codec \"vc9\"; choose another codec"},
        LackingCase{"EveryEncoderThere", {"-vcodec", "xvid"}, "clip.avi", "libxvid,mp2", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConverterTool, TellsForEachCodecNameWhetherThisFfmpegEncodesIt) {
    // One answer per name, in the order asked, each with the encoder looked for. "h264" is missing
    // from the listing just like "vc9", but it is answered "no" under the encoder name libx264,
    // while "vc9" is answered "unknown".
    const ProcessResult result =
        Run({"--encodable", "mpeg4", "xvid", "wmv3", "amr_nb", "vc9", "h264"}, "succeed",
            "mpeg4,libxvid", {kCodecListing});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output,
              "quorvane-encodable mpeg4 yes mpeg4\n"
              "quorvane-encodable xvid yes libxvid\n"
              "quorvane-encodable wmv3 no wmv3\n"
              "quorvane-encodable amr_nb extra libopencore_amrnb\n"
              "quorvane-encodable vc9 unknown vc9\n"
              "quorvane-encodable h264 no libx264\n");
    // Asking about codecs must not start a conversion.
    EXPECT_FALSE(FfmpegRan());
}

TEST_F(ConverterTool, AnswersNoCodecQuestionWithoutFfmpeg) {
    const ProcessResult result =
        test_support::RunProgram(AVFORMAT_TOOL, {"--encodable", "mpeg4"},
                                 {"PATH=" + (dir_.Path() / "empty").string()}, Log("tool-output"));
    EXPECT_EQ(result.status, 127);
    // With no FFmpeg there must be no answer at all, since a "no" would be taken as a fact about
    // the codec.
    EXPECT_EQ(result.output.find("quorvane-encodable"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("FFmpeg was not found"), std::string::npos) << result.output;
}

TEST_F(ConverterTool, AnswersNoCodecQuestionWhenFfmpegListsNothingUseful) {
    // "mpeg4" is among the encoders here, but the listing is buried in endless output. The tool
    // gives up with 126 instead of answering from a part of it.
    const ProcessResult result =
        Run({"--encodable", "mpeg4"}, "succeed", "mpeg4", {"FAKE_FFMPEG_TALKATIVE=1"});
    EXPECT_EQ(result.status, 126);
    EXPECT_EQ(result.output.find("quorvane-encodable"), std::string::npos) << result.output;
}

TEST_F(ConverterTool, RefusesADestinationThatIsTheSourceUnderAnyName) {
    fs::create_symlink(Source(), dir_.Path() / "in/link.avi");
    fs::create_hard_link(Source(), dir_.Path() / "in/hard.avi");
    // Five spellings of one file. The hard link is the hard case: its resolved path differs from
    // the source's, so comparing paths is not enough and the file's identity has to be compared.
    for (const fs::path& destination :
         {Source(), dir_.Path() / "in/./clip.avi", dir_.Path() / "out/../in/clip.avi",
          dir_.Path() / "in/link.avi", dir_.Path() / "in/hard.avi"}) {
        const ProcessResult result = Run({"-i", Source(), "-y", destination}, "succeed");
        EXPECT_EQ(result.status, converter::kExitRefused) << destination;
        EXPECT_NE(result.output.find("is the source file itself"), std::string::npos);
    }
    // Checked after the loop, so both lines cover all five runs: FFmpeg opening the source for
    // writing even once would have destroyed it.
    EXPECT_EQ(ReadFile(Source()), kSourceContent);
    EXPECT_FALSE(FfmpegRan());
}

TEST_F(ConverterTool, KeepsAnExistingDestinationWhenReplacingWasNotAskedFor) {
    WriteFile(Out("clip.avi"), kPrecious);
    const ProcessResult result = Run({"-i", Source(), Out("clip.avi")}, "succeed");
    // The status differs from a plain failure, so a caller can tell a kept file from a broken
    // conversion.
    EXPECT_EQ(result.status, converter::kExitDestinationKept);
    EXPECT_EQ(ReadFile(Out("clip.avi")), kPrecious);
    EXPECT_FALSE(FfmpegRan());
}

// Media itself is described by the media tests; here what is not media.
TEST_F(ConverterTool, DescribesNoFileThatIsNotMediaAndSaysWhy) {
    // Opening a pipe for reading blocks until someone writes to it. The tool has to look at the
    // file's type first, or this test would hang.
    ASSERT_EQ(mkfifo((dir_.Path() / "in/pipe.wav").c_str(), 0600), 0);
    const struct {
        fs::path file;
        const char* reason;
    } cases[] = {
        {Source(), "is not media that this FFmpeg reads"},
        {dir_.Path() / "in/pipe.wav", "is not a regular file"},
        {dir_.Path() / "in/missing.wav", "cannot be read"},
    };
    for (const auto& c : cases) {
        const SplitResult result = RunSplit({"--describe", c.file}, "succeed");
        EXPECT_EQ(result.status, converter::kExitRefused) << c.file;
        // A refusal gives no description but still a message record, so a program reading the
        // records learns of it. The exact reason is looked for in the log.
        EXPECT_EQ(result.records.find("quorvane-describe"), std::string::npos) << result.records;
        EXPECT_NE(result.records.find(protocol::kMessageRecordPrefix), std::string::npos);
        EXPECT_NE(result.log.find(c.reason), std::string::npos) << result.log;
    }
    // The query takes exactly one file; none and two are both usage errors.
    EXPECT_EQ(RunSplit({"--describe"}, "succeed").status, converter::kExitUsage);
    EXPECT_EQ(RunSplit({"--describe", Source(), Source()}, "succeed").status,
              converter::kExitUsage);
    EXPECT_FALSE(FfmpegRan());
}

TEST_F(ConverterTool, WithoutFfmpegItSaysWhatToInstallInOneLine) {
    const ProcessResult result =
        test_support::RunProgram(AVFORMAT_TOOL, {"-i", Source(), "-y", Out("clip.mp3")},
                                 {"PATH=" + (dir_.Path() / "empty").string()}, Log("tool-output"));
    EXPECT_EQ(result.status, converter::kExitFfmpegMissing);
    const std::string message =
        "FFmpeg was not found; install the Debian packages \"ffmpeg\" and \"libavcodec-extra\"";
    // The whole output is compared: one line for people, then the same message as a record, and
    // nothing else. Starting the tool's usage text or a second message here would fail.
    EXPECT_EQ(result.output, "avformat.dll: " + message + "\n" + protocol::MessageRecord(message));
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{});
}

TEST_F(ConverterTool, ACommandLineWithoutSourceOrDestinationIsAUsageError) {
    // The only free word is taken as the destination, so the source is what is missing.
    const ProcessResult result = Run({"-y", Out("clip.mp3")}, "succeed");
    EXPECT_EQ(result.status, converter::kExitUsage);
    EXPECT_NE(result.output.find("usage:"), std::string::npos);
    EXPECT_FALSE(FfmpegRan());
}

TEST_F(ConverterTool, ATerminationRequestIsPassedOnOnceAndCancelsTheConversion) {
    WriteFile(Out("clip.avi"), kPrecious);
    ChildProgram tool(AVFORMAT_TOOL, {"-i", Source(), "-y", Out("clip.avi")}, Environment("hang"),
                      Log("tool-output"));
    const pid_t ffmpeg = HangingFfmpeg();
    // Two different signals in quick succession stand for an impatient user. Which one the tool
    // handles first is not fixed, so the test accepts either.
    tool.Signal(SIGTERM);
    tool.Signal(SIGINT);
    const ProcessResult result = tool.Wait();

    // Whichever of the two the tool took first is the one FFmpeg got, alone.
    const std::string received = ReadFile(Log("signals"));
    ASSERT_TRUE(received == "2\n" || received == "15\n") << received;
    // The exit status has to match the signal passed on: std::stoi reads "15\n" as 15, which is
    // added to the base value.
    EXPECT_EQ(result.status, converter::kExitAfterSignal + std::stoi(received));
    EXPECT_FALSE(ProcessAlive(ffmpeg));
    // The cancelled run had permission to replace the file but no finished result, so the old
    // content stays and no temporary file is left beside it.
    EXPECT_EQ(ReadFile(Out("clip.avi")), kPrecious);
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{"clip.avi"});
}

TEST_F(ConverterTool, CtrlCToTheWholeJobLeavesNothingBehind) {
    ChildProgram tool(AVFORMAT_TOOL, {"-i", Source(), "-y", Out("clip.avi")}, Environment("hang"),
                      Log("tool-output"), true);
    const pid_t ffmpeg = HangingFfmpeg();
    // As a terminal does on Ctrl+C, this signals the whole process group and not the tool alone.
    // The tool must still wait for FFmpeg and clean up before it ends.
    tool.SignalGroup(SIGINT);
    const ProcessResult result = tool.Wait();

    EXPECT_EQ(result.status, converter::kExitAfterSignal + SIGINT);
    EXPECT_FALSE(ProcessAlive(ffmpeg));
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{});
}

TEST_F(ConverterTool, FfmpegDoesNotOutliveAToolThatWasKilled) {
    ChildProgram tool(AVFORMAT_TOOL, {"-i", Source(), "-y", Out("clip.avi")}, Environment("hang"),
                      Log("tool-output"));
    const pid_t ffmpeg = HangingFfmpeg();
    // SIGKILL cannot be caught, so the tool has no chance to pass anything on. FFmpeg has to end
    // without its help.
    tool.Signal(SIGKILL);
    EXPECT_EQ(tool.Wait().status, 128 + SIGKILL);
    // Nothing waits for FFmpeg once the tool is gone, so its end can come slightly later and is
    // polled for. What such a run leaves on disk is the subject of the registry test.
    EXPECT_TRUE(WaitFor([&] { return !ProcessAlive(ffmpeg); }));
}

// A result FFmpeg says it finished, that still must not replace anything.
struct BadResultCase {
    const char* name;
    std::string mode;
    Words more;
    std::string reason;
};

// Without this, GoogleTest would print the bytes of the struct in its messages.
void PrintTo(const BadResultCase& c, std::ostream* out) {
    *out << c.name;
}

class BadResultTest : public ConverterTool, public ::testing::WithParamInterface<BadResultCase> {};

TEST_P(BadResultTest, FailsWithTheRealReasonAndKeepsTheDestination) {
    // A readable sound file of 3 seconds replaces the plain bytes, as the comparison of lengths
    // needs a known input length. The name still ends in .avi; the content decides.
    WriteWav(Source(), 3.0);
    WriteFile(Out("clip.wav"), kPrecious);
    const ProcessResult result =
        Run({"-i", Source(), "-y", Out("clip.wav")}, GetParam().mode, "", GetParam().more);
    // The tool judges the result itself here and gives its own status, whatever FFmpeg reported.
    EXPECT_EQ(result.status, converter::kExitOutputFailed) << result.output;
    EXPECT_NE(result.output.find("avformat.dll: " + GetParam().reason), std::string::npos)
        << result.output;
    EXPECT_EQ(ReadFile(Out("clip.wav")), kPrecious);
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{"clip.wav"});
}

// Each case leaves one thing wrong. The write error comes with a full 3 seconds, so the length
// cannot be the reason found. The last case ends without an error but holds 1 second of 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadResultTest,
    ::testing::Values(
        BadResultCase{"WriteErrorWithStatusZero",
                      "write-error",
                      {"FAKE_FFMPEG_SECONDS=3"},
                      "the result could not be written completely: No space left on device"},
        BadResultCase{"NothingWritten", "empty", {}, "the result is empty"},
        BadResultCase{"ShorterThanTheInput",
                      "succeed",
                      {"FAKE_FFMPEG_SECONDS=1"},
                      "the result is 0:01 long, the input 0:03: the input may be damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConverterTool, AnnouncesItsTemporaryFileThenReportsProgressToTheEnd) {
    // The blank and the percent sign have to be escaped in a record, where blanks separate words:
    // "my dir%" becomes "my%20dir%25".
    fs::create_directory(dir_.Path() / "out/my dir%");
    const fs::path destination = dir_.Path() / "out/my dir%/clip.wav";
    WriteWav(Source(), 2.0);
    const SplitResult result =
        RunSplit({"-i", Source(), "-y", destination}, "garbage", {"FAKE_FFMPEG_SECONDS=2"});
    ASSERT_EQ(result.status, 0) << result.log;

    const std::string announcement =
        "quorvane-temporary " + (dir_.Path() / "out").string() + "/my%20dir%25/.clip.quorvane-";
    // The announcement must be the first record, so that whoever watches the tool knows the file
    // to remove even if the run is killed right afterwards.
    EXPECT_TRUE(StartsWith(result.records, announcement)) << result.records;
    const std::vector<protocol::ProgressRecord> records = RecordsIn(result.records);
    ASSERT_EQ(records.size(), 4u) << result.records;
    // The total is the input's 2 seconds in microseconds. Progress may stand still but not go
    // back, and only the last record is marked as the end.
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].totalUs, 2000000);
        EXPECT_EQ(records[i].end, i + 1 == records.size());
        EXPECT_TRUE(i == 0 || records[i].processedUs >= records[i - 1].processedUs);
    }
    EXPECT_EQ(records.back().processedUs, 2000000);
    // FFmpeg's log passes unchanged, even when it is not text.
    std::string noise;
    for (int byte = 0; byte < 256; ++byte) {
        noise += static_cast<char>(byte);
    }
    EXPECT_NE(result.log.find(noise), std::string::npos);
    // Feeding the stream to the reader leaves nothing over, so standard output carried records
    // only.
    EXPECT_EQ(protocol::RecordReader().Feed(result.records).otherText, "");
}

TEST_F(ConverterTool, AReplacedDestinationKeepsItsModeAndANewOneGetsTheUmasks) {
    WriteFile(Out("kept.wav"), kPrecious);
    ASSERT_EQ(chmod(Out("kept.wav").c_str(), 0600), 0);
    // The umask belongs to the whole test process and is inherited by the tool. It is put back
    // before the assertions, because a failed one would leave the test at once and pass it on to
    // later tests.
    const mode_t previous = umask(027);
    const int replaced = Run({"-i", Source(), "-y", Out("kept.wav")}, "succeed").status;
    const int created = Run({"-i", Source(), "-y", Out("new.wav")}, "succeed").status;
    umask(previous);
    ASSERT_EQ(replaced, 0);
    ASSERT_EQ(created, 0);
    // The replaced file keeps 0600 although the result is a new file. The new one gets 0666
    // without the bits of 027, which is 0640; a private mode left from the temporary file would
    // show here.
    EXPECT_EQ(fs::status(Out("kept.wav")).permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(Out("new.wav")).permissions(), fs::perms(0640));
}

struct RefusalCase {
    const char* name;
    // A function and not a list, because the folder is known only once the test runs. The lambdas
    // below capture nothing and so convert to this pointer.
    Words (*arguments)(const fs::path& dir);
    int status;
    std::string reason;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusalTest : public ConverterTool, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, NothingStartsAndNothingIsWritten) {
    // Makes "out" non-empty, so an unwanted change is visible, and serves the last case as a file
    // in the place of a folder.
    WriteFile(dir_.Path() / "out/afile", "");
    const ProcessResult result = Run(GetParam().arguments(dir_.Path()), "succeed");
    EXPECT_EQ(result.status, GetParam().status) << result.output;
    // The tool's own line comes first, so the refusal is not preceded by output of FFmpeg.
    EXPECT_TRUE(StartsWith(result.output, "avformat.dll: ")) << result.output;
    EXPECT_NE(result.output.find(GetParam().reason), std::string::npos) << result.output;
    EXPECT_FALSE(FfmpegRan());
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{"afile"});
}

// The stray word follows "-ar 44100", whose value is already taken, so it belongs to no option.
// The two destination cases end differently: a folder as the destination is refused, a file in the
// place of the output folder counts as an output failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        RefusalCase{"AStrayWord",
                    [](const fs::path& dir) {
                        return Words{"-i",        dir / "in/clip.avi", "-y", "-ar", "44100",
                                     "notes.mp4", dir / "out/clip.mp3"};
                    },
                    converter::kExitUsage, "the word \"notes.mp4\" is neither an option"},
        RefusalCase{
            "AUrl",
            [](const fs::path& dir) {
                return Words{"-i", "http://127.0.0.1:18731/served.avi", "-y", dir / "out/clip.mp3"};
            },
            converter::kExitRefused,
            "the input http://127.0.0.1:18731/served.avi is not "
            "a local file"},
        RefusalCase{"AMissingInput",
                    [](const fs::path& dir) {
                        return Words{"-i", dir / "in/gone.avi", "-y", dir / "out/clip.mp3"};
                    },
                    converter::kExitRefused, "cannot be read: No such file or directory"},
        RefusalCase{"ADestinationThatIsADirectory",
                    [](const fs::path& dir) {
                        return Words{"-i", dir / "in/clip.avi", "-y", dir / "out"};
                    },
                    converter::kExitRefused, "/out is a directory; nothing was converted"},
        RefusalCase{"AnOutputDirectoryThatIsAFile",
                    [](const fs::path& dir) {
                        return Words{"-i", dir / "in/clip.avi", "-y", dir / "out/afile/clip.mp3"};
                    },
                    converter::kExitOutputFailed, "The output directory is a file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only what a killed run of ours left goes: not a file of the same naming the
// registry does not know, not one whose owner still runs, never the input.
TEST_F(ConverterTool, RemovesOnlyTheTemporaryFilesWhoseOwnerIsGone) {
    // The leftover and the copied file share this part of the name, but only the leftover is
    // entered in the registry. A clean-up that goes by the look of the name would take both.
    const std::string unique = "Ab3xY9Zz0000QqWw";
    const std::string leftover = ".clip.quorvane-" + unique + ".wav";
    const std::string running = ".clip.quorvane-Zz0000Ab3xY9QqWw.wav";
    const std::string copied = ".take.quorvane-" + unique + ".wav";
    const std::string usersOwn = ".thesis.quorvane-Backup.odt";
    const std::string input = ".take1.quorvane-Studio00000000.wav";
    LeaveBehind(Out(leftover));
    LeaveBehind(Out(running));
    WriteFile(Out(copied), kPrecious);
    WriteFile(Out(usersOwn), kPrecious);
    // An input in the output folder that a killed run's entry even names.
    LeaveBehind(Out(input));
    // The lock plays the part of a run that is still working. It lasts as long as holder is open,
    // that is until the end of the test, so the file must survive the tool's run below.
    const posix::Descriptor holder(open(Out(running).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(holder.Get(), LOCK_EX), 0);
    const ProcessResult result = Run({"-i", Out(input), "-y", Out("clip.wav")}, "succeed");
    ASSERT_EQ(result.status, 0) << result.output;
    // The expected names are in byte order, those with a leading dot first. Of the five planted
    // files only the leftover is gone.
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"),
              (Words{running, copied, input, usersOwn, "clip.wav"}));
    EXPECT_EQ(ReadFile(Out(input)), kPrecious);
    // The leftover's entry went with it, the finished run's own too.
    EXPECT_EQ(DirectoryEntries(Registry()).size(), 2u);
}

// A name can hold a line end and the look of any record: FFmpeg prints it,
// but only on standard error, where nothing is a record.
TEST_F(ConverterTool, AFileNameCannotMakeARecord) {
    WriteFile(Out(".victim.wav"), kPrecious);
    // Its slashes spelled %2F, as the tool's words may spell any byte.
    std::string victim;
    // A file name cannot contain a slash, so the path inside the forged record has to be spelled
    // without one. The other special bytes are already escaped.
    for (const char c : protocol::EscapedWord(Out(".victim.wav").string())) {
        victim += c == '/' ? std::string("%2F") : std::string(1, c);
    }
    // Imitates a temporary record, a progress record, a message and a line of the tool, each after
    // a line end of one kind or another. If the name reached standard output unescaped, the reader
    // would take them as real and the victim as a file to delete.
    const std::string name = "a\rquorvane-temporary " + victim +
                             "\r\nquorvane-progress 1 out_us=9 total_us=9 speed=1.000 end=1\n"
                             "quorvane-message fake\navformat.dll: fake\r.wav";
    const fs::path source = dir_.Path() / "in" / name;
    WriteFile(source, kSourceContent);
    const SplitResult result = RunSplit({"-i", source, "-y", Out("clip.wav")}, "succeed");
    ASSERT_EQ(result.status, 0) << result.log;

    protocol::RecordReader reader;
    protocol::ToolRecords records = reader.Feed(result.records);
    ASSERT_TRUE(records.temporary) << result.records;
    // The announced file must belong to the destination. Had the forged record won, the victim's
    // path would stand here.
    EXPECT_TRUE(
        protocol::IsTemporaryNameFor(fs::path(*records.temporary).filename().string(), "clip.wav"))
        << *records.temporary;
    EXPECT_EQ(records.otherText, "");
    EXPECT_EQ(records.messages, Words{});
    // The forged record claims out_us=9, a figure that marks it if it gets through.
    for (const protocol::ProgressRecord& record : records.progress) {
        EXPECT_NE(record.processedUs, 9);
    }
    // FFmpeg's own words, its standard output too, are in the log.
    EXPECT_NE(result.log.find(name), std::string::npos);
    EXPECT_NE(result.log.find("stdout of FFmpeg"), std::string::npos);
    EXPECT_EQ(result.records.find("stdout of FFmpeg"), std::string::npos);
    // Shows that neither the name nor its path led to the file's removal.
    EXPECT_EQ(ReadFile(Out(".victim.wav")), kPrecious);
}

// A destination that appears while FFmpeg works: with "-y" it is replaced;
// without, the move at the end refuses to replace it; with "-keep_both" the
// result takes the next free name and the record names it.
struct AppearingCase {
    const char* name;
    // The option that decides about an existing file; empty means that none was given.
    Words choice;
    int status;
    Words entries;
    const char* written;  // the file that holds the result, if any
};

void PrintTo(const AppearingCase& c, std::ostream* out) {
    *out << c.name;
}

class AppearingDestination : public ConverterTool,
                             public ::testing::WithParamInterface<AppearingCase> {};

TEST_P(AppearingDestination, IsTreatedAsAsked) {
    const AppearingCase& c = GetParam();
    const fs::path go = Log("go");
    Words arguments = {"-i", Source()};
    arguments.insert(arguments.end(), c.choice.begin(), c.choice.end());
    arguments.push_back(Out("clip.wav"));
    ChildProgram tool(AVFORMAT_TOOL, arguments,
                      Environment("succeed", "", {"FAKE_FFMPEG_WAIT_FOR=" + go.string()}),
                      Log("tool-output"));
    // Once FFmpeg runs, the tool's check at the start has already found the destination free. Only
    // the final move can notice the file planted next.
    ASSERT_TRUE(WaitFor([&] { return FfmpegRan(); }));
    WriteFile(Out("clip.wav"), kPrecious);
    // Resembles the next free name without being it. It must not make "clip (1).wav" count as
    // taken.
    WriteFile(Out("clip (1).wav.part"), kPrecious);
    // Written last: released earlier, FFmpeg could finish before the destination is there.
    WriteFile(go, "");
    const ProcessResult result = tool.Wait();
    EXPECT_EQ(result.status, c.status) << result.output;
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), c.entries);
    if (c.written == nullptr) {
        EXPECT_EQ(ReadFile(Out("clip.wav")), kPrecious);
        EXPECT_NE(result.output.find("appeared during the conversion"), std::string::npos)
            << result.output;
        // A result that was not delivered must not be announced under any name.
        EXPECT_EQ(result.output.find("quorvane-destination"), std::string::npos);
        return;
    }
    EXPECT_NE(ReadFile(Out(c.written)), kPrecious);
    EXPECT_NE(result.output.find(protocol::DestinationRecord(Out(c.written).string())),
              std::string::npos)
        << result.output;
    // The conversion to std::string makes this compare the text; two char pointers would be
    // compared by address.
    if (c.written != std::string("clip.wav")) {
        EXPECT_EQ(ReadFile(Out("clip.wav")), kPrecious);
    }
}

// The entries are listed in byte order, where the blank in "clip (1)" comes before the dot in
// "clip.wav". Skip ends with the same status as a destination that existed from the start.
INSTANTIATE_TEST_SUITE_P(
    Choices, AppearingDestination,
    ::testing::Values(
        AppearingCase{"Replace", {"-y"}, 0, {"clip (1).wav.part", "clip.wav"}, "clip.wav"},
        AppearingCase{"KeepBoth",
                      {"-keep_both"},
                      0,
                      {"clip (1).wav", "clip (1).wav.part", "clip.wav"},
                      "clip (1).wav"},
        AppearingCase{"Skip",
                      {},
                      converter::kExitDestinationKept,
                      {"clip (1).wav.part", "clip.wav"},
                      nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConverterTool, KeepBothWithoutAnExistingFileTakesTheNameAskedFor) {
    const ProcessResult result =
        Run({"-i", Source(), "-ab", "128", "-keep_both", Out("clip.wav")}, "succeed");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{"clip.wav"});
    // The record comes even when the name is the one asked for, so a caller can read the final
    // name there without a special case.
    EXPECT_NE(result.output.find(protocol::DestinationRecord(Out("clip.wav").string())),
              std::string::npos)
        << result.output;
    // The tool's own word never reaches FFmpeg.
    const Words ffmpeg = FfmpegArguments();
    EXPECT_EQ(std::find(ffmpeg.begin(), ffmpeg.end(), "-keep_both"), ffmpeg.end());
}

TEST_F(ConverterTool, ReplaceAndKeepBothTogetherAreAUsageError) {
    WriteFile(Out("clip.wav"), kPrecious);
    const ProcessResult result =
        Run({"-i", Source(), "-y", "-keep_both", Out("clip.wav")}, "succeed");
    EXPECT_EQ(result.status, converter::kExitUsage);
    EXPECT_NE(result.output.find("opposite things"), std::string::npos) << result.output;
    // The contradiction is found before either option takes effect, so the existing file is
    // neither replaced nor joined by a second one.
    EXPECT_EQ(ReadFile(Out("clip.wav")), kPrecious);
    EXPECT_FALSE(FfmpegRan());
}

TEST_F(ConverterTool, AnOutputFolderMovedDuringTheRunIsNotWrittenInto) {
    const fs::path go = Log("go");
    ChildProgram tool(AVFORMAT_TOOL, {"-i", Source(), "-y", Out("clip.wav")},
                      Environment("succeed", "", {"FAKE_FFMPEG_WAIT_FOR=" + go.string()}),
                      Log("tool-output"));
    ASSERT_TRUE(WaitFor([&] { return FfmpegRan(); }));
    // The path the tool was given no longer exists, while the temporary file has moved along with
    // its folder.
    fs::rename(dir_.Path() / "out", dir_.Path() / "moved");
    WriteFile(go, "");
    const ProcessResult result = tool.Wait();
    EXPECT_EQ(result.status, converter::kExitOutputFailed);
    EXPECT_NE(result.output.find("was moved during the conversion"), std::string::npos)
        << result.output;
    // The tool has to remove its temporary file from the moved folder too, which the old path no
    // longer reaches.
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "moved"), Words{});
}

TEST_F(ConverterTool, AnFfmpegThatIgnoresTheRequestIsKilledAndItsFileRemoved) {
    ChildProgram tool(AVFORMAT_TOOL, {"-i", Source(), "-y", Out("clip.avi")}, Environment("deaf"),
                      Log("tool-output"));
    const pid_t ffmpeg = HangingFfmpeg();
    tool.Signal(SIGTERM);
    // The status still names the signal the tool received, not the stronger one needed to end
    // FFmpeg.
    EXPECT_EQ(tool.Wait().status, converter::kExitAfterSignal + SIGTERM);
    // Checked right after the tool's end without polling: the tool must not leave before FFmpeg is
    // really gone.
    EXPECT_FALSE(ProcessAlive(ffmpeg));
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{});
}

// The parameter is the number of the signal sent to the tool.
class HangUpTest : public ConverterTool, public ::testing::WithParamInterface<int> {};

TEST_P(HangUpTest, EndsTheRunLikeATerminationRequest) {
    ChildProgram tool(AVFORMAT_TOOL, {"-i", Source(), "-y", Out("clip.avi")}, Environment("hang"),
                      Log("tool-output"));
    const pid_t ffmpeg = HangingFfmpeg();
    tool.Signal(GetParam());
    const ProcessResult result = tool.Wait();
    EXPECT_EQ(result.status, converter::kExitAfterSignal + GetParam());
    EXPECT_NE(result.output.find("avformat.dll: the converter was stopped by signal " +
                                 std::to_string(GetParam())),
              std::string::npos)
        << result.output;
    // FFmpeg gets SIGTERM whichever signal the tool received, whereas the tool's status and
    // message keep the original: for SIGHUP the base value plus 1.
    EXPECT_EQ(ReadFile(Log("signals")), "15\n");
    EXPECT_FALSE(ProcessAlive(ffmpeg));
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{});
}

// Both would end a process by default, without a chance to clean up, so the tool has to handle
// them itself.
INSTANTIATE_TEST_SUITE_P(Signals, HangUpTest, ::testing::Values(SIGHUP, SIGQUIT));

TEST_F(ConverterTool, AnEndlessEncoderListingIsCutShort) {
    const ProcessResult result = Run({"-i", Source(), "-y", "-vcodec", "xvid", Out("clip.avi")},
                                     "fail", "mpeg4", {"FAKE_FFMPEG_TALKATIVE=1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(fs::exists(Log("listed")));
    EXPECT_EQ(result.output.find("cannot encode"), std::string::npos) << result.output;
}

TEST_F(ConverterTool, AnFfmpegKilledBySignalIsReportedSoWithoutAskingItsEncoders) {
    const ProcessResult result =
        Run({"-i", Source(), "-y", "-vcodec", "xvid", Out("clip.avi")}, "killed", "mpeg4");
    // 128 + 9 = 137, the value a shell gives for a program ended by SIGKILL.
    EXPECT_EQ(result.status, 128 + SIGKILL);
    EXPECT_NE(result.output.find("avformat.dll: FFmpeg was stopped by signal 9 (Killed)\n"),
              std::string::npos)
        << result.output;
    // The list "mpeg4" lacks libxvid, so asking would have produced advice about the codec, which
    // has nothing to do with a killed process.
    EXPECT_FALSE(fs::exists(Log("listed")));
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{});
}

// FFmpeg reads a cut WAV as a whole, shorter one; its header tells the truth.
struct CutWavCase {
    const char* name;
    // The size written into the data chunk's header, whatever the file really holds.
    std::uint32_t declaredBytes;
    int status;
};

void PrintTo(const CutWavCase& c, std::ostream* out) {
    *out << c.name;
}

class CutWavTest : public ConverterTool, public ::testing::WithParamInterface<CutWavCase> {};

TEST_P(CutWavTest, FailsAsDamagedUnlessStreamed) {
    // One second held, of 8 kHz 16-bit mono; the stand-in makes as much.
    WriteWav(Source(), 1.0);
    // Opening for reading and writing keeps the existing content; for writing alone the file would
    // be emptied.
    std::fstream header(Source(), std::ios::in | std::ios::out | std::ios::binary);
    // The data size stands after 12 bytes of RIFF head, 24 of the format chunk and the 4 letters
    // "data".
    header.seekp(40);
    Put(header, GetParam().declaredBytes, 4);
    // Closing writes the change out before the tool opens the file.
    header.close();
    const ProcessResult result =
        Run({"-i", Source(), "-y", Out("clip.wav")}, "succeed", "", {"FAKE_FFMPEG_SECONDS=1"});
    EXPECT_EQ(result.status, GetParam().status) << result.output;
    // Input and result both hold 1 second, so only the header's claim can show the damage.
    if (GetParam().status != 0) {
        EXPECT_NE(result.output.find("avformat.dll: the result is 0:01 long, the input 0:03: the "
                                     "input may be damaged"),
                  std::string::npos)
            << result.output;
    }
}

// At 16000 bytes per second, 3 * 16000 claims 3 seconds where 1 is held, and the run fails. 16000
// matches the content. Zero and all ones are what a program writes when it streams and does not
// know the length in advance, so they count as no claim and the conversion succeeds.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutWavTest,
    ::testing::Values(CutWavCase{"Cut", 3 * 16000, converter::kExitOutputFailed},
                      CutWavCase{"Whole", 16000, 0}, CutWavCase{"StreamedSizeZero", 0, 0},
                      CutWavCase{"StreamedSizeAllOnes", 0xFFFFFFFF, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
