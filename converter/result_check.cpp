#include "converter/result_check.h"

#include <algorithm>
#include <cmath>

namespace converter {
namespace {

struct Container {
    std::string_view name;
    bool holdsVideo;
    bool holdsAudio;
};

// Containers that certainly take the input's picture and sound. A container
// that may or may not get the picture (Ogg, Matroska audio) requires none.
constexpr Container kContainersByExtension[] = {
    {".avi", true, true},   {".mp4", true, true},  {".mov", true, true},   {".3gp", true, true},
    {".3g2", true, true},   {".flv", true, true},  {".mpg", true, true},   {".mpeg", true, true},
    {".wmv", true, true},   {".asf", true, true},  {".rm", true, true},    {".mkv", true, true},
    {".webm", true, true},  {".ts", true, true},   {".vob", true, true},   {".mp3", false, true},
    {".wav", false, true},  {".wma", false, true}, {".aac", false, true},  {".m4a", false, true},
    {".ogg", false, true},  {".oga", false, true}, {".opus", false, true}, {".amr", false, true},
    {".flac", false, true}, {".ac3", false, true}, {".mp2", false, true},  {".mka", false, true},
};
constexpr Container kContainersByMuxer[] = {
    {"avi", true, true},    {"mp4", true, true},  {"mov", true, true},      {"3gp", true, true},
    {"3g2", true, true},    {"psp", true, true},  {"flv", true, true},      {"mpeg", true, true},
    {"vob", true, true},    {"dvd", true, true},  {"svcd", true, true},     {"vcd", true, true},
    {"asf", true, true},    {"rm", true, true},   {"matroska", true, true}, {"webm", true, true},
    {"mpegts", true, true}, {"mp3", false, true}, {"wav", false, true},     {"adts", false, true},
    {"ipod", false, true},  {"ogg", false, true}, {"opus", false, true},    {"amr", false, true},
    {"flac", false, true},  {"ac3", false, true}, {"mp2", false, true},
};
// Every "-target" (vcd, pal-dvd, ntsc-svcd, dv ...) writes picture and sound.
constexpr Container kTargetContainer = {"target", true, true};

// The stream choice the option translation adds by itself (the cover of a
// sound file among them), besides the subtitle tracks it chose.
constexpr std::string_view kOwnStreamMaps[] = {"0:V:0?", "0:a:0?", "0:v?", "-0:V?"};

// Options that make the result shorter or longer than the input on purpose.
constexpr std::string_view kTimeOptions[] = {"-t",
                                             "-to",
                                             "-ss",
                                             "-sseof",
                                             "-fs",
                                             "-frames",
                                             "-vframes",
                                             "-aframes",
                                             "-dframes",
                                             "-shortest",
                                             "-itsscale",
                                             "-af",
                                             "-filter_complex",
                                             "-lavfi",
                                             "-filter_complex_script",
                                             "-filter_script",
                                             "-filter:a",
                                             "-stream_loop"};
constexpr std::string_view kVideoFilterOptions[] = {"-vf", "-filter:v"};
// Picture filters that keep every frame where it was.
constexpr std::string_view kTimeKeepingFilters[] = {
    "yadif", "scale", "crop", "pad", "hflip", "vflip", "transpose", "format", "setsar", "setdar"};

// Lines FFmpeg writes when writing the output failed, after its prefixes;
// the packet lines are those of versions after 5.1.
constexpr std::string_view kWriteFailureStarts[] = {
    "Error writing trailer", "av_interleaved_write_frame():",
    "Error closing file",    "Error submitting a packet to the muxer",
    "Error muxing a packet",
};
// Error texts that only writing causes, whichever step reports them.
constexpr std::string_view kWriteFailureEnds[] = {
    ": No space left on device",
    ": Disk quota exceeded",
    ": File too large",
    ": Read-only file system",
};

// Shorter by both this share and this many seconds: a damaged input, not the
// rounding of a container or an encoder's padding.
constexpr double kShortfallShare = 0.05;
constexpr double kShortfallSeconds = 1.0;

template <typename Range, typename Value>
bool Contains(const Range& range, const Value& value) {
    return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

// "-t" and its stream-specific forms ("-frames:v").
bool IsOption(std::string_view argument, std::string_view name) {
    return argument.substr(0, name.size()) == name &&
           (argument.size() == name.size() || argument[name.size()] == ':');
}

template <typename Names>
bool IsAnyOption(std::string_view argument, const Names& names) {
    return std::any_of(std::begin(names), std::end(names),
                       [&](std::string_view name) { return IsOption(argument, name); });
}

template <std::size_t N>
const Container* FindContainer(const Container (&table)[N], std::string_view name) {
    for (const Container& container : table) {
        if (container.name == name) {
            return &container;
        }
    }
    return nullptr;
}

// The last of "-f" and "-target" wins, as in FFmpeg; else the extension.
const Container* OutputContainer(const std::vector<std::string>& arguments,
                                 std::string_view destination) {
    const Container* chosen =
        FindContainer(kContainersByExtension, LowerCaseExtension(destination));
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-f") {
            chosen = FindContainer(kContainersByMuxer, arguments[i + 1]);
        } else if (arguments[i] == "-target") {
            chosen = &kTargetContainer;
        }
    }
    return chosen;
}

bool ChoosesOwnStreams(const ModernOptions& options) {
    std::vector<std::string> subtitleMaps;
    for (const SubtitleChoice& choice : options.subtitles) {
        subtitleMaps.push_back(SubtitleMap(choice, 0));
    }
    const std::vector<std::string>& arguments = options.arguments;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-map" && !Contains(kOwnStreamMaps, arguments[i + 1]) &&
            !Contains(subtitleMaps, arguments[i + 1])) {
            return true;
        }
    }
    return false;
}

