/*
 * Follows progress from FFmpeg's key=value output to the one-line record and back.
 * FfmpegProgressReader turns the bytes it is fed into blocks, RecordFromBlock makes a
 * ProgressRecord from a block and the input's duration, and FormatProgressRecord and
 * ParseProgressRecord write and read the record's line. Most checks run over tables of cases, and
 * one table of records serves both the writing and the reading test. A written line ends with a
 * line feed, which has to be taken off before it is parsed.
 */
#include "protocol/progress_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace protocol {

// GoogleTest finds PrintTo through the namespace of its argument's type, so this has to stand in
// protocol and not in the unnamed namespace below. A failed comparison then shows the record as
// its line.
void PrintTo(const ProgressRecord& record, std::ostream* out) {
    *out << FormatProgressRecord(record);
}

}  // namespace protocol

namespace {

using protocol::FfmpegProgressBlock;
using protocol::FfmpegProgressReader;
using protocol::FormatProgressRecord;
using protocol::ParseProgressRecord;
using protocol::ProgressRecord;
using protocol::RecordFromBlock;

// What FFmpeg 5.1 writes for an audio conversion: a block before the first
// packet, one under way and the last one.
constexpr std::string_view kFfmpegOutput =
    "bitrate=N/A\ntotal_size=N/A\nout_time_us=N/A\nout_time_ms=N/A\nout_time=N/A\n"
    "dup_frames=0\ndrop_frames=0\nspeed=N/A\nprogress=continue\n"
    "bitrate= 128.0kbits/s\ntotal_size=160845\nout_time_us=10052245\nout_time_ms=10052245\n"
    "out_time=00:00:10.052245\ndup_frames=0\ndrop_frames=0\nspeed=   1x\nprogress=continue\n"
    "bitrate= 128.0kbits/s\ntotal_size=320044\nout_time_us=20001667\nout_time_ms=20001667\n"
    "out_time=00:00:20.001667\ndup_frames=0\ndrop_frames=0\nspeed=1.52e+03x\nprogress=end\n";

// The size check returns from this function when it fails, so the indexing below stays in range.
// N/A in the first block has to give empty values, not zeros.
void ExpectBlocks(const std::vector<FfmpegProgressBlock>& blocks) {
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_FALSE(blocks[0].outTimeUs);
    EXPECT_FALSE(blocks[0].speed);
    EXPECT_FALSE(blocks[0].totalSize);
    EXPECT_FALSE(blocks[0].end);
    EXPECT_EQ(blocks[1].outTimeUs, 10052245);
    EXPECT_EQ(blocks[1].speed, 1.0);
    EXPECT_EQ(blocks[1].totalSize, 160845);
    EXPECT_FALSE(blocks[1].end);
    EXPECT_EQ(blocks[2].outTimeUs, 20001667);
    // FFmpeg wrote this speed as 1.52e+03x, so the reader has to take an exponent here, although a
    // record's own speed may not have one.
    EXPECT_EQ(blocks[2].speed, 1520.0);
    EXPECT_TRUE(blocks[2].end);
}

TEST(FfmpegProgressReader, ReadsTheBlocksWhereverTheOutputIsSplit) {
    // The bound is inclusive: at 0 the first Feed gets nothing, and at the full size the second
    // one does. Every split between falls inside a line or between two, so the reader has to keep
    // an unfinished line and an unfinished block from one call to the next.
    for (std::size_t split = 0; split <= kFfmpegOutput.size(); ++split) {
        SCOPED_TRACE(split);
        FfmpegProgressReader reader;
        std::vector<FfmpegProgressBlock> blocks = reader.Feed(kFfmpegOutput.substr(0, split));
        for (const FfmpegProgressBlock& block : reader.Feed(kFfmpegOutput.substr(split))) {
            blocks.push_back(block);
        }
        ExpectBlocks(blocks);
    }
}

TEST(FfmpegProgressReader, ReadsTheBlocksByteByByte) {
    FfmpegProgressReader reader;
    std::vector<FfmpegProgressBlock> blocks;
    for (const char byte : kFfmpegOutput) {
        // The view covers only the loop's own character, so the reader has to keep its own copy of
        // what it still needs after the call.
        for (const FfmpegProgressBlock& block : reader.Feed(std::string_view(&byte, 1))) {
            blocks.push_back(block);
        }
    }
    ExpectBlocks(blocks);
}

// An empty outTimeUs or speed means the reader must report no value, which is not the same as 0.
struct BlockCase {
    const char* name;
    const char* lines;
    std::optional<std::int64_t> outTimeUs;
    std::optional<double> speed;
    bool end;
};

// Without this, GoogleTest would show a failing case as the raw bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.name;
}

class FfmpegBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(FfmpegBlockTest, ReadsOneBlock) {
    FfmpegProgressReader reader;
    const std::vector<FfmpegProgressBlock> blocks = reader.Feed(GetParam().lines);
    // Ends the test before blocks[0] is touched if the lines gave no block.
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].outTimeUs, GetParam().outTimeUs);
    EXPECT_EQ(blocks[0].speed, GetParam().speed);
    EXPECT_EQ(blocks[0].end, GetParam().end);
}

// The case table keeps bare pointers into these strings. They are therefore defined above it,
// since objects in one file are initialised in order, and they live as long as the program.
const std::string kOverlongTime = "out_time_us=" + std::string(600, '7') + "\n";
const std::string kOverlongThenBlock = std::string(5000, 'z') + "\nout_time_us=5\nprogress=end\n";
const std::string kOverlongTimeBlock = kOverlongTime + "progress=continue\n";

// Each entry gives name, lines, time, speed and end. A time from out_time_us has to win whichever
// key comes first, so both orders give 2. A value that does not read completely gives nothing:
// 12ab is not taken as 12, and a speed without its x is no speed.
const BlockCase kBlockCases[] = {
    // Its name says milliseconds; FFmpeg writes microseconds there too.
    {"OutTimeMsHoldsMicroseconds", "out_time_ms=2500000\nprogress=continue\n", 2500000, {}, false},
    {"OutTimeUsWinsOverMs", "out_time_ms=1\nout_time_us=2\nprogress=continue\n", 2, {}, false},
    {"OutTimeUsWinsOverLaterMs", "out_time_us=2\nout_time_ms=1\nprogress=continue\n", 2, {}, false},
    {"NegativeBeforeTheFirstPacket", "out_time_us=-23220\nprogress=continue\n", -23220, {}, false},
    {"NotAvailable", "out_time_us=N/A\nspeed=N/A\nprogress=continue\n", {}, {}, false},
    {"SpeedPaddedByFfmpeg", "speed= 0.5x\nprogress=continue\n", {}, 0.5, false},
    {"SpeedZero", "out_time_us=0\nspeed=0x\nprogress=continue\n", 0, 0.0, false},
    {"SpeedWithoutUnitIsNoSpeed", "speed=2\nprogress=continue\n", {}, {}, false},
    {"GarbageValue", "out_time_us=12ab\nspeed=fastx\nprogress=continue\n", {}, {}, false},
    {"CarriageReturns", "out_time_us=7\r\nprogress=end\r\n", 7, {}, true},
    {"UnknownKeysAndStrayLines",
     "fps=25.0\nno equals sign\n=\nout_time_us=9\nprogress=end\n",
     9,
     {},
     true},
    // Cut to the bound, its digits would read as another time.
    {"OverlongLineIsSkipped", kOverlongTimeBlock.c_str(), {}, {}, false},
    {"OverlongLineDoesNotHideTheNext", kOverlongThenBlock.c_str(), 5, {}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FfmpegBlockTest, ::testing::ValuesIn(kBlockCases));

TEST(FfmpegProgressReader, StartsEachBlockAfresh) {
    FfmpegProgressReader reader;
    // The second block consists of progress=end alone, so a 9 or a 2x found in it could only be
    // left over from the first.
    const auto blocks = reader.Feed("out_time_us=9\nspeed=2x\nprogress=continue\nprogress=end\n");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_FALSE(blocks[1].outTimeUs);
    EXPECT_FALSE(blocks[1].speed);
    EXPECT_TRUE(blocks[1].end);
}

struct RecordCase {
    const char* name;
    // The values stand in the order processed time, total time, speed, end; an empty total or
    // speed is written as the word unknown.
    ProgressRecord record;
    const char* line;
};

void PrintTo(const RecordCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordFormatTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordFormatTest, WritesTheDocumentedLine) {
    EXPECT_EQ(FormatProgressRecord(GetParam().record), GetParam().line);
}

TEST_P(RecordFormatTest, ReadsBackWhatItWrote) {
    std::string line = GetParam().line;
    // The expected line in the table ends with a line feed, which the parser does not accept as
    // part of a record.
    line.pop_back();
    const std::optional<ProgressRecord> record = ParseProgressRecord(line);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->processedUs, GetParam().record.processedUs);
    EXPECT_EQ(record->totalUs, GetParam().record.totalUs);
    // Once both sides agree on having a speed, the check of one is enough to dereference both
    // below.
    ASSERT_EQ(record->speed.has_value(), GetParam().record.speed.has_value());
    if (record->speed) {
        // Three decimals are written, so rounding can move the speed by at most half a thousandth.
        EXPECT_NEAR(*record->speed, *GetParam().record.speed, 0.0005);
    }
    EXPECT_EQ(record->end, GetParam().record.end);
}

