/*
 * Plans how a conversion's picture is cut into runs of frames for separate FFmpeg calls, and
 * builds the argument vectors of those calls without running them. The output of the
 * FrameListingArguments call goes to ParseFrameListing, whose InputFrames the later steps work
 * from. CuttableJob and PlanSegments decide whether and where to cut; an empty plan means no cut.
 * SegmentArguments and SoundArguments then make the pieces, and ConcatList and JoinArguments put
 * them together. Segments are index ranges into InputFrames::starts, so the plan, the pieces and
 * the list must all be given the same InputFrames.
 */
#include "converter/segment_plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace converter {
namespace {

// The picture encoders that use one thread (or a few slices): a long file
// keeps one core busy with them.
constexpr std::string_view kFewThreadEncoders[] = {
    "wmv1", "wmv2",       "msmpeg4v2", "msmpeg4", "mpeg4", "libxvid", "mpeg1video",
    "flv",  "mpeg2video", "h263",      "h263p",   "h261",  "rv10",    "rv20",
};
// The only picture filter that looks at other frames than its own; in this
// form it sends one frame for each frame.
constexpr std::string_view kDeinterlace = "yadif";
// Evenly spaced: no frame's distance to the next differs from the first's
// by more than this share of it.
constexpr double kSpacingTolerance = 1e-4;
// This fits a 64-bit integer, so from_chars reads it without error and Integer has to refuse it by
// its text.
constexpr std::string_view kNoTimestamp = "-9223372036854775808";
// These encoders start a group of pictures every "-g" frames, FFmpeg's
// default 12 unless a scene change comes first. A cut where the one-piece
// conversion starts a group gives the segment's first frame the same kind
// and about the same bits.
constexpr std::size_t kDefaultGroupOfPictures = 12;

template <typename Range, typename Value>
bool Contains(const Range& range, const Value& value) {
    return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

// The value of the last `name` option, or empty.
std::string LastValue(const std::vector<std::string>& arguments, std::string_view name) {
    std::string value;
    // Stops one short of the end so that a value follows. Later entries overwrite earlier ones, as
    // in FFmpeg: "-r 25 -r 30" gives "30".
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == name) {
            value = arguments[i + 1];
        }
    }
    return value;
}

// The filters of a chain, split at the commas outside quotes.
std::vector<std::string_view> Filters(std::string_view chain) {
    // "drawtext=text='a,b',yadif" gives two filters, and an empty chain gives one empty filter.
    // The results are views into `chain`, which must outlive them.
    std::vector<std::string_view> filters;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i <= chain.size(); ++i) {
        if (i == chain.size() || (chain[i] == ',' && !quoted)) {
            filters.push_back(chain.substr(start, i - start));
            start = i + 1;
        } else if (chain[i] == '\'') {
            quoted = !quoted;
        }
    }
    return filters;
}

// Reads "25" or "30000/1001" (about 29.97). A named rate such as "ntsc" gives nullopt, and
// PlanSegments then leaves the job whole.
std::optional<double> ParseRate(std::string_view text) {
    const std::size_t slash = text.find('/');
    const auto number = [](std::string_view part) -> std::optional<double> {
        double value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Written as !(value > 0) so that NaN, which from_chars can read, is refused along with
        // zero and negatives.
        if (error != std::errc() || end != part.data() + part.size() || !(value > 0)) {
            return std::nullopt;
        }
        return value;
    };
    if (slash == std::string_view::npos) {
        return number(text);
    }
    const std::optional<double> top = number(text.substr(0, slash));
    const std::optional<double> bottom = number(text.substr(slash + 1));
    if (!top || !bottom) {
        return std::nullopt;
    }
    return *top / *bottom;
}

// Fixed notation with microseconds: 2.34 becomes "2.340000", and a tiny value gets no exponent.
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

// The options with the stream choice, the subtitle tracks' options and the
// given options (and their values) left out.
std::vector<std::string> Without(const std::vector<std::string>& arguments,
                                 std::initializer_list<std::string_view> names) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Name and value go together: {"-c:v", "mpeg4", "-map", "0:a"} leaves {"-c:v", "mpeg4"}. A
        // name in last place has no value and is kept.
        if (i + 1 < arguments.size() && (arguments[i] == "-map" || IsSubtitleOption(arguments[i]) ||
                                         Contains(names, std::string_view(arguments[i])))) {
            ++i;
        } else {
            kept.push_back(arguments[i]);
        }
    }
    return kept;
}

