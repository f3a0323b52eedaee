/*
 * Carries conversion progress from FFmpeg's key=value output to one-line records and back. The
 * reader collects bytes into lines and lines into a block, and hands out the block when its
 * "progress" line arrives; RecordFromBlock then adds the input's duration, and the formatter
 * writes the line that the parser accepts. Unfinished lines and blocks stay in the reader between
 * calls, so one reader must get all chunks of one output in order. Input from FFmpeg is read
 * leniently, an unreadable value just staying empty, while a record is rejected whole for one bad
 * field.
 */
#include "protocol/progress_records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace protocol {
namespace {

constexpr std::string_view kUnknown = "unknown";
// Beyond any real encoder; keeps the record's length bounded.
constexpr double kMaxSpeed = 1e6;

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The whole text as a number, or empty.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

// FFmpeg's "1.52x", "   1x", "1.52e+03x" or "N/A".
std::optional<double> FfmpegSpeed(std::string_view value) {
    // "N/A" ends here, as it has no final x. "1.52e+03x" loses its x and gives 1520.
    if (!value.ends_with('x')) {
        return std::nullopt;
    }
    const std::optional<double> speed =
        WholeNumber<double>(Trimmed(value.substr(0, value.size() - 1)));
    if (!speed || !std::isfinite(*speed) || *speed < 0) {
        return std::nullopt;
    }
    return speed;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Takes "key=" off the front of the field; false when it is not there.
bool TakeKey(std::string_view& field, std::string_view key) {
    if (!field.starts_with(key) || field.substr(key.size(), 1) != "=") {
        return false;
    }
    field.remove_prefix(key.size() + 1);
    return true;
}

// The next blank-separated field; the rest stays in text.
std::string_view NextField(std::string_view& text) {
    // Two blanks in a row yield an empty field, which TakeKey then refuses, so the separator is
    // exactly one blank. On an empty text the result is empty as well, which is how a missing
    // field shows.
    const auto blank = text.find(' ');
    const std::string_view field = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    return field;
}

// The format arguments are passed on to std::to_chars, which ignores the locale. The buffer has
// ample room for its uses here: an int64 takes at most 20 characters and a capped speed 11.
void AppendNumber(std::string& out, auto value, auto... format) {
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, format...);
    out.append(digits, result.ptr);
}

}  // namespace

std::vector<FfmpegProgressBlock> FfmpegProgressReader::Feed(std::string_view chunk) {
    std::vector<FfmpegProgressBlock> blocks;
    for (const char byte : chunk) {
        if (byte == '\n') {
            // Resetting the block and the flag together keeps one block's values from showing up
            // in the next, where a key may be absent.
            if (EndLine()) {
                blocks.push_back(block_);
                block_ = {};
                haveOutTimeUs_ = false;
            }
        } else if (line_.size() < kMaxLine) {
            line_.push_back(byte);
        } else {
            // The bytes beyond the limit are dropped but remembered, so that EndLine discards the
            // line instead of reading its first 512 bytes as a complete one.
            lineTooLong_ = true;
        }
    }
    return blocks;
}

bool FfmpegProgressReader::EndLine() {
    const bool skipped = std::exchange(lineTooLong_, false);
    // TakeLine works on a view of line_, so the clearing has to come after it. A skipped line
    // never closes a block, even if it began with "progress=".
    const bool ended = !skipped && TakeLine(line_);
    line_.clear();
    return ended;
}

bool FfmpegProgressReader::TakeLine(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    const std::string_view key = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    if (key == "out_time_us") {
        block_.outTimeUs = WholeNumber<std::int64_t>(value);
        // Set even when the value was "N/A": the block then stays without a time rather than
        // taking one from out_time_ms.
        haveOutTimeUs_ = true;
    } else if (key == "out_time_ms" && !haveOutTimeUs_) {
        // Microseconds in spite of its name.
        block_.outTimeUs = WholeNumber<std::int64_t>(value);
    } else if (key == "speed") {
        block_.speed = FfmpegSpeed(value);
    } else if (key == "total_size") {
        block_.totalSize = WholeNumber<std::int64_t>(value);
    } else if (key == "progress") {
        block_.end = value == "end";
        // Whatever its value, a "progress" line closes the block; only "end" marks it as the last.
        return true;
    }
    return false;
}

