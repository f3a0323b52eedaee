/*
 * Feeds text to OutputTail and checks which line LastLine picks from it. The table cases pass a
 * whole output in a single Append. The bounds test appends many pieces to a tail with a small
 * limit, to show that the end survives when what came before is dropped.
 */
#include "engine/output_tail.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace engine {
namespace {

struct TailCase {
    const char* name;
    const char* output;
    const char* lastLine;
};

void PrintTo(const TailCase& c, std::ostream* out) {
    *out << c.name;
}

class OutputTailTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(OutputTailTest, FindsTheLastNonEmptyLine) {
    OutputTail tail;
    const std::string output = GetParam().output;
    tail.Append(output.data(), output.size());
    EXPECT_EQ(tail.LastLine(), QString::fromUtf8(GetParam().lastLine));
}

// A carriage return ends a line just as a line feed does, and a line of blanks or tabs counts as
// empty and is passed over.
const TailCase kTailCases[] = {
    {"Nothing", "", ""},
    {"OnlyBlankLines", "\n  \n\t\n", ""},
    {"TrailingBlankLines", "first\nclip.avi: Invalid data found\n\n  \n",
     "clip.avi: Invalid data found"},
    {"NoFinalLineEnd", "one\ntwo", "two"},
    {"ProgressLinesEndWithCarriageReturn", "frame=1\rframe=2\rUnknown encoder 'xvid'\r",
     "Unknown encoder 'xvid'"},
    {"WindowsLineEnds", "one\r\ntwo\r\n", "two"},
    {"Utf8", "Datei „Grüße.avi“ fehlt\n", "Datei „Grüße.avi“ fehlt"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OutputTailTest, ::testing::ValuesIn(kTailCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputTailBoundsTest, KeepsOnlyTheEndOfLongOutput) {
    OutputTail tail(64);
    const std::string flood(1000, 'x');
    tail.Append(flood.data(), flood.size());
    for (int i = 0; i < 100; ++i) {
        tail.Append("noise\n", 6);
    }
    tail.Append("the reason\n", 11);
    EXPECT_EQ(tail.LastLine(), "the reason");

    const std::string longLine = std::string(100, 'y') + "\n";
    tail.Append(longLine.data(), longLine.size());
    // The 100 y and their line end are 101 bytes against a limit of 64. The line end takes one of
    // the kept bytes, so 63 y remain.
    EXPECT_EQ(tail.LastLine(), QString(63, QLatin1Char('y')));
}

}  // namespace
}  // namespace engine