// Carries over just the arguments. The job's subtitle choice does not reach these calls;
// JoinArguments applies it at the end.
std::vector<std::string> Call(const std::string& ffmpeg, const std::string& source,
                              std::vector<std::string> inputOptions,
                              std::vector<std::string> outputOptions, const std::string& output) {
    Invocation invocation;
    invocation.inputOptions = std::move(inputOptions);
    ModernOptions options;
    options.arguments = std::move(outputOptions);
    return FfmpegArguments(ffmpeg, invocation, source, options, output);
}

// One packet of the listing. Times are in units of the stream's time base until ParseFrameListing
// turns them into seconds.
struct ListingLine {
    int stream = -1;
    std::int64_t pts = 0;
    std::int64_t duration = 0;
};

std::optional<std::int64_t> Integer(std::string_view text) {
    // The listing pads its columns with blanks, which from_chars does not skip by itself.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text == kNoTimestamp) {
        return std::nullopt;
    }
    return value;
}

// "0,      -2002,          0,     1001,     4951, 0xff7c3383": stream, dts,
// pts, duration, size, checksum.
std::optional<ListingLine> ParsePacket(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        // In the last field `comma` is npos, and substr cuts the oversized length down to the end
        // of the line.
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    if (fields.size() < 6) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> stream = Integer(fields[0]);
    const std::optional<std::int64_t> pts = Integer(fields[2]);
    const std::optional<std::int64_t> duration = Integer(fields[3]);
    // The dts in fields[1] is not looked at, so a packet that lacks it still passes. The line
    // above gives stream 0, pts 0 and duration 1001.
    if (!stream || !pts || !duration) {
        return std::nullopt;
    }
    return ListingLine{static_cast<int>(*stream), *pts, *duration};
}

}  // namespace

// Copies packets without decoding them, so the listing costs little more than reading the file.
// The order of the maps makes the picture stream 0 and the sound stream 1, the numbers
// ParseFrameListing looks for. "V" leaves out cover images, and the "?" lets an input without
// sound through.
std::vector<std::string> FrameListingArguments(const std::string& ffmpeg,
                                               const std::string& source) {
    return {ffmpeg,
            "-nostdin",
            "-v",
            "error",
            "-protocol_whitelist",
            "file",
            "-i",
            "file:" + source,
            "-map",
            "0:V:0",
            "-map",
            "0:a:0?",
            "-c",
            "copy",
            "-f",
            "framecrc",
            "pipe:1"};
}

posix::Result<InputFrames> ParseFrameListing(std::string_view listing) {
    InputFrames frames;
    double timeBase = 0;
    std::istringstream lines{std::string(listing)};
    for (std::string line; std::getline(lines, line);) {
        int num = 0;
        int den = 0;
        char type[16] = {};
        // This header has to come before the packets, as it does in framecrc output, because their
        // times are multiplied by it at once. With 1/30000, a pts of 1001 is about 0.0334 seconds.
        if (std::sscanf(line.c_str(), "#tb 0: %d/%d", &num, &den) == 2 && num > 0 && den > 0) {
            timeBase = double(num) / den;
        } else if (std::sscanf(line.c_str(), "#media_type 1: %15s", type) == 1) {
            frames.hasAudio = std::string_view(type) == "audio";
        } else if (!line.empty() && line.front() != '#') {
            const std::optional<ListingLine> packet = ParsePacket(line);
            if (!packet) {
                return posix::Failure{"the input's picture has a packet without a timestamp"};
            }
            if (packet->stream == 0) {
                frames.starts.push_back(double(packet->pts) * timeBase);
                // Packets come in decoding order, so the last one listed need not be the one that
                // ends last.
                frames.end =
                    std::max(frames.end, double(packet->pts + packet->duration) * timeBase);
            }
        }
    }
    if (timeBase == 0 || frames.starts.empty()) {
        return posix::Failure{"the input has no picture to cut"};
    }
    // Puts the frames in the order they are shown. From here on an index into `starts` is the
    // frame number that segments and trim filters count by.
    std::sort(frames.starts.begin(), frames.starts.end());
    return frames;
}

bool CuttableJob(const ModernOptions& options, const StreamsMade& expected,
                 const std::vector<std::string>& inputOptions) {
    // Input options are refused because SegmentArguments sets "-ss" and "-t" of its own and is not
    // given the job's. "-filter:v" is refused because the trim is added to the "-vf" chain alone,
    // and "-pass" because its statistics describe the whole picture, not a piece.
    if (!inputOptions.empty() || !expected.video || !expected.fullLength ||
        !Contains(kFewThreadEncoders, LastValue(options.arguments, "-c:v")) ||
        Contains(options.arguments, "-pass") || Contains(options.arguments, "-an") ||
        Contains(options.arguments, "-filter:v")) {
        return false;
    }
    // Held here: the views into it must outlive the loop's range expression.
    const std::string chain = LastValue(options.arguments, "-vf");
    for (const std::string_view filter : Filters(chain)) {
        // Forms such as "yadif=1" can send a frame for each field, which would put the frame
        // counts in SegmentArguments out of step.
        if (filter.starts_with(kDeinterlace) && filter != kDeinterlace) {
            return false;
        }
    }
    return true;
}

