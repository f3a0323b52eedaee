// The describe record: read back as written, and nothing that is not exactly
// one is taken for one.
#include "protocol/media_description.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using protocol::MediaDescription;

// DescribeRecord ends its line with a line feed, and ParseDescribeRecord is given the line without
// it. The string must not be empty, because pop_back needs a last character to remove.
std::string WithoutLineFeed(std::string line) {
    EXPECT_TRUE(line.ends_with('\n'));
    line.pop_back();
    return line;
}

TEST(MediaDescription, IsReadBackAsWritten) {
    const MediaDescription video{62500000, 1048576, 1920, 1080, 29.97, 2, 48000};
    const std::string line = protocol::DescribeRecord(video);
    EXPECT_EQ(line,
              "quorvane-describe 1 duration_us=62500000 bytes=1048576 width=1920 height=1080 "
              "fps=29.970 channels=2 sample_rate=48000\n");
    const auto parsed = protocol::ParseDescribeRecord(WithoutLineFeed(line));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->width, 1920);
    // The rate is written with three decimals, so the value read back is compared within half of
    // the last one, 0.0005.
    EXPECT_NEAR(*parsed->framesPerSecond, 29.97, 0.0005);

    // Width, height and frame rate are left empty here, and they have to come back empty, not as
    // 0.
    const MediaDescription sound{1000, 12, {}, {}, {}, 1, 8000};
    EXPECT_EQ(protocol::ParseDescribeRecord(WithoutLineFeed(protocol::DescribeRecord(sound))),
              sound);
    const MediaDescription nothing{};
    EXPECT_EQ(protocol::ParseDescribeRecord(WithoutLineFeed(protocol::DescribeRecord(nothing))),
              nothing);
}

TEST(MediaDescription, AnythingElseIsNoRecord) {
    const std::string good =
        "quorvane-describe 1 duration_us=1 bytes=2 width=3 height=4 fps=5.000 channels=6 "
        "sample_rate=7";
    // This line has to parse first; otherwise the refusals below would say nothing about what was
    // changed in it.
    ASSERT_TRUE(protocol::ParseDescribeRecord(good));
    // In order: a trailing blank, an added field, version 2, two fields swapped, a negative
    // number, nan, an exponent, a width of eleven digits (more than 32 bits hold), a double blank
    // and an empty value.
    const std::string broken[] = {
        good + " ",
        good + " extra=1",
        "quorvane-describe 2 duration_us=1 bytes=2 width=3 height=4 fps=5 channels=6 "
        "sample_rate=7",
        "quorvane-describe 1 bytes=2 duration_us=1 width=3 height=4 fps=5 channels=6 "
        "sample_rate=7",
        "quorvane-describe 1 duration_us=-1 bytes=2 width=3 height=4 fps=5 channels=6 "
        "sample_rate=7",
        "quorvane-describe 1 duration_us=1 bytes=2 width=3 height=4 fps=nan channels=6 "
        "sample_rate=7",
        "quorvane-describe 1 duration_us=1 bytes=2 width=3 height=4 fps=1e3 channels=6 "
        "sample_rate=7",
        "quorvane-describe 1 duration_us=1 bytes=2 width=99999999999 height=4 fps=5 channels=6 "
        "sample_rate=7",
        "quorvane-describe 1 duration_us=1 bytes=2 width=3  height=4 fps=5 channels=6 "
        "sample_rate=7",
        "quorvane-describe 1 duration_us= bytes=2 width=3 height=4 fps=5 channels=6 "
        "sample_rate=7",
    };
    for (const std::string& line : broken) {
        EXPECT_EQ(protocol::ParseDescribeRecord(line), std::nullopt) << line;
    }
}

}  // namespace
