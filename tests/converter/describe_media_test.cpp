// "avformat.dll --describe FILE" on media the real FFmpeg makes: one record
// with what the file is.
#include <gtest/gtest.h>

#include <sstream>

#include "converter/converter_tool.h"
#include "protocol/media_description.h"
#include "tests/support/process_support.h"

namespace {

using test_support::ProcessResult;
using test_support::TemporaryDirectory;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// The output goes last because ffmpeg applies options to the file that follows them. A failed
// ASSERT leaves only this function: the calling test goes on, but is already marked as failed.
void Make(const Words& options, const fs::path& output) {
    Words arguments = {"-nostdin", "-hide_banner", "-y"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(output);
    const ProcessResult result = test_support::RunProgram(test_support::ProgramOnPath("ffmpeg"),
                                                          arguments, {}, output.string() + ".log");
    ASSERT_EQ(result.status, 0) << result.output;
}

// `records` keeps the raw output so that a failed check can show what the tool printed.
struct Described {
    int status = -1;
    std::optional<protocol::MediaDescription> description;
    std::string records;
};

// Leaves the status unchecked, so callers must test it, and that `description` is set, before
// reading the fields.
Described Describe(const fs::path& file, const fs::path& log) {
    const ProcessResult result =
        test_support::RunProgram(AVFORMAT_TOOL, {"--describe", file}, {}, log);
    Described described{result.status, std::nullopt, result.output};
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // Lines that do not parse are skipped. If several do, the last one wins.
        if (auto description = protocol::ParseDescribeRecord(line)) {
            described.description = description;
        }
    }
    return described;
}

TEST(Describe, TellsTheLengthSizePictureAndSoundOfAVideo) {
    TemporaryDirectory dir;
    // The space in the name checks that the path reaches the tool as a single argument.
    const fs::path clip = dir.Path() / "clip 1.mkv";
    // The sine source is mono, so `-ac 2` is what makes the two channels expected below.
    Make({"-f", "lavfi", "-i", "testsrc=duration=3:size=160x120:rate=25", "-f", "lavfi", "-i",
          "sine=duration=3:sample_rate=22050", "-ac", "2", "-c:v", "mpeg4", "-c:a", "mp2",
          "-shortest"},
         clip);
    const Described described = Describe(clip, dir.Path() / "out");
    ASSERT_EQ(described.status, 0) << described.records;
    ASSERT_TRUE(described.description) << described.records;
    const protocol::MediaDescription& d = *described.description;
    ASSERT_TRUE(d.durationUs);
    // Microseconds to seconds. The margin is wide because encoded sound comes in whole frames: an
    // mp2 frame of 1152 samples lasts about 0.05 s at 22050 Hz.
    EXPECT_NEAR(double(*d.durationUs) / 1e6, 3.0, 0.2);
    EXPECT_EQ(d.bytes, std::int64_t(fs::file_size(clip)));
    EXPECT_EQ(d.width, 160);
    EXPECT_EQ(d.height, 120);
    ASSERT_TRUE(d.framesPerSecond);
    EXPECT_NEAR(*d.framesPerSecond, 25.0, 0.001);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.sampleRate, 22050);
}

// The counterpart of the video test: with no picture stream, the picture fields must be unset,
// which is not the same as zero.
TEST(Describe, ASoundFileHasNoPicture) {
    TemporaryDirectory dir;
    const fs::path sound = dir.Path() / "tone.wav";
    Make({"-f", "lavfi", "-i", "sine=duration=2:sample_rate=8000", "-ac", "1"}, sound);
    const Described described = Describe(sound, dir.Path() / "out");
    ASSERT_EQ(described.status, 0) << described.records;
    ASSERT_TRUE(described.description) << described.records;
    EXPECT_EQ(described.description->width, std::nullopt);
    EXPECT_EQ(described.description->framesPerSecond, std::nullopt);
    EXPECT_EQ(described.description->channels, 1);
    EXPECT_EQ(described.description->sampleRate, 8000);
    // A missing duration counts as 0, which is outside 2.0 ± 0.05, so the check fails without
    // reading an empty optional.
    EXPECT_NEAR(double(described.description->durationUs.value_or(0)) / 1e6, 2.0, 0.05);
}

}  // namespace