std::vector<Segment> PlanSegments(const InputFrames& frames, const ModernOptions& options,
                                  const SegmentLimits& limits) {
    const std::vector<double>& starts = frames.starts;
    // Besides refusing NaN, the last test keeps the division by minimumSeconds below away from
    // zero.
    if (limits.processors < 2 || starts.size() < 2 || !(limits.minimumSeconds > 0)) {
        return {};
    }
    const double spacing = starts[1] - starts[0];
    for (std::size_t i = 1; i < starts.size(); ++i) {
        // At 25 frames a second the spacing is 0.04 s and a gap may differ by 0.000004 s. Uneven
        // input is not cut.
        if (std::abs(starts[i] - starts[i - 1] - spacing) > spacing * kSpacingTolerance) {
            return {};
        }
    }
    if (const std::string rate = LastValue(options.arguments, "-r"); !rate.empty()) {
        const std::optional<double> perSecond = ParseRate(rate);
        // An output rate other than the input's makes FFmpeg repeat or drop frames, and each piece
        // would do so on its own count.
        if (!perSecond || std::abs(1 / *perSecond - spacing) > spacing * kSpacingTolerance) {
            return {};
        }
    }
    const double seconds = frames.end - starts.front();
    // The smallest limit wins: 250 seconds with a minimum of 60 and eight processors gives four
    // pieces.
    const std::size_t count =
        std::min<std::size_t>({std::size_t(limits.processors),
                               std::size_t(seconds / limits.minimumSeconds), starts.size() / 2});
    if (count < 2) {
        return {};
    }
    std::size_t group = kDefaultGroupOfPictures;
    if (const std::string given = LastValue(options.arguments, "-g"); !given.empty()) {
        // atoi gives 0 for "0" and for text it cannot read; at least 1 keeps the division by
        // `group` below defined.
        group = std::max(1, std::atoi(given.c_str()));
    }
    std::vector<Segment> segments;
    for (std::size_t k = 1; k <= count; ++k) {
        const std::size_t first = segments.empty() ? 0 : segments.back().end;
        std::size_t end = k == count ? starts.size() : starts.size() * k / count;
        // Moves each cut to the nearest group start. 250 frames in four pieces with groups of 12
        // aim at 62, 125 and 187 and are cut at 60, 120 and 192.
        end = std::min(starts.size(), (end + group / 2) / group * group);
        // With long groups two cuts can land on the same frame; the empty segment is dropped, so
        // the plan may have fewer pieces than `count`.
        if (end > first) {
            segments.push_back({first, end});
        }
    }
    if (segments.size() < 2) {
        return {};
    }
    // Rounding can pull the last end back: 245 frames in two pieces end at 240, and the last five
    // would be lost without this.
    segments.back().end = starts.size();
    return segments;
}

std::vector<std::string> SegmentArguments(const std::string& ffmpeg, const std::string& source,
                                          const ModernOptions& options, const InputFrames& frames,
                                          const Segment& segment, const std::string& output) {
    const std::vector<double>& starts = frames.starts;
    // Read from the frame before to the frame after; the cuts lie half way
    // between two frames, so no rounding of a timestamp moves a frame across.
    const std::size_t from = segment.first > 0 ? segment.first - 1 : 0;
    // One past the last frame read. For segment {60, 120} of 250 frames at 25 a second, `from` is
    // 59 and `to` 121, which gives "-ss 2.340000", "-t 2.480000" and a trim from 1 to 61. The
    // extra frame on each side gives yadif the neighbours it compares with, and the trim then
    // removes it.
    const std::size_t to = std::min(segment.end + 1, starts.size());
    std::vector<std::string> input;
    const double start = from > 0 ? (starts[from - 1] + starts[from]) / 2 : 0;
    if (from > 0) {
        input.insert(input.end(), {"-ss", Seconds(start)});
    }
    // The last segment gets no "-t" and reads to the end of the input.
    if (to < starts.size()) {
        input.insert(input.end(), {"-t", Seconds((starts[to - 1] + starts[to]) / 2 - start)});
    }
    // The frames are counted after every filter of the chain, which each send
    // one frame for each frame, and the segment's own begin at zero.
    std::string chain = LastValue(options.arguments, "-vf");
    chain += (chain.empty() ? "" : ",") + std::string("trim=start_frame=") +
             std::to_string(segment.first - from) +
             ":end_frame=" + std::to_string(segment.end - from) + ",setpts=PTS-STARTPTS";
    std::vector<std::string> output_options = {"-map", "0:V:0"};
    // The job's own "-vf" is left out because `chain` already begins with it.
    const std::vector<std::string> rest = Without(options.arguments, {"-vf"});
    output_options.insert(output_options.end(), rest.begin(), rest.end());
    output_options.insert(output_options.end(), {"-vf", chain, "-an", "-sn", "-dn"});
    return Call(ffmpeg, source, std::move(input), std::move(output_options), output);
}

