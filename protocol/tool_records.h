#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/progress_records.h"

// The converter tool's records: the only lines it writes on its standard
// output. FFmpeg's log and its own standard output go to the tool's standard
// error, so no text of FFmpeg's, and no file name it prints, can make a record.
// Every word that may hold any byte (a path, a message) is written with
// EscapedWord, so a record is always one line of printable ASCII.
namespace protocol {

// The tool's file name, and the name its messages for people begin with
// ("avformat.dll: ...") on its standard error.
inline constexpr std::string_view kToolName = "avformat.dll";

// "quorvane-temporary <path>": the hidden file FFmpeg writes into. Only the
// first record of a conversion, before FFmpeg starts, counts as one.
inline constexpr std::string_view kTemporaryRecordPrefix = "quorvane-temporary ";
// "quorvane-message <text>": the tool's own reason for a failure, also
// written for people on standard error. The last one is the run's reason.
inline constexpr std::string_view kMessageRecordPrefix = "quorvane-message ";
// "quorvane-leftover <path>": the temporary file could not be removed.
inline constexpr std::string_view kLeftoverRecordPrefix = "quorvane-leftover ";
// "quorvane-destination <path>": the file the result was moved to, written
// once it is there; another name than the one asked for when an existing
// file was kept beside it (see numbered_name.h).
inline constexpr std::string_view kDestinationRecordPrefix = "quorvane-destination ";
// "quorvane-encodable NAME VERDICT ENCODER": the answers of
// "avformat.dll --encodable NAME...", one per name.
inline constexpr std::string_view kEncodableRecordPrefix = "quorvane-encodable ";

// The tool's exit code when, replacing not being asked for, it kept a
// destination that exists: the job is skipped rather than failed.
inline constexpr int kExitDestinationKept = 66;
// Its exit code when it refuses an input: not a local regular file, or, for
// "--describe", no media it reads.
inline constexpr int kExitRefused = 65;

// Longer lines are no record; a reader skips them.
inline constexpr std::size_t kMaxRecordLine = 64 * 1024;

// `text` as one word: every byte outside 0x21..0x7E and '%' written as %XX.
std::string EscapedWord(std::string_view text);
// The text of such a word; empty for a raw blank, control or high byte, a
// broken %XX, or an empty word.
std::optional<std::string> UnescapedWord(std::string_view word);

// Each record's line, line feed included.
std::string TemporaryRecord(std::string_view path);
std::string MessageRecord(std::string_view text);
std::string LeftoverRecord(std::string_view path);
std::string DestinationRecord(std::string_view path);

enum class Encodability {
    Encodes,
    // The encoder is missing, and Debian's libavcodec-extra provides it.
    NeedsExtraPackage,
    // FFmpeg knows the codec (or the name has a rule) but has no encoder for it.
    NoEncoder,
    // FFmpeg knows no codec of that name.
    Unknown,
};

// VERDICT is "yes", "extra" (install libavcodec-extra), "no" (no encoder) or
// "unknown" (no such codec).
struct EncodableAnswer {
    std::string codec;
    Encodability verdict = Encodability::Unknown;
    std::string encoder;

    bool operator==(const EncodableAnswer&) const = default;
};
std::string EncodableRecord(const EncodableAnswer& answer);
// A line without its line feed; empty unless it is exactly such a record.
std::optional<EncodableAnswer> ParseEncodableRecord(std::string_view line);

// What a conversion's records said, in the order they came.
struct ToolRecords {
    std::optional<std::string> temporary;
    std::vector<ProgressRecord> progress;
    std::vector<std::string> messages;
    std::vector<std::string> leftovers;
    // The last destination record.
    std::optional<std::string> destination;
    // Lines that are no record, line feeds kept: shown, never obeyed.
    std::string otherText;
};

// Reads a conversion's standard output from chunks split anywhere. A record
// is a whole line; memory stays bounded however long a line is.
class RecordReader {
  public:
    // The records the lines this chunk completes hold.
    ToolRecords Feed(std::string_view chunk);
    // At the end of the output: a last line without its line feed counts too.
    ToolRecords Finish();

  private:
    void TakeLine(ToolRecords& records);

    std::string line_;
    bool lineTooLong_ = false;
    bool firstLine_ = true;
};

}  // namespace protocol