// A plain chain ("yadif,scale=320:240") of filters that keep time.
bool KeepsTime(std::string_view filters) {
    if (filters.find_first_of("[;") != std::string_view::npos) {
        return false;
    }
    while (!filters.empty()) {
        // A comma inside quotes belongs to an expression.
        std::size_t comma = 0;
        for (bool quoted = false; comma < filters.size() && (quoted || filters[comma] != ',');
             ++comma) {
            quoted = quoted != (filters[comma] == '\'');
        }
        comma = comma == filters.size() ? std::string_view::npos : comma;
        const std::string_view filter = filters.substr(0, comma);
        if (!Contains(kTimeKeepingFilters, filter.substr(0, filter.find('=')))) {
            return false;
        }
        filters = comma == std::string_view::npos ? std::string_view() : filters.substr(comma + 1);
    }
    return true;
}

bool KeepsFullLength(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (IsAnyOption(arguments[i], kTimeOptions)) {
            return false;
        }
        if (IsAnyOption(arguments[i], kVideoFilterOptions) &&
            (i + 1 == arguments.size() || !KeepsTime(arguments[i + 1]))) {
            return false;
        }
    }
    return true;
}

// Without FFmpeg's "[mp3 @ 0x55d0]" and "[error]" prefixes.
std::string_view LogMessage(std::string_view line) {
    while (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    while (line.size() > 1 && line.front() == '[') {
        const std::size_t close = line.find("] ");
        if (close == std::string_view::npos) {
            break;
        }
        line.remove_prefix(close + 2);
    }
    return line;
}

bool IsWriteErrorMessage(std::string_view message) {
    return std::any_of(std::begin(kWriteFailureStarts), std::end(kWriteFailureStarts),
                       [&](std::string_view start) { return message.starts_with(start); }) ||
           std::any_of(std::begin(kWriteFailureEnds), std::end(kWriteFailureEnds),
                       [&](std::string_view end) { return message.ends_with(end); });
}

// "No space left on device" out of FFmpeg's whole line.
std::string WriteFailureCause(std::string_view line) {
    const std::string_view message = LogMessage(line);
    const std::size_t colon = message.rfind(": ");
    return std::string(colon == std::string_view::npos ? message : message.substr(colon + 2));
}

// The length of what the result took from the input: a sound track that ends
// before the picture makes a short sound-only result, not a damaged input.
std::optional<double> InputLengthFor(const MediaFacts& input, const MediaFacts& result) {
    std::optional<double> length;
    for (const auto& [taken, kind] : {std::pair{result.video.present, &input.video},
                                      std::pair{result.audio.present, &input.audio}}) {
        if (taken && kind->seconds && (!length || *kind->seconds > *length)) {
            length = kind->seconds;
        }
    }
    return length ? length : input.seconds;
}

posix::Status CheckLength(const ResultFacts& facts) {
    if (!facts.expected.fullLength || !facts.input.opened || !facts.input.secondsTrusted ||
        !facts.result.seconds) {
        return posix::Done{};
    }
    const std::optional<double> input = InputLengthFor(facts.input, facts.result);
    if (!input) {
        return posix::Done{};
    }
    const double shortfall = *input - *facts.result.seconds;
    if (shortfall <= kShortfallSeconds || shortfall <= *input * kShortfallShare) {
        return posix::Done{};
    }
    return posix::Failure{"the result is " + FormatDuration(*facts.result.seconds) +
                          " long, the input " + FormatDuration(*input) +
                          ": the input may be damaged"};
}

}  // namespace