// Encodes the sound in one go, so it has no joints. Call it for an input that has sound: "0:a:0"
// carries no "?", and FFmpeg fails when nothing matches. "-vf" and "-r" concern the picture and
// are dropped.
std::vector<std::string> SoundArguments(const std::string& ffmpeg, const std::string& source,
                                        const ModernOptions& options, const std::string& output) {
    std::vector<std::string> output_options = {"-map", "0:a:0"};
    const std::vector<std::string> rest = Without(options.arguments, {"-vf", "-r"});
    output_options.insert(output_options.end(), rest.begin(), rest.end());
    output_options.insert(output_options.end(), {"-vn", "-sn", "-dn"});
    return Call(ffmpeg, source, {}, std::move(output_options), output);
}

// The names are written without quotes, so they must satisfy PlainListName.
std::string ConcatList(const std::vector<std::string>& names, const InputFrames& frames,
                       const std::vector<Segment>& segments) {
    std::string list = "ffconcat version 1.0\n";
    for (std::size_t k = 0; k < segments.size() && k < names.size(); ++k) {
        const Segment& segment = segments[k];
        // A piece lasts until the next one's first frame, whatever length its own container
        // states, so rounding does not add up over the joints. Segment {60, 120} at 25 frames a
        // second gets "duration 2.400000". The last piece has no next frame and runs to the end of
        // the picture.
        const double end =
            segment.end < frames.starts.size() ? frames.starts[segment.end] : frames.end;
        list +=
            "file " + names[k] + "\nduration " + Seconds(end - frames.starts[segment.first]) + "\n";
    }
    return list;
}

// Rules out blanks, quotes, slashes and line breaks, which would change the meaning of a list
// line. "." and ".." pass here; ParsePiece also asks for the temporary naming.
bool PlainListName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == '_';
    });
}

std::vector<std::string> JoinArguments(const std::string& ffmpeg, const std::string& list,
                                       const std::string& sound, const std::string& source,
                                       const InputFrames& frames, const ModernOptions& options,
                                       const std::string& output) {
    std::vector<std::string> arguments = FfmpegLeadingArguments(ffmpeg);
    // The pieces count time from zero, so a picture that began later is moved back to its place
    // against the sound. "-itsoffset" acts on the next input and therefore has to stand before the
    // list's "-i". `starts` must not be empty, which ParseFrameListing sees to.
    if (frames.starts.front() > 0) {
        arguments.insert(arguments.end(), {"-itsoffset", Seconds(frames.starts.front())});
    }
    arguments.insert(arguments.end(), {"-protocol_whitelist", "file", "-f", "concat", "-safe", "0",
                                       "-i", "file:" + list});
    if (!sound.empty()) {
        arguments.insert(arguments.end(), {"-protocol_whitelist", "file", "-i", "file:" + sound});
    }
    // The list is input 0 and the sound, if there is one, input 1. The source comes last, so its
    // number depends on the sound.
    const int sourceInput = sound.empty() ? 1 : 2;
    const std::string metadata = std::to_string(sourceInput);
    arguments.insert(arguments.end(),
                     {"-protocol_whitelist", "file", "-i", "file:" + source, "-map", "0:v:0"});
    if (!sound.empty()) {
        arguments.insert(arguments.end(), {"-map", "1:a:0"});
    }
    // The subtitle tracks come from the input as a one-piece conversion takes
    // them; their own codec options follow the picture's and the sound's.
    const std::vector<std::string> subtitles = SubtitleArguments(options.subtitles, sourceInput);
    // Picture and sound are encoded already and are just copied. Metadata and chapters come from
    // the source, since the list describes nothing but the pieces.
    arguments.insert(arguments.end(), {"-map_metadata", metadata, "-map_chapters", metadata, "-c:v",
                                       "copy", "-c:a", "copy"});
    arguments.insert(arguments.end(), subtitles.begin(), subtitles.end());
    // The job's other options are spent on the pieces, but a forced container has to be named
    // again for the joined file.
    if (const std::string format = LastValue(options.arguments, "-f"); !format.empty()) {
        arguments.insert(arguments.end(), {"-f", format});
    }
    arguments.push_back("file:" + output);
    return arguments;
}

}  // namespace converter
