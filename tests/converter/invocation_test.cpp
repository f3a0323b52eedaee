#include "converter/invocation.h"

#include <gtest/gtest.h>

#include "tests/support/process_support.h"

namespace {

using converter::ParseInvocation;
using test_support::SplitWords;
using Words = std::vector<std::string>;

TEST(Invocation, TakesSourceOptionsAndDestinationAsTheEngineWritesThem) {
    const auto invocation =
        ParseInvocation({"-i", "/in/my clip.avi", "-y", "-b", "360", "-ac", "2", "/out/a b.mp3"});
    ASSERT_TRUE(invocation);
    EXPECT_TRUE(invocation->inputOptions.empty());
    EXPECT_EQ(invocation->source, "/in/my clip.avi");
    EXPECT_EQ(invocation->outputOptions, (Words{"-b", "360", "-ac", "2"}));
    EXPECT_EQ(invocation->destination, "/out/a b.mp3");
    EXPECT_TRUE(invocation->overwrite);
}

TEST(Invocation, WithoutOverwriteOrOptions) {
    const auto invocation = ParseInvocation({"-i", "in.avi", "out.mp3"});
    ASSERT_TRUE(invocation);
    EXPECT_FALSE(invocation->overwrite);
    EXPECT_TRUE(invocation->outputOptions.empty());
    EXPECT_EQ(invocation->destination, "out.mp3");
}

TEST(Invocation, RefusesACommandLineWithoutSourceOrDestination) {
    for (const Words& arguments : {Words{}, Words{"in.avi", "out.mp3"}, Words{"-i", "in.avi"},
                                   Words{"-y", "-i"}, Words{"out.mp3", "-i"}}) {
        EXPECT_FALSE(ParseInvocation(arguments)) << ::testing::PrintToString(arguments);
    }
}

TEST(Invocation, FfmpegWritesTheGivenFileAndNeverAsks) {
    const auto invocation = ParseInvocation(SplitWords("-f lavfi -i testsrc -y -b 360 a:b.avi"));
    ASSERT_TRUE(invocation);
    converter::ModernOptions options;
    options.arguments = {"-b:v", "360k"};
    EXPECT_EQ(converter::FfmpegArguments("/usr/bin/ffmpeg", *invocation, "testsrc", options,
                                         ".a:b.abc123.avi"),
              (Words{"/usr/bin/ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc", "-b:v",
                     "360k", "file:.a:b.abc123.avi"}));
}

TEST(Invocation, ALocalNameThatLooksLikeAProtocolGetsFileBeforeIt) {
    using converter::FfmpegFileName;
    EXPECT_EQ(FfmpegFileName("clip:1.avi"), "file:clip:1.avi");
    EXPECT_EQ(FfmpegFileName(".a:b.xyz.avi"), "file:.a:b.xyz.avi");
    EXPECT_EQ(FfmpegFileName("/media/clip:1.avi"), "/media/clip:1.avi");
    EXPECT_EQ(FfmpegFileName("in/clip:1.avi"), "in/clip:1.avi");
    EXPECT_EQ(FfmpegFileName("clip.avi"), "clip.avi");
}

}  // namespace
