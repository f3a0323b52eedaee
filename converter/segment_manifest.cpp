/*
 * Turns a SegmentManifest into lines of text and back, and derives the names manifests go by.
 * FormatManifest writes a version line, the input, the destination, the options, the segments, the
 * sound if there is one, and an end line. ParseManifest cuts each line into words and hands them
 * to the Parse helpers, whose nullopt becomes a refusal of the whole text. Writer and reader share
 * the keywords and the order of words and lines, so a change to one needs the same change in the
 * other. No state is kept between calls, and no file is touched here.
 */
#include "converter/segment_manifest.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "protocol/temporary_name.h"
#include "protocol/tool_records.h"

namespace converter {
namespace {

// A changed line format needs another number here: ParseManifest compares this line whole, so
// files of the former format are then refused instead of misread.
constexpr std::string_view kVersionLine = "quorvane-segments 1";
constexpr std::string_view kEndLine = "end";
constexpr std::string_view kManifestPrefix = "segments-";
constexpr std::string_view kDone = "done";
constexpr std::string_view kPending = "pending";
// Far more pieces and options than any job has; a longer file is refused.
constexpr std::size_t kMaxPieces = 4096;
// At either limit the line's branch in ParseManifest no longer matches, and the line falls through
// to the refusal at the end of the chain.
constexpr std::size_t kMaxOptions = 4096;

// Splits at every single blank and keeps empty words: "option " gives "option" and "", which is
// how an empty option survives. Even an empty line gives one empty word, so ParseManifest may call
// front() on the result. The words are views into `line`.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t blank = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, blank - start));
        start = blank + 1;
    }
    return words;
}

// Takes the whole word or nothing: "12x" leaves `end` short, "007" has a leading zero, and
// from_chars itself refuses "+7" and a value too large for Number.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view word) {
    Number value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
        (word.size() > 1 && word.front() == '0')) {
        return std::nullopt;
    }
    return value;
}

// An empty text is written as an empty word, which EscapedWord alone leaves
// ambiguous with a missing one.
std::optional<std::string> Text(std::string_view word) {
    return word.empty() ? std::optional<std::string>(std::string()) : protocol::UnescapedWord(word);
}

std::string Stamp(const FileStamp& stamp) {
    return std::to_string(stamp.device) + " " + std::to_string(stamp.inode) + " " +
           std::to_string(stamp.bytes) + " " + std::to_string(stamp.modifiedSeconds) + " " +
           std::to_string(stamp.modifiedNanoseconds);
}

// Five words from `at` on.
std::optional<FileStamp> ParseStamp(const std::vector<std::string_view>& words, std::size_t at) {
    // A stamp closes its line, so the count must match exactly. In a done segment's line the stamp
    // starts at word 5, and the line has ten words.
    if (words.size() != at + 5) {
        return std::nullopt;
    }
    const auto device = ParseNumber<std::uint64_t>(words[at]);
    const auto inode = ParseNumber<std::uint64_t>(words[at + 1]);
    const auto bytes = ParseNumber<std::int64_t>(words[at + 2]);
    const auto seconds = ParseNumber<std::int64_t>(words[at + 3]);
    const auto nanoseconds = ParseNumber<std::int64_t>(words[at + 4]);
    // Seconds may be negative, for a file dated before 1970; the nanoseconds still count forward
    // from there, within one second.
    if (!device || !inode || !bytes || !seconds || !nanoseconds || *bytes < 0 || *nanoseconds < 0 ||
        *nanoseconds >= 1'000'000'000) {
        return std::nullopt;
    }
    return FileStamp{*device, *inode, *bytes, *seconds, *nanoseconds};
}

std::string Piece(const KeptPiece& piece) {
    std::string line = protocol::EscapedWord(piece.name);
    if (piece.done) {
        line += " " + std::string(kDone) + " " + Stamp(*piece.done);
    } else {
        line += " " + std::string(kPending);
    }
    return line;
}

// "<name> pending" or "<name> done <stamp>" from `at` on.
std::optional<KeptPiece> ParsePiece(const std::vector<std::string_view>& words, std::size_t at) {
    if (words.size() < at + 2) {
        return std::nullopt;
    }
    std::optional<std::string> name = protocol::UnescapedWord(words[at]);
    // Plain and of the temporary naming: no slash, never "." or "..".
    if (!name || !PlainListName(*name) || !protocol::HasTemporaryNaming(*name)) {
        return std::nullopt;
    }
    KeptPiece piece{std::move(*name), std::nullopt};
    // "pending" must be the last word. With more words after it the next test refuses the line,
    // since the word is not "done" either.
    if (words[at + 1] == kPending && words.size() == at + 2) {
        return piece;
    }
    if (words[at + 1] != kDone) {
        return std::nullopt;
    }
    piece.done = ParseStamp(words, at + 2);
    // A bad stamp leaves `done` unset, which would read as a pending piece, so it has to be
    // refused here.
    return piece.done ? std::optional<KeptPiece>(std::move(piece)) : std::nullopt;
}

// The plan runs from frame 0 with neither gap nor overlap, one piece a segment.
bool PlanWhole(const SegmentManifest& manifest) {
    // The frame at which the next segment must start: {0, 120}, {120, 250} passes, while {0, 120},
    // {121, 250} fails at the second segment.
    std::size_t next = 0;
    for (const Segment& segment : manifest.plan) {
        if (segment.first != next || segment.end <= segment.first) {
            return false;
        }
        next = segment.end;
    }
    return manifest.plan.size() >= 2 && manifest.plan.size() == manifest.segments.size();
}

