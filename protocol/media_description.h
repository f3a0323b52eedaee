#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a media file is, as "avformat.dll --describe FILE" tells it: one record
// on the tool's standard output,
//
//   quorvane-describe 1 duration_us=62500000 bytes=1048576 width=1920
//       height=1080 fps=29.970 channels=2 sample_rate=48000
//
// on one line. The number after the prefix is the format's version; fields
// come in this order, one blank apart, each a decimal number or "unknown"
// (fps with three decimals). A file without video has its picture fields
// unknown, one without sound its audio fields. Plain ASCII, independent of
// the locale.
namespace protocol {

struct MediaDescription {
    std::optional<std::int64_t> durationUs;
    std::optional<std::int64_t> bytes;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<double> framesPerSecond;
    std::optional<int> channels;
    std::optional<int> sampleRate;

    bool operator==(const MediaDescription&) const = default;
};

inline constexpr std::string_view kDescribeRecordPrefix = "quorvane-describe 1 ";

// The record's line, line feed included.
std::string DescribeRecord(const MediaDescription& description);
// A line without its line feed; empty unless it is exactly such a record.
std::optional<MediaDescription> ParseDescribeRecord(std::string_view line);

}  // namespace protocol