StreamsMade ExpectedStreams(const ModernOptions& options, std::string_view destination,
                            const std::vector<std::string>& inputOptions) {
    const std::vector<std::string>& arguments = options.arguments;
    StreamsMade made;
    made.fullLength = KeepsFullLength(arguments) && KeepsFullLength(inputOptions);
    const Container* container = OutputContainer(arguments, destination);
    if (container == nullptr || ChoosesOwnStreams(options)) {
        return made;
    }
    made.video = container->holdsVideo && !Contains(arguments, "-vn");
    made.audio = container->holdsAudio && !Contains(arguments, "-an");
    made.subtitles = options.subtitles.size();
    return made;
}

bool IsWriteErrorLine(std::string_view line) {
    // A progress line ends in a carriage return, and the next message may
    // follow it on the same line.
    while (!line.empty()) {
        const std::size_t cr = line.find('\r');
        if (IsWriteErrorMessage(LogMessage(line.substr(0, cr)))) {
            return true;
        }
        line = cr == std::string_view::npos ? std::string_view() : line.substr(cr + 1);
    }
    return false;
}

posix::Status CheckResult(const ResultFacts& facts) {
    if (facts.ffmpegStatus != 0) {
        return posix::Failure{"FFmpeg ended with status " + std::to_string(facts.ffmpegStatus)};
    }
    if (!facts.writeError.empty()) {
        return posix::Failure{"the result could not be written completely: " +
                              WriteFailureCause(facts.writeError)};
    }
    if (facts.resultBytes == 0) {
        return posix::Failure{"the result is empty"};
    }
    if (!facts.result.opened) {
        return posix::Failure{"the result cannot be read back: " + facts.result.error};
    }
    // Only what the input has can be asked of the result.
    const bool inputKnown = facts.input.opened;
    if (facts.expected.video && inputKnown && facts.input.video.present &&
        !facts.result.video.present) {
        return posix::Failure{"the result holds no video stream"};
    }
    if (facts.expected.audio && inputKnown && facts.input.audio.present &&
        !facts.result.audio.present) {
        return posix::Failure{"the result holds no audio stream"};
    }
    // The input FFmpeg read may hold fewer tracks than the one looked at.
    const std::size_t subtitles =
        inputKnown ? std::min(facts.expected.subtitles, facts.input.subtitles.size()) : 0;
    if (facts.result.subtitles.size() < subtitles) {
        return posix::Failure{"the result holds " + std::to_string(facts.result.subtitles.size()) +
                              " of the " + std::to_string(subtitles) +
                              " subtitle tracks taken from the input"};
    }
    return CheckLength(facts);
}

bool TakesPartOfInput(const ResultFacts& facts) {
    return (facts.input.video.present && !facts.result.video.present) ||
           (facts.input.audio.present && !facts.result.audio.present);
}

posix::Status InputHasStreams(const StreamsMade& expected, const MediaFacts& input) {
    const bool lacksVideo = expected.video && !input.video.present;
    const bool lacksAudio = expected.audio && !input.audio.present;
    const bool takesNothing = (!expected.video || lacksVideo) && (!expected.audio || lacksAudio);
    if (!input.opened || !takesNothing || (!lacksVideo && !lacksAudio)) {
        return posix::Done{};
    }
    if (lacksVideo && lacksAudio) {
        return posix::Failure{"the input has no video or audio"};
    }
    return posix::Failure{lacksVideo ? "the input has no video" : "the input has no audio"};
}

std::string FormatDuration(double seconds) {
    const long long total = std::llround(std::max(seconds, 0.0));
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    const long long rest = total % 60;
    auto twoDigits = [](long long value) {
        return (value < 10 ? "0" : "") + std::to_string(value);
    };
    if (hours > 0) {
        return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(rest);
    }
    return std::to_string(minutes) + ":" + twoDigits(rest);
}

}  // namespace converter
