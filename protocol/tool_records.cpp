/*
 * Writes the tool's one-line records and sorts its standard output back into them. Free text
 * passes through EscapedWord on the way out and UnescapedWord on the way in, so blanks and line
 * feeds inside a path cannot break a record apart. The reader gathers bytes into lines across
 * calls and returns only what the current call completed, so the caller must combine the results,
 * and must call Finish once after the last chunk. Whether a temporary file is accepted depends on
 * state kept from the very first line on.
 */
#include "protocol/tool_records.h"

#include <array>
#include <utility>

namespace protocol {
namespace {

// Used in both directions, by EncodableRecord and ParseEncodableRecord, so a new verdict needs its
// word only here.
constexpr std::array<std::pair<Encodability, std::string_view>, 4> kVerdictWords = {{
    {Encodability::Encodes, "yes"},
    {Encodability::NeedsExtraPackage, "extra"},
    {Encodability::NoEncoder, "no"},
    {Encodability::Unknown, "unknown"},
}};

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::string WordRecord(std::string_view prefix, std::string_view text) {
    return std::string(prefix) + EscapedWord(text) + "\n";
}

// The decoded word after prefix when line is exactly such a record.
std::optional<std::string> WordAfter(std::string_view line, std::string_view prefix) {
    // Callers cannot tell a missing prefix from a badly escaped or empty word; both come back
    // empty.
    if (!line.starts_with(prefix)) {
        return std::nullopt;
    }
    return UnescapedWord(line.substr(prefix.size()));
}

}  // namespace

std::string EscapedWord(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string word;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The percent sign is escaped as well, or a literal "%20" in a path would come back as a
        // blank. "My clip" becomes "My%20clip", and a "%" becomes "%25".
        if (byte < 0x21 || byte > 0x7E || byte == '%') {
            word += '%';
            word += kHex[byte >> 4];
            word += kHex[byte & 0xF];
        } else {
            word += c;
        }
    }
    return word;
}

std::optional<std::string> UnescapedWord(std::string_view word) {
    std::string text;
    for (std::size_t at = 0; at < word.size(); ++at) {
        const auto byte = static_cast<unsigned char>(word[at]);
        if (byte == '%') {
            // The bounds test covers both digits, and low is read only when high was valid, so a
            // word ending in "%" or "%4" is refused without reading past its end.
            const int high = at + 2 < word.size() ? HexValue(word[at + 1]) : -1;
            const int low = high >= 0 ? HexValue(word[at + 2]) : -1;
            if (low < 0) {
                return std::nullopt;
            }
            text += char(high * 16 + low);
            // Skips the two digits; the loop's own step passes the percent sign.
            at += 2;
        } else if (byte < 0x21 || byte > 0x7E) {
            return std::nullopt;
        } else {
            text += char(byte);
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

std::string TemporaryRecord(std::string_view path) {
    return WordRecord(kTemporaryRecordPrefix, path);
}

std::string MessageRecord(std::string_view text) {
    return WordRecord(kMessageRecordPrefix, text);
}

std::string LeftoverRecord(std::string_view path) {
    return WordRecord(kLeftoverRecordPrefix, path);
}

std::string DestinationRecord(std::string_view path) {
    return WordRecord(kDestinationRecordPrefix, path);
}

std::string EncodableRecord(const EncodableAnswer& answer) {
    std::string_view verdict = "unknown";
    for (const auto& [value, word] : kVerdictWords) {
        if (value == answer.verdict) {
            verdict = word;
        }
    }
    return std::string(kEncodableRecordPrefix) + EscapedWord(answer.codec) + " " +
           std::string(verdict) + " " + EscapedWord(answer.encoder) + "\n";
}

std::optional<EncodableAnswer> ParseEncodableRecord(std::string_view line) {
    if (!line.starts_with(kEncodableRecordPrefix)) {
        return std::nullopt;
    }
    line.remove_prefix(kEncodableRecordPrefix.size());
    const std::size_t first = line.find(' ');
    // Without a first blank, npos is handed on, so the one test below covers both. For "h264 yes
    // libx264" first is 4 and second is 8, leaving "yes" as the verdict.
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::string> codec = UnescapedWord(line.substr(0, first));
    const std::string_view verdict = line.substr(first + 1, second - first - 1);
    // Takes all the rest of the line: a fourth word would bring a raw blank with it, which
    // UnescapedWord refuses.
    const std::optional<std::string> encoder = UnescapedWord(line.substr(second + 1));
    if (!codec || !encoder) {
        return std::nullopt;
    }
    for (const auto& [value, word] : kVerdictWords) {
        // The verdict is compared as it stands, without unescaping; a word outside the table makes
        // the line no record.
        if (word == verdict) {
            return EncodableAnswer{*codec, value, *encoder};
        }
    }
    return std::nullopt;
}

ToolRecords RecordReader::Feed(std::string_view chunk) {
    ToolRecords records;
    for (const char byte : chunk) {
        if (byte == '\n') {
            TakeLine(records);
        } else if (line_.size() < kMaxRecordLine) {
            line_.push_back(byte);
        } else {
            lineTooLong_ = true;
        }
    }
    return records;
}

ToolRecords RecordReader::Finish() {
    ToolRecords records;
    // An output that ended with a line feed leaves nothing here, and no empty line is added to the
    // other text.
    if (!line_.empty() || lineTooLong_) {
        TakeLine(records);
    }
    return records;
}

void RecordReader::TakeLine(ToolRecords& records) {
    // All three state fields are reset before any return, so the next line starts afresh. The
    // first line uses up its turn whatever it holds, even when it is empty or too long.
    const bool first = std::exchange(firstLine_, false);
    const std::string line = std::exchange(line_, {});
    if (std::exchange(lineTooLong_, false)) {
        return;
    }
    // This branch takes every line with the prefix, so a late or malformed announcement is dropped
    // and does not reach otherText. A malformed message, leftover or destination line, by
    // contrast, falls through to the last branch and is kept as text.
    if (line.starts_with(kTemporaryRecordPrefix)) {
        // Announced once, before anything else: a later one is not obeyed.
        if (first) {
            records.temporary = WordAfter(line, kTemporaryRecordPrefix);
        }
    } else if (const std::optional<ProgressRecord> progress = ParseProgressRecord(line)) {
        records.progress.push_back(*progress);
    } else if (std::optional<std::string> message = WordAfter(line, kMessageRecordPrefix)) {
        records.messages.push_back(std::move(*message));
    } else if (std::optional<std::string> leftover = WordAfter(line, kLeftoverRecordPrefix)) {
        records.leftovers.push_back(std::move(*leftover));
    } else if (std::optional<std::string> destination = WordAfter(line, kDestinationRecordPrefix)) {
        // A later destination within the same call replaces an earlier one, while messages and
        // leftovers pile up.
        records.destination = std::move(destination);
    } else {
        records.otherText += line;
        // Added also for a last line that came without one, through Finish.
        records.otherText += '\n';
    }
}

}  // namespace protocol
