// The terminal front end through the real tool and FFmpeg: "--keep-both"
// writes beside what exists, the default replaces, "-n" skips.
#include <gtest/gtest.h>

#include "tests/support/process_support.h"

namespace {

using test_support::ProcessResult;
using test_support::ReadFile;
using test_support::TemporaryDirectory;
using test_support::WriteFile;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// No encoder writes this text, so comparing the file with it shows whether a run touched the file.
constexpr char kPrecious[] = "the user's own talk.mp3";

TEST(KeepBothMedia, EachRunKeepsTheEarlierFilesAndSaysWhereItWrote) {
    TemporaryDirectory dir;
    const fs::path input = dir.Path() / "talk.wav";
    const fs::path out = dir.Path() / "out";
    fs::create_directory(out);
    const ProcessResult made = test_support::RunProgram(
        test_support::ProgramOnPath("ffmpeg"),
        {"-nostdin", "-hide_banner", "-f", "lavfi", "-i", "sine=duration=1", input}, {},
        dir.Path() / "ffmpeg.log");
    ASSERT_EQ(made.status, 0) << made.output;
    WriteFile(out / "talk.mp3", kPrecious);
    // The extra switches go before the input, which stays the last argument.
    const auto cli = [&](const Words& more) {
        Words arguments = {"-p", "MP3 Sound (MP3)", "-o", out};
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back(input);
        return test_support::RunProgram(QUORVANE_CLI, arguments, {}, dir.Path() / "cli.log");
    };

    // Both passes convert the same input. The first finds just talk.mp3 taken and writes "talk
    // (1).mp3"; the second finds that name taken too and moves on to "talk (2).mp3".
    for (const char* taken : {"talk (1).mp3", "talk (2).mp3"}) {
        const ProcessResult kept = cli({"--keep-both"});
        ASSERT_EQ(kept.status, 0) << kept.output;
        EXPECT_NE(kept.output.find(" as " + (out / taken).string() + " (" +
                                   (out / "talk.mp3").string() + " exists)\n"),
                  std::string::npos)
            << kept.output;
        // One second at the preset's 128 kbit/s is about 16000 bytes, so 1000 is enough to rule
        // out an empty file or a bare header.
        EXPECT_GT(fs::file_size(out / taken), 1000u) << taken;
    }
    EXPECT_EQ(ReadFile(out / "talk.mp3"), kPrecious);

    // A skipped file counts as success, hence status 0.
    const ProcessResult skipped = cli({"-n"});
    EXPECT_EQ(skipped.status, 0) << skipped.output;
    EXPECT_NE(skipped.output.find("skipped"), std::string::npos) << skipped.output;
    EXPECT_EQ(ReadFile(out / "talk.mp3"), kPrecious);

    // Like cp, the default replaces.
    const ProcessResult replaced = cli({});
    ASSERT_EQ(replaced.status, 0) << replaced.output;
    EXPECT_NE(ReadFile(out / "talk.mp3"), kPrecious);
    // A space sorts before a dot, which puts the numbered names first. A leftover temporary file
    // would show up here as well.
    EXPECT_EQ(test_support::DirectoryEntries(out),
              (Words{"talk (1).mp3", "talk (2).mp3", "talk.mp3"}));
}

}  // namespace
