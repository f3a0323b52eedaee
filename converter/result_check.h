#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/legacy_options.h"
#include "converter/media_probe.h"
#include "platform/posix/result.h"

// The one judgement made before a result replaces anything: FFmpeg may exit 0
// after a full disk cut its output short, or convert a damaged input whose
// header promises more than its data holds.
namespace converter {

// What the options certainly make of an input. Where they leave it open (a
// stream map of the user's own, an unknown container) nothing is required.
struct StreamsMade {
    bool video = false;  // when the input has a picture
    bool audio = false;  // when the input has sound
    // False when the options cut or stretch time ("-t", "-ss", filters).
    bool fullLength = false;
    // The subtitle tracks the options take from the input.
    std::size_t subtitles = 0;

    bool operator==(const StreamsMade&) const = default;
};

// `destination`'s extension names the container unless the options force
// one; `inputOptions` are those FFmpeg gets before "-i", where "-t" or "-ss"
// shorten the result as much as after it.
StreamsMade ExpectedStreams(const ModernOptions& options, std::string_view destination,
                            const std::vector<std::string>& inputOptions);

// True for a line of FFmpeg's log that says the output was not written
// completely ("Error writing trailer of x.mp3: No space left on device"),
// with or without FFmpeg's "[muxer @ 0x..]" and "[error]" prefixes.
bool IsWriteErrorLine(std::string_view line);

struct ResultFacts {
    int ffmpegStatus = 0;
    // The first write-error line of FFmpeg's log, empty when there was none.
    std::string writeError;
    std::uintmax_t resultBytes = 0;
    MediaFacts input;
    MediaFacts result;
    StreamsMade expected;
};

// Done when the result may be moved into place; otherwise fails with why
// not, in words for the user ("the result holds no video stream").
posix::Status CheckResult(const ResultFacts& facts);

// The result lacks a kind of stream (picture or sound) that the input has.
bool TakesPartOfInput(const ResultFacts& facts);

// Why FFmpeg made nothing, after it failed: fails when the input has none of
// the kinds of stream the output certainly takes ("the input has no audio").
// Done when the input was not read or has one of them.
posix::Status InputHasStreams(const StreamsMade& expected, const MediaFacts& input);

// "0:08", "12:40", "1:02:05": whole seconds, rounded.
std::string FormatDuration(double seconds);

}  // namespace converter
