/*
 * Checks how the FFmpeg program is found and what is said when it cannot be used. FindFfmpeg takes
 * a fixed path and a search path; a fixed path that is not empty rules out the search.
 * FixedFfmpegRunnable explains a fixed path that exists but cannot run, and leaves a missing one
 * to FindFfmpeg. The tests build small folder trees with MakeProgram, whose programs are never
 * started.
 */
#include "converter/ffmpeg_lookup.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/process_support.h"

namespace {

using converter::FindFfmpeg;
using test_support::TemporaryDirectory;
namespace fs = std::filesystem;

void MakeProgram(const fs::path& path, bool executable) {
    fs::create_directories(path.parent_path());
    test_support::WriteFile(path, "#!/bin/true\n");
    // With 0644 the file has the right name but no execute bit, which is the case a search must
    // pass over.
    chmod(path.c_str(), executable ? 0755 : 0644);
}

TEST(FindFfmpeg, TakesTheFirstExecutableOnTheSearchPath) {
    TemporaryDirectory dir;
    MakeProgram(dir.Path() / "plain/ffmpeg", false);
    fs::create_directories(dir.Path() / "folder/ffmpeg");
    MakeProgram(dir.Path() / "first/ffmpeg", true);
    MakeProgram(dir.Path() / "second/ffmpeg", true);
    // The order matters: a folder that does not exist, a file that is not executable, and a
    // directory named ffmpeg all come before the first real match. A directory usually has execute
    // bits too, so a permission check alone would accept it.
    const std::string path =
        (dir.Path() / "none").string() + ":" + (dir.Path() / "plain").string() + ":" +
        (dir.Path() / "folder").string() + ":" + (dir.Path() / "first").string() + ":" +
        (dir.Path() / "second").string();
    EXPECT_EQ(FindFfmpeg("", path.c_str()), (dir.Path() / "first/ffmpeg").string());
}

TEST(FindFfmpeg, IsMissingWhenNoDirectoryHasIt) {
    TemporaryDirectory dir;
    EXPECT_FALSE(FindFfmpeg("", dir.Path().c_str()));
    EXPECT_FALSE(FindFfmpeg("", ""));
}

TEST(FindFfmpeg, AFixedPathIsTheOnlyOneLookedAt) {
    TemporaryDirectory dir;
    MakeProgram(dir.Path() / "fixed/ffmpeg-5", true);
    MakeProgram(dir.Path() / "onpath/ffmpeg", true);
    const std::string fixed = (dir.Path() / "fixed/ffmpeg-5").string();
    const std::string onPath = (dir.Path() / "onpath").string();
    EXPECT_EQ(FindFfmpeg(fixed, onPath.c_str()), fixed);
    // The search path does hold an ffmpeg here, yet a missing fixed path must not fall back to it.
    EXPECT_FALSE(FindFfmpeg((dir.Path() / "fixed/gone").string(), onPath.c_str()));
}

TEST(EncoderList, ReadsTheNamesAfterTheLegend) {
    const std::string listing =
        "Encoders:\n"
        " V..... = Video\n"
        " A..... = Audio\n"
        " ------\n"
        " V....D libx264              libx264 H.264 / AVC (codec h264)\n"
        " A..... aac                  AAC (Advanced Audio Coding)\n";
    const std::vector<std::string> encoders = converter::ParseEncoderList(listing);
    EXPECT_EQ(encoders, (std::vector<std::string>{"libx264", "aac"}));
}

TEST(Messages, AMissingFfmpegNamesTheDebianPackages) {
    const std::string message = converter::MissingFfmpegMessage();
    EXPECT_NE(message.find("\"ffmpeg\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"libavcodec-extra\""), std::string::npos) << message;
    // The message has to stay on one line.
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

TEST(FfmpegLookup, AFixedPathThatCannotRunSaysWhy) {
    TemporaryDirectory dir;
    MakeProgram(dir.Path() / "ffmpeg", false);
    EXPECT_EQ(converter::FixedFfmpegRunnable((dir.Path() / "ffmpeg").string()).Error(),
              "FFmpeg at " + (dir.Path() / "ffmpeg").string() +
                  " exists but cannot be run: Permission denied");
    EXPECT_NE(converter::FixedFfmpegRunnable(dir.Path().string())
                  .Error()
                  .find("exists but cannot be run: it is not a plain file"),
              std::string::npos);
    // A missing file is no error here: only one that exists and cannot run is explained.
    EXPECT_TRUE(converter::FixedFfmpegRunnable((dir.Path() / "gone").string()));
    MakeProgram(dir.Path() / "runs", true);
    EXPECT_TRUE(converter::FixedFfmpegRunnable((dir.Path() / "runs").string()));
    EXPECT_TRUE(converter::FixedFfmpegRunnable(""));
}

}  // namespace