std::uint64_t NameHash(std::string_view name) {
    // FNV-1a: two destinations that share a hash only share a manifest's
    // name, and each run checks the destination it records.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : name) {
        // Without the cast a byte from 0x80 up would be sign-extended where char is signed, and
        // the name would hash differently there. The product wraps at 64 bits, as FNV-1a expects.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace

// The types of the stat fields differ between platforms; the casts bring them to the fixed widths
// that are written and compared.
FileStamp StampOf(const struct stat& status) {
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino),
            std::int64_t(status.st_size), std::int64_t(status.st_mtim.tv_sec),
            std::int64_t(status.st_mtim.tv_nsec)};
}

std::string FormatManifest(const SegmentManifest& manifest) {
    std::string text = std::string(kVersionLine) + "\n";
    text += "input " + Stamp(manifest.input) + "\n";
    text += "destination " + protocol::EscapedWord(manifest.destination) + "\n";
    for (const std::string& option : manifest.options) {
        text += "option " + protocol::EscapedWord(option) + "\n";
    }
    // plan[k] and segments[k] share a line, as in "segment 0 240 <name> pending", so their common
    // index is what ties a piece to its frames.
    for (std::size_t k = 0; k < manifest.plan.size() && k < manifest.segments.size(); ++k) {
        text += "segment " + std::to_string(manifest.plan[k].first) + " " +
                std::to_string(manifest.plan[k].end) + " " + Piece(manifest.segments[k]) + "\n";
    }
    if (manifest.sound) {
        text += "sound " + Piece(*manifest.sound) + "\n";
    }
    return text + std::string(kEndLine) + "\n";
}

posix::Result<SegmentManifest> ParseManifest(std::string_view text) {
    const posix::Failure refused{"the record of the finished segments is damaged"};
    SegmentManifest manifest;
    // These flags tell a line not seen yet from one with default values, and they send a repeated
    // line to the final refusal.
    bool input = false;
    bool destination = false;
    bool ended = false;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < text.size(); ++lineNumber) {
        const std::size_t feed = text.find('\n', start);
        // Each line needs its newline, and nothing may follow the end line, so a text cut short at
        // any point is refused.
        if (feed == std::string_view::npos || ended) {
            return refused;
        }
        const std::string_view line = text.substr(start, feed - start);
        start = feed + 1;
        const std::vector<std::string_view> words = Words(line);
        const std::string_view kind = words.front();
        if (lineNumber == 0) {
            if (line != kVersionLine) {
                return refused;
            }
        } else if (kind == "input" && !input) {
            const std::optional<FileStamp> stamp = ParseStamp(words, 1);
            if (!stamp) {
                return refused;
            }
            manifest.input = *stamp;
            input = true;
        } else if (kind == "destination" && !destination && words.size() == 2) {
            std::optional<std::string> path = protocol::UnescapedWord(words[1]);
            // The path must be absolute and hold no NUL, at which a C call would take it to end.
            if (!path || path->front() != '/' || path->find('\0') != std::string::npos) {
                return refused;
            }
            manifest.destination = std::move(*path);
            destination = true;
        } else if (kind == "option" && words.size() == 2 && manifest.segments.empty() &&
                   manifest.options.size() < kMaxOptions) {
            std::optional<std::string> option = Text(words[1]);
            if (!option) {
                return refused;
            }
            manifest.options.push_back(std::move(*option));
        } else if (kind == "segment" && words.size() >= 3 && !manifest.sound &&
                   manifest.segments.size() < kMaxPieces) {
            const auto first = ParseNumber<std::size_t>(words[1]);
            const auto end = ParseNumber<std::size_t>(words[2]);
            std::optional<KeptPiece> piece = ParsePiece(words, 3);
            if (!first || !end || !piece) {
                return refused;
            }
            // Both vectors grow together, which keeps their indices matched.
            manifest.plan.push_back({*first, *end});
            manifest.segments.push_back(std::move(*piece));
        } else if (kind == "sound" && !manifest.sound) {
            manifest.sound = ParsePiece(words, 1);
            if (!manifest.sound) {
                return refused;
            }
        } else if (line == kEndLine) {
            ended = true;
        } else {
            return refused;
        }
    }
    // The options begin with FFmpeg itself, so a job without any cannot be a real one.
    if (!ended || !input || !destination || manifest.options.empty() || !PlanWhole(manifest)) {
        return refused;
    }
    return manifest;
}

// The closing hyphen keeps folders apart: "segments-5-12-" is no prefix of
// "segments-5-123-<hash>".
std::string ManifestPrefix(const struct stat& folder) {
    return std::string(kManifestPrefix) + std::to_string(folder.st_dev) + "-" +
           std::to_string(folder.st_ino) + "-";
}

std::string ManifestName(const struct stat& folder, std::string_view destinationName) {
    // Sixteen hex digits, padded with zeros, and the NUL.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(NameHash(destinationName)));
    return ManifestPrefix(folder) + hash;
}

// A loose test: letters, digits and hyphens shut out slashes and dots, but the device, inode and
// hash are not checked one by one.
bool HasManifestNaming(std::string_view name) {
    return name.starts_with(kManifestPrefix) &&
           std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

}  // namespace converter
