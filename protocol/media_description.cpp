/*
 * Turns a media description into one line of text and reads such a line back under strict rules.
 * Writing does not reject a description: a value that is missing or out of range goes out as the
 * word "unknown", which reads back as an empty field. Reading first cuts the whole line into raw
 * texts in the fixed field order and then converts them; one mismatch rejects the record, so a
 * caller gets no half-filled result. Both directions spell out the keys and their order
 * separately, so a change in one needs the same change in the other.
 */
#include "protocol/media_description.h"

#include <charconv>
#include <cmath>

namespace protocol {
namespace {

constexpr std::string_view kUnknown = "unknown";
// Beyond any real picture or sound; keeps the record's length bounded.
constexpr double kMaxFramesPerSecond = 1e6;

// A negative value counts as not known: ReadNumber takes no sign, so a "-1" would make the reader
// reject the whole record.
void AppendField(std::string& line, std::string_view key, std::optional<std::int64_t> value) {
    line += key;
    line += '=';
    if (value && *value >= 0) {
        line += std::to_string(*value);
    } else {
        line += kUnknown;
    }
}

std::optional<std::int64_t> Wider(std::optional<int> value) {
    return value ? std::optional<std::int64_t>(*value) : std::nullopt;
}

// Takes "key=value " off the front of the line; false when it is not there.
bool TakeField(std::string_view& line, std::string_view key, std::string_view& value) {
    // The substr call cannot throw: once starts_with holds, key.size() is at most line.size(), and
    // at the very end it yields an empty text, which differs from "=".
    if (!line.starts_with(key) || line.substr(key.size(), 1) != "=") {
        return false;
    }
    line.remove_prefix(key.size() + 1);
    const std::size_t blank = line.find(' ');
    value = line.substr(0, blank);
    line = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
    // A blank with nothing after it fails, so a record cannot end in one. A field without a blank
    // passes here; if it came too early, the next TakeField fails on the empty line.
    return blank == std::string_view::npos || !line.empty();
}

// Plain digits only: no sign, exponent, "inf" or "nan"; `decimals` allows one point.
template <typename Number>
bool ReadNumber(std::string_view text, std::optional<Number>& out, bool decimals = false) {
    if (text == kUnknown) {
        out.reset();
        return true;
    }
    const std::string_view allowed = decimals ? "0123456789." : "0123456789";
    if (text.empty() || text.find_first_not_of(allowed) != std::string_view::npos) {
        return false;
    }
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Overflow sets error, as width=3000000000 does for an int; a second point, as in "29.9.7",
    // leaves stop short of end.
    if (error != std::errc{} || stop != end) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

std::string DescribeRecord(const MediaDescription& description) {
    std::string line(kDescribeRecordPrefix);
    AppendField(line, "duration_us", description.durationUs);
    line += ' ';
    AppendField(line, "bytes", description.bytes);
    line += ' ';
    AppendField(line, "width", Wider(description.width));
    line += ' ';
    AppendField(line, "height", Wider(description.height));
    line += " fps=";
    const std::optional<double> fps = description.framesPerSecond;
    // The bound limits the text to 11 characters, since even 999999.9999 rounds to "1000000.000",
    // so the buffer always suffices and the result needs no error check.
    if (fps && std::isfinite(*fps) && *fps > 0 && *fps < kMaxFramesPerSecond) {
        char digits[32];
        const auto result =
            std::to_chars(digits, digits + sizeof digits, *fps, std::chars_format::fixed, 3);
        line.append(digits, result.ptr);
    } else {
        line += kUnknown;
    }
    line += ' ';
    AppendField(line, "channels", Wider(description.channels));
    line += ' ';
    AppendField(line, "sample_rate", Wider(description.sampleRate));
    line += '\n';
    return line;
}

std::optional<MediaDescription> ParseDescribeRecord(std::string_view line) {
    if (!line.starts_with(kDescribeRecordPrefix)) {
        return std::nullopt;
    }
    line.remove_prefix(kDescribeRecordPrefix.size());
    MediaDescription description;
    std::string_view duration, bytes, width, height, fps, channels, rate;
    // Order matters: each TakeField shortens the line for the next, and line.empty() then refuses
    // anything after the sample rate. A line feed left on the line ends up in the rate's text,
    // where ReadNumber refuses it.
    if (!TakeField(line, "duration_us", duration) || !TakeField(line, "bytes", bytes) ||
        !TakeField(line, "width", width) || !TakeField(line, "height", height) ||
        !TakeField(line, "fps", fps) || !TakeField(line, "channels", channels) ||
        !TakeField(line, "sample_rate", rate) || !line.empty() ||
        !ReadNumber(duration, description.durationUs) || !ReadNumber(bytes, description.bytes) ||
        !ReadNumber(width, description.width) || !ReadNumber(height, description.height) ||
        !ReadNumber(fps, description.framesPerSecond, true) ||
        !ReadNumber(channels, description.channels) || !ReadNumber(rate, description.sampleRate)) {
        return std::nullopt;
    }
    return description;
}

}  // namespace protocol
