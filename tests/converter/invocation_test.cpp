/*
 * Checks the way from the engine's command line to the one FFmpeg is started with. ParseInvocation
 * splits the words into source, options and destination, and fails only when one of the two files
 * is missing. NoStrayWord then looks for words that belong to no option, LocalInput turns the
 * source into a full path or refuses it, and FfmpegArguments builds the final list. The steps are
 * separate so that each refusal can give its own reason.
 */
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
    // "-i" with its value, "-y" and the last word are taken out; what remains keeps its order.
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
    // "-i in.avi" has a source but no word left for the destination, and in the last two the "-i"
    // stands at the end without a value.
    for (const Words& arguments : {Words{}, Words{"in.avi", "out.mp3"}, Words{"-i", "in.avi"},
                                   Words{"-y", "-i"}, Words{"out.mp3", "-i"}}) {
        EXPECT_FALSE(ParseInvocation(arguments)) << ::testing::PrintToString(arguments);
    }
}

TEST(Invocation, FfmpegReadsAndWritesLocalFilesOnlyAndReportsItsProgress) {
    const auto invocation = ParseInvocation(SplitWords("-i in.avi -y -b 360 a:b.avi"));
    ASSERT_TRUE(invocation);
    converter::ModernOptions options;
    options.arguments = {"-b:v", "360k"};
    // The old "-b 360" and the destination a:b.avi do not appear: the translated options and the
    // path passed in take their place. The whitelist must stand before "-i" to apply to the input.
    // The "file:" prefix keeps a colon in a name, as in "http:x.avi", from being read as a
    // protocol. Progress goes to descriptor 3, apart from the log.
    EXPECT_EQ(converter::FfmpegArguments("/usr/bin/ffmpeg", *invocation, "/in/http:x.avi", options,
                                         "/out/.a:b.quorvane-abc123.avi"),
              (Words{"/usr/bin/ffmpeg", "-nostdin", "-y", "-loglevel", "level+info", "-nostats",
                     "-progress", "pipe:3", "-protocol_whitelist", "file", "-i",
                     "file:/in/http:x.avi", "-b:v", "360k", "file:/out/.a:b.quorvane-abc123.avi"}));
}

struct WordsCase {
    const char* name;
    const char* commandLine;
    const char* problem;  // a part of the message, or empty when accepted
};

void PrintTo(const WordsCase& c, std::ostream* out) {
    *out << c.name;
}

class StrayWordTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(StrayWordTest, ExactlyOneInputAndOneDestination) {
    const auto invocation = ParseInvocation(SplitWords(GetParam().commandLine));
    // Parsing accepts even the faulty cases; it is NoStrayWord that has to refuse them.
    ASSERT_TRUE(invocation);
    const posix::Status words = converter::NoStrayWord(*invocation);
    if (std::string_view(GetParam().problem).empty()) {
        EXPECT_TRUE(words) << words.Error();
    } else {
        ASSERT_FALSE(words);
        EXPECT_NE(words.Error().find(GetParam().problem), std::string::npos) << words.Error();
    }
}

// "-1" after "-g" is a value although it begins with a dash. "-ar" takes one word, so 44100 is
// used up and notes.mp4 is left over; "-sameq" takes none, so the word after it is stray at once.
// In "-ab out.mp3" the last word is already the destination, which leaves "-ab" without a value.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrayWordTest,
    ::testing::Values(
        WordsCase{"AllOptionsOfAPreset",
                  "-i a.avi -y -b 360 -r 29.97 -s 320x240 -vcodec mpeg4 -deinterlace -sameq "
                  "-ab 48 -ar 22050 -ac 2 out.avi",
                  ""},
        WordsCase{"ANegativeValue", "-i a.avi -g -1 out.avi", ""},
        WordsCase{"AValueWithABlankGivenAsTwoWords", "-i a.avi -y -ar 44100 notes.mp4 out.mp3",
                  "\"notes.mp4\""},
        WordsCase{"AWordAfterAFlag", "-i a.avi -sameq notes.mp4 out.mp3", "\"notes.mp4\""},
        WordsCase{"AWordBeforeTheInput", "stray -i a.avi out.mp3", "\"stray\""},
        WordsCase{"ASecondInput", "-i a.avi -i b.avi out.mp3", "\"-i\" is given twice"},
        WordsCase{"AnOptionWithoutItsValue", "-i a.avi -ab out.mp3", "\"-ab\" has no value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalInput, AnExistingFileIsGivenByItsFullPath) {
    test_support::TemporaryDirectory dir;
    // The name looks like FFmpeg's concat protocol, but a file of that name exists, so it must be
    // accepted and returned unchanged.
    const std::string path = (dir.Path() / "concat:a|b.avi").string();
    test_support::WriteFile(path, "media");
    const posix::Result<std::string> input = converter::LocalInput(path);
    ASSERT_TRUE(input) << input.Error();
    EXPECT_EQ(*input, path);
    // The path is only joined to the working folder; the test creates no such file there.
    EXPECT_EQ(converter::AbsolutePath("clip.avi"),
              (std::filesystem::current_path() / "clip.avi").string());
}

TEST(LocalInput, AUrlOrAMissingFileIsRefused) {
    // A source with a protocol gets its own reason, while a plain path that is missing gets the
    // system's.
    for (const auto& [source, reason] :
         {std::pair{"http://127.0.0.1:18731/served.avi", "is not a local file"},
          std::pair{"concat:a.avi|b.wav", "is not a local file"},
          std::pair{"/no/such/clip.avi", "No such file or directory"}}) {
        const posix::Result<std::string> input = converter::LocalInput(source);
        ASSERT_FALSE(input) << source;
        EXPECT_NE(input.Error().find(reason), std::string::npos) << input.Error();
    }
}

// A named pipe would hold FFmpeg for ever: it is refused by its kind, not
// opened, so its writer goes on; a folder likewise.
TEST(LocalInput, WhatIsNoRegularFileIsRefused) {
    test_support::TemporaryDirectory dir;
    const std::filesystem::path pipe = dir.Path() / "pipe.avi";
    test_support::PipeWithWriter writer(pipe);
    std::filesystem::create_directory(dir.Path() / "folder.avi");
    for (const std::filesystem::path& source : {pipe, dir.Path() / "folder.avi"}) {
        const posix::Result<std::string> input = converter::LocalInput(source);
        ASSERT_FALSE(input) << source;
        // The whole message is compared, so a pipe and a folder must give the same wording.
        EXPECT_EQ(input.Error(), "the input " + source.string() + " is not a regular file");
    }
    EXPECT_EQ(writer.WriterStatus(), 0);
}

}  // namespace
