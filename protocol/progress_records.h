#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Progress of one conversion: what FFmpeg's "-progress" output says (read by
// the converter tool), and the one-line records the tool writes on its
// standard output for the program.
namespace protocol {

// One block of FFmpeg's "-progress" output: key=value lines up to and
// including "progress=continue" or "progress=end". FFmpeg writes "N/A" for a
// value it does not know yet; such values stay empty here.
struct FfmpegProgressBlock {
    std::optional<std::int64_t> outTimeUs;  // media time written so far
    std::optional<double> speed;            // FFmpeg's reading since its start
    std::optional<std::int64_t> totalSize;  // bytes written so far
    bool end = false;                       // "progress=end": the last block
};

// Reads FFmpeg's "-progress" output from chunks split anywhere. Lines longer
// than any FFmpeg writes are skipped, so a stray writer cannot make it grow.
class FfmpegProgressReader {
  public:
    static constexpr std::size_t kMaxLine = 512;

    // The blocks this chunk completes, in order.
    std::vector<FfmpegProgressBlock> Feed(std::string_view chunk);

  private:
    // True when the line just ended closed a block.
    bool EndLine();
    bool TakeLine(std::string_view line);

    std::string line_;
    bool lineTooLong_ = false;
    FfmpegProgressBlock block_;
    // out_time_us wins over its stand-in, whatever order the lines come in.
    bool haveOutTimeUs_ = false;
};

// The tool's progress record, one line on its standard output:
//
//   quorvane-progress 1 out_us=12345 total_us=20000000 speed=1.520 end=0
//
// - "quorvane-progress 1 " is the fixed prefix; the number is the format's
//   version, so a changed format gets a new prefix.
// - out_us: media time processed, in whole microseconds, never negative.
// - total_us: the input's duration in microseconds, or "unknown".
// - speed: FFmpeg's reading (media seconds per second since its start), in
//   plain decimal notation with three decimals, or "unknown".
// - end: 1 on the last record of a conversion, otherwise 0.
//
// Fields come in this order, separated by one blank; the line ends with a
// line feed. Plain ASCII, independent of the locale. Like every record it
// travels only on the tool's standard output, which FFmpeg's text never
// reaches (see tool_records.h).
struct ProgressRecord {
    std::int64_t processedUs = 0;
    std::optional<std::int64_t> totalUs;
    std::optional<double> speed;
    bool end = false;

    bool operator==(const ProgressRecord&) const = default;
};

inline constexpr std::string_view kProgressRecordPrefix = "quorvane-progress 1 ";
// Longer than any record, line feed included.
inline constexpr std::size_t kMaxProgressRecordLine = 160;

// The record's line, line feed included.
std::string FormatProgressRecord(const ProgressRecord& record);

// A record line without its line feed; empty unless it is exactly a record.
std::optional<ProgressRecord> ParseProgressRecord(std::string_view line);

// The record for one FFmpeg block, given the input's duration in seconds
// (empty, zero or not finite when unknown).
ProgressRecord RecordFromBlock(const FfmpegProgressBlock& block,
                               std::optional<double> inputDurationSeconds);

}  // namespace protocol