std::string FormatProgressRecord(const ProgressRecord& record) {
    std::string line(kProgressRecordPrefix);
    line += "out_us=";
    // The int64 zero gives both branches one type. Clamping matters because the parser accepts
    // digits only and would refuse a minus sign.
    AppendNumber(line, record.processedUs < 0 ? std::int64_t{0} : record.processedUs);
    line += " total_us=";
    if (record.totalUs && *record.totalUs >= 0) {
        AppendNumber(line, *record.totalUs);
    } else {
        line += kUnknown;
    }
    line += " speed=";
    if (record.speed && std::isfinite(*record.speed) && *record.speed >= 0) {
        // With the speed capped, the longest line is 100 bytes, line feed included, which stays
        // below kMaxProgressRecordLine.
        AppendNumber(line, std::min(*record.speed, kMaxSpeed), std::chars_format::fixed, 3);
    } else {
        line += kUnknown;
    }
    line += record.end ? " end=1\n" : " end=0\n";
    return line;
}

std::optional<ProgressRecord> ParseProgressRecord(std::string_view line) {
    // The trailing blank must be caught here: NextField swallows the blank after "end=1" and
    // leaves an empty line, just as if it had not been there.
    if (!line.starts_with(kProgressRecordPrefix) || line.ends_with(' ')) {
        return std::nullopt;
    }
    line.remove_prefix(kProgressRecordPrefix.size());
    std::string_view processed = NextField(line);
    std::string_view total = NextField(line);
    std::string_view speed = NextField(line);
    std::string_view end = NextField(line);
    // TakeKey strips the keys in place, so from here on the four views hold bare values, and
    // AllDigits and the test of end depend on running after it.
    if (!line.empty() || !TakeKey(processed, "out_us") || !TakeKey(total, "total_us") ||
        !TakeKey(speed, "speed") || !TakeKey(end, "end") || !AllDigits(processed) ||
        (end != "0" && end != "1")) {
        return std::nullopt;
    }
    ProgressRecord record;
    const auto processedUs = WholeNumber<std::int64_t>(processed);
    // The text is all digits by now, so only a number above the int64 range fails.
    if (!processedUs) {
        return std::nullopt;
    }
    record.processedUs = *processedUs;
    if (total != kUnknown) {
        // WholeNumber alone would let "-5" through, hence the digit check first.
        record.totalUs = AllDigits(total) ? WholeNumber<std::int64_t>(total) : std::nullopt;
        if (!record.totalUs) {
            return std::nullopt;
        }
    }
    if (speed != kUnknown) {
        // Plain decimals only: no sign, exponent, "inf" or "nan".
        if (speed.empty() || speed.find_first_not_of("0123456789.") != std::string_view::npos) {
            return std::nullopt;
        }
        // The check above still lets "." and "1.2.3" pass; WholeNumber refuses both.
        record.speed = WholeNumber<double>(speed);
        if (!record.speed) {
            return std::nullopt;
        }
    }
    record.end = end == "1";
    return record;
}

ProgressRecord RecordFromBlock(const FfmpegProgressBlock& block,
                               std::optional<double> inputDurationSeconds) {
    ProgressRecord record;
    // A block without a time, or with a negative one, counts as nothing processed yet.
    record.processedUs = std::max<std::int64_t>(block.outTimeUs.value_or(0), 0);
    // Far below the int64 range of microseconds, so the rounding cannot overflow.
    constexpr double kMaxDurationSeconds = 1e12;
    if (inputDurationSeconds && std::isfinite(*inputDurationSeconds) && *inputDurationSeconds > 0 &&
        *inputDurationSeconds < kMaxDurationSeconds) {
        // 20.5 seconds become 20500000. The limit of 1e12 seconds gives 1e18 microseconds, against
        // an int64 maximum of about 9.2e18.
        record.totalUs = std::llround(*inputDurationSeconds * 1e6);
    }
    record.speed = block.speed;
    record.end = block.end;
    return record;
}

}  // namespace protocol
