// The tool as a process, with a stand-in FFmpeg that records its call.
#include <signal.h>

#include <gtest/gtest.h>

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

constexpr char kSourceContent[] = "source media bytes";
constexpr char kPrecious[] = "an earlier conversion";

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

    Words Environment(const std::string& mode, const std::string& encoders = "") const {
        return {"PATH=" + (dir_.Path() / "bin").string(), "FAKE_FFMPEG_MODE=" + mode,
                "FAKE_FFMPEG_LOG=" + (dir_.Path() / "log").string(),
                "FAKE_FFMPEG_ENCODERS=" + encoders};
    }

    ProcessResult Run(const Words& arguments, const std::string& mode,
                      const std::string& encoders = "") const {
        return test_support::RunProgram(AVFORMAT_TOOL, arguments, Environment(mode, encoders),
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

    bool FfmpegRan() const { return fs::exists(Log("arguments")); }

    // The id of the stand-in FFmpeg once it waits to be signalled.
    pid_t HangingFfmpeg() const {
        EXPECT_TRUE(WaitFor([&] { return fs::exists(Log("started")); }));
        return std::stoi(ReadFile(Log("started")));
    }

    TemporaryDirectory dir_;
};

TEST_F(ConverterTool, RunsFfmpegWithTodaysOptionsAndMovesTheResultIntoPlace) {
    const ProcessResult result =
        Run({"-i", Source(), "-y", "-b", "360", "-vcodec", "xvid", Out("clip.avi")}, "succeed");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(ReadFile(Out("clip.avi")), "converted\n");
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{"clip.avi"});

    const Words arguments = FfmpegArguments();
    ASSERT_GE(arguments.size(), 5u);
    EXPECT_EQ(Words(arguments.begin(), arguments.begin() + 4),
              (Words{"-nostdin", "-y", "-i", Source().string()}));
    const Words options(arguments.begin() + 4, arguments.end() - 1);
    EXPECT_EQ(options, (Words{"-map", "0:V:0?", "-map", "0:a:0?", "-b:v", "360k", "-c:v", "libxvid",
                              "-c:a", "mp2"}));
    // FFmpeg wrote a hidden file of the same kind in the destination folder.
    const fs::path written = arguments.back();
    EXPECT_EQ(written.parent_path(), dir_.Path() / "out");
    EXPECT_EQ(written.filename().string().rfind(".clip.", 0), 0u) << written;
    EXPECT_EQ(written.extension(), ".avi");
}

TEST_F(ConverterTool, AFailedConversionLeavesAnExistingDestinationAsItWas) {
    WriteFile(Out("clip.avi"), kPrecious);
    const ProcessResult result = Run({"-i", Source(), "-y", Out("clip.avi")}, "fail");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("Conversion failed!"), std::string::npos);
    EXPECT_EQ(ReadFile(Out("clip.avi")), kPrecious);
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{"clip.avi"});
}

TEST_F(ConverterTool, AnEncoderThisFfmpegLacksIsNamedWithThePackages) {
    const Words arguments = {"-i", Source(), "-y", "-vcodec", "xvid", Out("clip.avi")};
    const ProcessResult missing = Run(arguments, "fail", "mpeg4,mp2");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.output.find("no encoder \"libxvid\"; install the Debian packages "
                                  "\"ffmpeg\" and \"libavcodec-extra\"\n"),
              std::string::npos)
        << missing.output;
    EXPECT_EQ(missing.output.find("\"mp2\""), std::string::npos) << missing.output;

    const ProcessResult present = Run(arguments, "fail", "libxvid,mp2");
    EXPECT_NE(present.status, 0);
    EXPECT_TRUE(fs::exists(Log("listed")));
    EXPECT_EQ(present.output.find("no encoder"), std::string::npos) << present.output;
}

TEST_F(ConverterTool, RefusesADestinationThatIsTheSourceUnderAnyName) {
    fs::create_symlink(Source(), dir_.Path() / "in/link.avi");
    fs::create_hard_link(Source(), dir_.Path() / "in/hard.avi");
    for (const fs::path& destination :
         {Source(), dir_.Path() / "in/./clip.avi", dir_.Path() / "out/../in/clip.avi",
          dir_.Path() / "in/link.avi", dir_.Path() / "in/hard.avi"}) {
        const ProcessResult result = Run({"-i", Source(), "-y", destination}, "succeed");
        EXPECT_EQ(result.status, converter::kExitRefused) << destination;
        EXPECT_NE(result.output.find("is the source file itself"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(Source()), kSourceContent);
    EXPECT_FALSE(FfmpegRan());
}

TEST_F(ConverterTool, KeepsAnExistingDestinationWhenReplacingWasNotAskedFor) {
    WriteFile(Out("clip.avi"), kPrecious);
    const ProcessResult result = Run({"-i", Source(), Out("clip.avi")}, "succeed");
    EXPECT_EQ(result.status, converter::kExitRefused);
    EXPECT_EQ(ReadFile(Out("clip.avi")), kPrecious);
    EXPECT_FALSE(FfmpegRan());
}

TEST_F(ConverterTool, WithoutFfmpegItSaysWhatToInstallInOneLine) {
    const ProcessResult result =
        test_support::RunProgram(AVFORMAT_TOOL, {"-i", Source(), "-y", Out("clip.mp3")},
                                 {"PATH=" + (dir_.Path() / "empty").string()}, Log("tool-output"));
    EXPECT_EQ(result.status, converter::kExitFfmpegMissing);
    EXPECT_EQ(result.output,
              "avformat.dll: FFmpeg was not found; install the Debian packages \"ffmpeg\" and "
              "\"libavcodec-extra\"\n");
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{});
}

TEST_F(ConverterTool, ACommandLineWithoutSourceOrDestinationIsAUsageError) {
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
    tool.Signal(SIGTERM);
    tool.Signal(SIGINT);
    const ProcessResult result = tool.Wait();

    // Whichever of the two the tool took first is the one FFmpeg got, alone.
    const std::string received = ReadFile(Log("signals"));
    ASSERT_TRUE(received == "2\n" || received == "15\n") << received;
    EXPECT_EQ(result.status, converter::kExitAfterSignal + std::stoi(received));
    EXPECT_FALSE(ProcessAlive(ffmpeg));
    EXPECT_EQ(ReadFile(Out("clip.avi")), kPrecious);
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "out"), Words{"clip.avi"});
}

TEST_F(ConverterTool, CtrlCToTheWholeJobLeavesNothingBehind) {
    ChildProgram tool(AVFORMAT_TOOL, {"-i", Source(), "-y", Out("clip.avi")}, Environment("hang"),
                      Log("tool-output"), true);
    const pid_t ffmpeg = HangingFfmpeg();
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
    tool.Signal(SIGKILL);
    EXPECT_EQ(tool.Wait().status, 128 + SIGKILL);
    EXPECT_TRUE(WaitFor([&] { return !ProcessAlive(ffmpeg); }));
}

}  // namespace