// NaN is unequal even to itself, so it serves only as an input here and never as an expected
// value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const RecordCase kRecordCases[] = {
    {"UnderWay",
     {12345, 20000000, 1.52, false},
     "quorvane-progress 1 out_us=12345 total_us=20000000 speed=1.520 end=0\n"},
    {"Last",
     {20000000, 20000000, 31.0, true},
     "quorvane-progress 1 out_us=20000000 total_us=20000000 speed=31.000 end=1\n"},
    {"TotalUnknown",
     {5, {}, 0.004, false},
     "quorvane-progress 1 out_us=5 total_us=unknown speed=0.004 end=0\n"},
    {"SpeedUnknown",
     {0, 1, {}, false},
     "quorvane-progress 1 out_us=0 total_us=1 speed=unknown end=0\n"},
    {"SpeedZero",
     {7, 9, 0.0, false},
     "quorvane-progress 1 out_us=7 total_us=9 speed=0.000 end=0\n"},
    {"Largest",
     {INT64_MAX, INT64_MAX, 1e6, false},
     "quorvane-progress 1 out_us=9223372036854775807 total_us=9223372036854775807 "
     "speed=1000000.000 end=0\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecordFormatTest, ::testing::ValuesIn(kRecordCases));

TEST(RecordFormat, KeepsItsLineShortAndPlainWhateverItIsGiven) {
    // Negative times, a negative speed, NaN, infinity and 1e300 still have to give a line the
    // parser accepts. Written out in full, 1e300 alone would take 301 digits, so the speed needs a
    // bound to keep the line short.
    for (const ProgressRecord& record :
         {ProgressRecord{-5, -1, -2.0, false}, ProgressRecord{1, 2, kNaN, false},
          ProgressRecord{1, 2, 1e300, true},
          ProgressRecord{1, 2, std::numeric_limits<double>::infinity(), false}}) {
        const std::string line = FormatProgressRecord(record);
        SCOPED_TRACE(line);
        EXPECT_LT(line.size(), protocol::kMaxProgressRecordLine);
        EXPECT_TRUE(line.ends_with("\n"));
        const auto parsed = ParseProgressRecord(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(parsed);
        EXPECT_GE(parsed->processedUs, 0);
        // A speed that cannot be written may come back as unknown; one that is given may not
        // exceed 1e6, the value the Largest case above still writes unchanged.
        EXPECT_TRUE(!parsed->speed || *parsed->speed <= 1e6);
    }
}

class NotARecordTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NotARecordTest, IsRefused) {
    EXPECT_FALSE(ParseProgressRecord(GetParam()));
}

// Fields have a fixed order, single blanks between them and nothing before or after. Numbers are
// plain digits: a sign, an exponent or a second point refuses the line, and so does
// 9223372036854775808, one more than INT64_MAX. FFmpeg's N/A is not the record's word for an
// unknown total.
INSTANTIATE_TEST_SUITE_P(
    Lines, NotARecordTest,
    ::testing::Values("",
                      "frame=  100 fps=0.0 q=-1.0 size=N/A time=00:00:04.00 bitrate=N/A speed=8x",
                      "quorvane-progress 1 ",
                      "quorvane-progress 2 out_us=1 total_us=2 speed=1.000 end=0",
                      "quorvane-progress 1 out_us=1 total_us=2 speed=1.000",
                      "quorvane-progress 1 out_us=1 total_us=2 speed=1.000 end=0 ",
                      "quorvane-progress 1 out_us=1 total_us=2 speed=1.000 end=0 more=1",
                      "quorvane-progress 1 total_us=2 out_us=1 speed=1.000 end=0",
                      "quorvane-progress 1 out_us=1  total_us=2 speed=1.000 end=0",
                      "quorvane-progress 1 out_us=-1 total_us=2 speed=1.000 end=0",
                      "quorvane-progress 1 out_us=+1 total_us=2 speed=1.000 end=0",
                      "quorvane-progress 1 out_us=1 total_us=-2 speed=1.000 end=0",
                      "quorvane-progress 1 out_us=1 total_us= speed=1.000 end=0",
                      "quorvane-progress 1 out_us=9223372036854775808 total_us=2 speed=1.000 end=0",
                      "quorvane-progress 1 out_us=1 total_us=2 speed=1e3 end=0",
                      "quorvane-progress 1 out_us=1 total_us=2 speed=-1.000 end=0",
                      "quorvane-progress 1 out_us=1 total_us=2 speed=nan end=0",
                      "quorvane-progress 1 out_us=1 total_us=2 speed=1.2.3 end=0",
                      "quorvane-progress 1 out_us=1 total_us=2 speed= end=0",
                      "quorvane-progress 1 out_us=1 total_us=2 speed=1.000 end=2",
                      "quorvane-progress 1 out_us=1 total_us=2 speed=1.000 end=0\r",
                      "quorvane-progress 1 out_us=1 total_us=N/A speed=1.000 end=0",
                      "quorvane-progress 1 out_usx=1 total_us=2 speed=1.000 end=0",
                      "[mp3 @ 0x5581] quorvane-progress 1 out_us=1 total_us=2 speed=1.000 end=0"));

struct BlockToRecordCase {
    const char* name;
    FfmpegProgressBlock block;
    std::optional<double> durationSeconds;
    ProgressRecord record;
};

void PrintTo(const BlockToRecordCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordFromBlockTest : public ::testing::TestWithParam<BlockToRecordCase> {};

TEST_P(RecordFromBlockTest, GivesTheRecord) {
    // Compares the whole record exactly; the speed is expected to pass through unrounded, as only
    // formatting cuts it to three decimals.
    EXPECT_EQ(RecordFromBlock(GetParam().block, GetParam().durationSeconds), GetParam().record);
}

// A block lists time, speed, size and end. The duration becomes microseconds: 20.0 gives 20000000,
// and 0.0000016 is 1.6, which has to round to 2 where cutting it off would give 1. A missing or
// negative time counts as 0, while 20001667 may pass the total of 20000000 without being cut back.
// A duration that is zero, negative, not finite or too large for 64 bits gives no total.
const BlockToRecordCase kBlockToRecordCases[] = {
    {"UnderWay", {10052245, 1.0, 160845, false}, 20.0, {10052245, 20000000, 1.0, false}},
    {"Last", {20001667, 31.0, 320044, true}, 20.0, {20001667, 20000000, 31.0, true}},
    {"MicrosecondsRounded", {1, {}, {}, false}, 0.0000016, {1, 2, {}, false}},
    {"NothingYet", {{}, {}, {}, false}, 20.0, {0, 20000000, {}, false}},
    {"NegativeTimeIsNone", {-23220, 0.01, {}, false}, 20.0, {0, 20000000, 0.01, false}},
    {"DurationUnknown", {5, 2.0, {}, false}, {}, {5, {}, 2.0, false}},
    {"DurationZero", {5, 2.0, {}, false}, 0.0, {5, {}, 2.0, false}},
    {"DurationNegative", {5, 2.0, {}, false}, -1.0, {5, {}, 2.0, false}},
    {"DurationNotANumber", {5, 2.0, {}, false}, kNaN, {5, {}, 2.0, false}},
    {"DurationInfinite",
     {5, 2.0, {}, false},
     std::numeric_limits<double>::infinity(),
     {5, {}, 2.0, false}},
    {"DurationBeyondMicroseconds", {5, 2.0, {}, false}, 1e300, {5, {}, 2.0, false}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecordFromBlockTest, ::testing::ValuesIn(kBlockToRecordCases));

}  // namespace
