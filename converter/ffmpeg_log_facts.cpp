/*
 * Reads FFmpeg's log line by line and gathers the facts of the first input and first output. The
 * lines must come in log order, because section_ only moves forward and decides which file an
 * indented line describes. Feed strips the log prefix, FeedDescription moves the section and
 * collects, and CountStream notes each stream's kind. Input and Output return copies completed
 * with what the lines alone don't say.
 */
#include "converter/ffmpeg_log_facts.h"

#include <charconv>

namespace converter {
namespace {

constexpr std::string_view kInfo = "[info] ";
constexpr std::string_view kInputHeader = "Input #0, ";
constexpr std::string_view kOutputHeader = "Output #0, ";
constexpr std::string_view kDuration = "  Duration: ";
constexpr std::string_view kStream = "  Stream #0:";
constexpr std::string_view kAttachedPicture = "(attached pic)";
constexpr std::string_view kSubtitle = "Subtitle: ";
// Written by the demuxer, under its own context, while it opens the input.
constexpr std::string_view kEstimated = "] [warning] Estimating duration from bitrate";

// The whole text must be a number: empty text, trailing characters and overflow give nothing.
// from_chars accepts a minus sign, hence the test for negative values.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// "01:02:03.45" as seconds.
std::optional<double> Clock(std::string_view text) {
    // The three searches may run before the check: a failed find gives npos, and npos + 1 wraps to
    // 0, which is still a valid start.
    const std::size_t first = text.find(':');
    const std::size_t second = text.find(':', first + 1);
    const std::size_t dot = text.find('.', second + 1);
    if (first == std::string_view::npos || second == std::string_view::npos ||
        dot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto hours = Number(text.substr(0, first));
    const auto minutes = Number(text.substr(first + 1, second - first - 1));
    const auto seconds = Number(text.substr(second + 1, dot - second - 1));
    const std::string_view fraction = text.substr(dot + 1);
    const auto hundredths = Number(fraction);
    // Exactly two fraction digits are required, since ".5" would otherwise count as 5 hundredths.
    // "01:02:03.45" gives 3600 + 120 + 3 + 0.45 = 3723.45.
    if (!hours || !minutes || !seconds || !hundredths || fraction.size() != 2) {
        return std::nullopt;
    }
    return *hours * 3600.0 + *minutes * 60.0 + *seconds + *hundredths / 100.0;
}

// "Stream #0:1(eng): Audio: aac ..." counts its kind; a cover is no video.
// A subtitle track is told with its codec ("Subtitle: mov_text (tx3g / ...").
void CountStream(std::string_view rest, MediaFacts& facts) {
    // The caller has cut the text up to the stream number, so "1(eng): Audio: aac" splits at the
    // first ": " and leaves "Audio: aac".
    const std::size_t colon = rest.find(": ");
    if (colon == std::string_view::npos) {
        return;
    }
    const std::string_view kind = rest.substr(colon + 2);
    if (kind.starts_with("Video: ") && rest.find(kAttachedPicture) == std::string_view::npos) {
        facts.video.present = true;
    } else if (kind.starts_with("Audio: ")) {
        facts.audio.present = true;
    } else if (kind.starts_with(kSubtitle)) {
        const std::string_view codec = kind.substr(kSubtitle.size());
        // The codec name ends at the first space or comma; without either, find_first_of gives
        // npos and substr keeps the whole rest.
        facts.subtitles.push_back(
            {SubtitleCodecNamed(codec.substr(0, codec.find_first_of(" ,"))), {}});
    }
}

}  // namespace

bool LogCanDescribe(std::string_view path) {
    return path.find_first_of("\r\n") == std::string_view::npos;
}

void FfmpegLogFacts::Feed(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    if (line.starts_with(kInfo)) {
        // The estimate warning starts with its context in brackets, not with "[info] ", so it
        // needs the other branch. It counts only before the input header, so a later one cannot
        // cast doubt on the input's length.
        FeedDescription(line.substr(kInfo.size()));
    } else if (section_ == Section::BeforeInput && line.starts_with('[') &&
               line.find(kEstimated) != std::string_view::npos) {
        estimated_ = true;
    }
}

void FfmpegLogFacts::FeedDescription(std::string_view text) {
    if (text.starts_with(kInputHeader) && section_ == Section::BeforeInput) {
        section_ = Section::Input;
        return;
    }
    // The output header is recognised only after an unindented line, such as "Stream mapping:",
    // has closed the input's description.
    if (text.starts_with(kOutputHeader) && section_ == Section::BetweenFiles) {
        section_ = Section::Output;
        outputTold_ = true;
        return;
    }
    // Only the indented lines belong to the description of a file.
    if (!text.starts_with("  ")) {
        if (section_ == Section::Input) {
            section_ = Section::BetweenFiles;
        } else if (section_ == Section::Output) {
            section_ = Section::AfterOutput;
        }
        return;
    }
    // A value such as "00:01:00.00, start: ..." is cut at the comma and gives 60. "N/A" leaves the
    // seconds empty but still counts as told, so Input() answers without a length.
    if (section_ == Section::Input && text.starts_with(kDuration) && !inputStreamSeen_) {
        const std::string_view value = text.substr(kDuration.size());
        input_.seconds = Clock(value.substr(0, value.find(',')));
        inputLengthTold_ = true;
    } else if (section_ == Section::Input && text.starts_with(kStream) && inputLengthTold_) {
        inputStreamSeen_ = true;
        CountStream(text.substr(kStream.size()), input_);
    } else if (section_ == Section::Output && text.starts_with(kStream)) {
        CountStream(text.substr(kStream.size()), output_);
    }
}

std::optional<MediaFacts> FfmpegLogFacts::Input() const {
    if (!inputLengthTold_) {
        return std::nullopt;
    }
    MediaFacts facts = input_;
    facts.opened = true;
    // A length that FFmpeg estimated from the bitrate is passed on, but not as trusted.
    facts.secondsTrusted = facts.seconds.has_value() && !estimated_;
    return facts;
}

// The length comes from the caller, as no duration is read from the output's section.
std::optional<MediaFacts> FfmpegLogFacts::Output(double writtenSeconds) const {
    if (!outputTold_) {
        return std::nullopt;
    }
    MediaFacts facts = output_;
    facts.opened = true;
    facts.seconds = writtenSeconds;
    facts.secondsTrusted = true;
    return facts;
}

}  // namespace converter
