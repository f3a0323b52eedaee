#include "converter/legacy_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace converter {
namespace {

// ---------------------------------------------------------------------------
// The mapping: every rule from the old dialect to today's FFmpeg is one of
// these tables or one of the container rules next to them.
// ---------------------------------------------------------------------------

enum class Unit {
    Verbatim,
    KilobitsPerSecond,  // a bare number N was kbit/s, today it is "Nk"
    Kilobytes,          // a bare number N was kByte, today it is N x 8192 bits
    FrameRate,          // the NTSC decimals become the exact fractions
};

struct OptionRule {
    std::string_view legacy;
    std::string_view modern;
    Unit unit;
};

// Old options that live on under another spelling or in another unit. The
// old dialect applied "-b" and "-qscale" to video and "-ab" to audio only.
constexpr OptionRule kOptionRules[] = {
    {"-b", "-b:v", Unit::KilobitsPerSecond},
    {"-ab", "-b:a", Unit::KilobitsPerSecond},
    {"-bt", "-bt", Unit::KilobitsPerSecond},
    {"-maxrate", "-maxrate", Unit::KilobitsPerSecond},
    {"-minrate", "-minrate", Unit::KilobitsPerSecond},
    {"-bufsize", "-bufsize", Unit::Kilobytes},
    {"-qscale", "-q:v", Unit::Verbatim},
    {"-vtag", "-tag:v", Unit::Verbatim},
    {"-atag", "-tag:a", Unit::Verbatim},
    {"-r", "-r", Unit::FrameRate},
};

// Options whose value the rules below look at or change.
constexpr std::string_view kOptionsWithValue[] = {"-vcodec", "-acodec", "-ar", "-ac",
                                                  "-vf",     "-f",      "-s"};

constexpr std::pair<std::string_view, std::string_view> kFrameRates[] = {
    {"29.97", "30000/1001"},
    {"23.976", "24000/1001"},
    {"59.94", "60000/1001"},
};

// Codec names of the old dialect whose encoder has another name today.
constexpr std::pair<std::string_view, std::string_view> kEncoderNames[] = {
    {"xvid", "libxvid"},
    {"h264", "libx264"},
    {"mp3", "libmp3lame"},
    {"amr_nb", "libopencore_amrnb"},
};

// "-sameq" is gone. Without a video bit rate it meant "keep the quality", which
// these encoders get as a high fixed quality instead.
constexpr std::string_view kFixedQuantiserEncoders[] = {
    "mpeg1video", "mpeg2video", "mpeg4", "libxvid", "msmpeg4v2", "msmpeg4", "wmv1",
    "wmv2",       "h261",       "h263",  "h263p",   "flv",       "rv10",    "rv20",
};
constexpr std::array<std::string_view, 2> kSameQualityFixedQuantiser = {"-q:v", "2"};
constexpr std::array<std::string_view, 2> kSameQualityX264 = {"-crf", "18"};
constexpr std::string_view kX264 = "libx264";

// The muxer FFmpeg picks by extension, for the containers that have a rule.
constexpr std::pair<std::string_view, std::string_view> kMuxerByExtension[] = {
    {".avi", "avi"},  {".asf", "asf"},   {".wmv", "asf"}, {".wma", "asf"}, {".mov", "mov"},
    {".mpg", "mpeg"}, {".mpeg", "mpeg"}, {".flv", "flv"}, {".rm", "rm"},   {".ra", "rm"},
};

// Where a container's default codec changed since, the old default is named
// explicitly: AVI audio was MP2, ASF audio was MP3 (the program's FFmpeg had
// an MP3 encoder), MOV video was MPEG-4 part 2.
struct FormerDefault {
    std::string_view muxer;
    std::string_view videoEncoder;
    std::string_view audioEncoder;
};
constexpr FormerDefault kFormerDefaults[] = {
    {"avi", "", "mp2"},
    {"asf", "", "libmp3lame"},
    {"mov", "mpeg4", ""},
};

// Destinations that hold sound only: without "-vn" FFmpeg would try to put the
// picture into them. An Ogg file holds sound only unless the job names a
// picture codec.
constexpr std::string_view kAudioOnlyExtensions[] = {".mp3",  ".wav",  ".wma", ".m4a",
                                                     ".flac", ".opus", ".oga"};
constexpr std::string_view kOggExtension = ".ogg";

// Sound containers that carry a cover picture: it is taken from the input
// (every picture but the real ones, "V") and copied unchanged. FFmpeg's Ogg
// muxer takes no picture.
constexpr std::string_view kCoverExtensions[] = {".mp3", ".m4a", ".flac"};
// A format the job forces instead must take the picture too.
constexpr std::string_view kCoverMuxers[] = {"mp3", "ipod", "flac"};
constexpr std::array<std::string_view, 4> kCoverSelection = {"-map", "0:v?", "-map", "-0:V?"};
constexpr std::array<std::string_view, 2> kCoverCopy = {"-c:v", "copy"};

// Encoders named as today's FFmpeg names them get today's advice: the
// quantiser scale is their constant-quality factor, with the speed that
// FFmpeg's guides give for it. The old names ("h264") keep their old meaning.
struct QualityEncoder {
    std::string_view encoder;
    // Constant quality needs the bit rate left at 0 when none is given.
    bool zeroBitRate;
    std::array<std::string_view, 6> speed;
};
constexpr QualityEncoder kQualityEncoders[] = {
    {"libx264", false, {"-preset", "medium", "-pix_fmt", "yuv420p"}},
    {"libx265", false, {"-preset", "medium"}},
    {"libvpx-vp9", true, {"-deadline", "good", "-cpu-used", "2", "-row-mt", "1"}},
    {"libsvtav1", false, {"-preset", "8"}},
    {"libaom-av1", true, {"-cpu-used", "6", "-row-mt", "1"}},
};
constexpr std::string_view kConstantQuality = "-crf";
constexpr std::string_view kSoundQuality = "-q:a";

// These encoders refuse odd frame sizes in 4:2:0.
constexpr std::string_view kEvenSizeEncoders[] = {"libx264", "libx265"};
constexpr std::string_view kEvenSizeFilter = "scale=w=trunc(iw/2)*2:h=trunc(ih/2)*2";

// The FLV container needs H.263 as Sorenson's variant.
constexpr std::string_view kFlvMuxer = "flv";
constexpr std::string_view kH263 = "h263";
constexpr std::string_view kSorensonH263 = "flv";

// An MPEG program stream cannot hold AAC; such a destination is written as
// MP4, which players recognise by its content.
constexpr std::string_view kProgramStreamMuxer = "mpeg";
constexpr std::string_view kAac = "aac";
constexpr std::string_view kAacFallbackFormat = "mp4";

// The RealMedia muxer refuses video packets over 64 kB. A buffer below that
// makes the encoder raise its quantiser for a frame that would not fit; the
// high maximum rate refills the buffer at every frame, so nothing else changes.
constexpr std::string_view kRealMediaMuxer = "rm";
constexpr std::array<std::string_view, 4> kRealMediaFrameCap = {"-maxrate:v", "100M", "-bufsize:v",
                                                                "480k"};

// AMR-NB takes only 8000 Hz mono and one of eight bit rates.
constexpr std::string_view kAmrNb = "libopencore_amrnb";
constexpr std::string_view kAmrNbSampleRate = "8000";
constexpr std::string_view kAmrNbChannels = "1";
constexpr int kAmrNbBitRates[] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};

// Today's FFmpeg picks the largest picture, which may be a cover image of a
// sound file, and only the first subtitle track; the old one took the first
// picture and the first sound stream. "V" leaves cover images out. Subtitle
// tracks are chosen one by one, where the container takes them (see
// subtitle_tracks.h).
constexpr std::array<std::string_view, 4> kStreamSelection = {"-map", "0:V:0?", "-map", "0:a:0?"};
constexpr std::array<std::string_view, 2> kAudioOnlySelection = {"-map", "0:a:0?"};

constexpr std::string_view kDeinterlaceFilter = "yadif";
// "-s WxH" fits the picture into that frame: square pixels first (the sample
// aspect counted in), then scaled down or up to fit, even-sized, centred on
// black. "-s WxH>" only shrinks a larger picture to fit, without bars.
constexpr std::string_view kSquarePixels = "scale=w=iw*sar:h=ih";
constexpr char kShrinkOnlyMark = '>';
constexpr std::string_view kCopy = "copy";

// ---------------------------------------------------------------------------

template <typename Range, typename Value>
bool Contains(const Range& range, const Value& value) {
    return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

template <typename Pairs>
std::optional<std::string_view> Lookup(const Pairs& pairs, std::string_view key) {
    for (const auto& [from, to] : pairs) {
        if (from == key) {
            return to;
        }
    }
    return std::nullopt;
}

const OptionRule* FindOptionRule(std::string_view name) {
    for (const OptionRule& rule : kOptionRules) {
        if (rule.legacy == name) {
            return &rule;
        }
    }
    return nullptr;
}

bool TakesValue(std::string_view name) {
    return FindOptionRule(name) != nullptr || Contains(kOptionsWithValue, name);
}

std::optional<double> ParseNumber(std::string_view text) {
    double number = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// Digits with an optional decimal part and no unit suffix.
bool IsBareNumber(std::string_view text) {
    return !text.empty() && text.front() != '-' && text.front() != '+' &&
           ParseNumber(text).has_value();
}

std::string FormatInteger(double value) {
    return std::to_string(std::llround(value));
}

std::string ConvertValue(Unit unit, const std::string& value) {
    switch (unit) {
        case Unit::KilobitsPerSecond:
            return IsBareNumber(value) ? value + "k" : value;
        case Unit::Kilobytes:
            return IsBareNumber(value) ? FormatInteger(*ParseNumber(value) * 8192) : value;
        case Unit::FrameRate:
            return std::string(Lookup(kFrameRates, value).value_or(value));
        case Unit::Verbatim:
            break;
    }
    return value;
}

// A bit rate in bit/s from the old dialect's kbit/s, or from a value with a
// "k" or "M" suffix.
std::optional<double> ParseAudioBitRate(std::string_view value) {
    if (IsBareNumber(value)) {
        return *ParseNumber(value) * 1000;
    }
    if (value.size() < 2) {
        return std::nullopt;
    }
    const char suffix = value.back();
    const double scale = (suffix == 'k' || suffix == 'K') ? 1e3 : suffix == 'M' ? 1e6 : 0;
    const std::optional<double> number = ParseNumber(value.substr(0, value.size() - 1));
    if (scale == 0 || !number) {
        return std::nullopt;
    }
    return *number * scale;
}

// The nearest AMR-NB rate not above the request, or the lowest rate when the
// request is below all of them.
std::string AmrNbBitRate(const std::string& requested) {
    const std::optional<double> bits = ParseAudioBitRate(requested);
    if (!bits) {
        return requested;
    }
    int chosen = kAmrNbBitRates[0];
    for (int rate : kAmrNbBitRates) {
        if (rate <= *bits) {
            chosen = rate;
        }
    }
    return std::to_string(chosen);
}

struct LegacyOption {
    std::string name;
    std::optional<std::string> value;
};

std::vector<LegacyOption> SplitOptions(const std::vector<std::string>& legacy) {
    std::vector<LegacyOption> options;
    for (std::size_t i = 0; i < legacy.size(); ++i) {
        if (TakesValue(legacy[i]) && i + 1 < legacy.size()) {
            options.push_back({legacy[i], legacy[i + 1]});
            ++i;
        } else {
            options.push_back({legacy[i], std::nullopt});
        }
    }
    return options;
}

const std::string* ValueOf(const std::vector<LegacyOption>& options, std::string_view name) {
    const std::string* found = nullptr;
    for (const LegacyOption& option : options) {
        if (option.name == name && option.value) {
            found = &*option.value;
        }
    }
    return found;
}

bool HasFlag(const std::vector<LegacyOption>& options, std::string_view name) {
    return std::any_of(options.begin(), options.end(),
                       [&](const LegacyOption& option) { return option.name == name; });
}

// What the rules need to know about the whole job before rewriting any option.
struct Job {
    std::string muxer;
    bool formatForced = false;
    bool audioOnly = false;
    bool videoCodecGiven = false;
    bool audioCodecGiven = false;
    std::string videoEncoder;
    std::string audioEncoder;
    bool videoBitrateGiven = false;
    bool quantiserGiven = false;
    bool sampleRateGiven = false;
    bool channelsGiven = false;
    bool rateBufferGiven = false;
    bool streamsChosen = false;
    bool coverArt = false;
    SubtitleContainer subtitles = SubtitleContainer::None;
    const QualityEncoder* quality = nullptr;
    // The one picture filter chain the job gets, empty for none.
    std::string pictureChain;
};

struct FrameSize {
    int width = 0;
    int height = 0;
    bool shrinkOnly = false;
};

std::optional<int> ParseDimension(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
        return std::nullopt;
    }
    return value;
}

// "320x240", or "1920x1080>" for a limit; other spellings are FFmpeg's own.
std::optional<FrameSize> ParseFrameSize(std::string_view text) {
    FrameSize size;
    if (!text.empty() && text.back() == kShrinkOnlyMark) {
        size.shrinkOnly = true;
        text.remove_suffix(1);
    }
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> width = ParseDimension(text.substr(0, x));
    const std::optional<int> height = ParseDimension(text.substr(x + 1));
    if (!width || !height) {
        return std::nullopt;
    }
    size.width = *width;
    size.height = *height;
    return size;
}

// The frame size decides the box, not the picture's orientation, for a fixed
// size; a limit applies to the long and the short side, so that an upright
// phone video is not shrunk to fit a landscape box.
std::string FitFilters(const FrameSize& size) {
    const std::string w = std::to_string(size.width);
    const std::string h = std::to_string(size.height);
    const std::string fit = ":force_original_aspect_ratio=decrease:force_divisible_by=2";
    if (size.shrinkOnly) {
        const std::string longSide = std::to_string(std::max(size.width, size.height));
        const std::string shortSide = std::to_string(std::min(size.width, size.height));
        return std::string(kSquarePixels) + ",scale=w='min(iw,if(gte(iw,ih)," + longSide + "," +
               shortSide + "))':h='min(ih,if(gte(iw,ih)," + shortSide + "," + longSide + "))'" +
               fit + ",setsar=1";
    }
    return std::string(kSquarePixels) + ",scale=w=" + w + ":h=" + h + fit + ",pad=w=" + w +
           ":h=" + h + ":x=(ow-iw)/2:y=(oh-ih)/2,setsar=1";
}

const QualityEncoder* FindQualityEncoder(std::string_view encoder) {
    for (const QualityEncoder& rule : kQualityEncoders) {
        if (rule.encoder == encoder) {
            return &rule;
        }
    }
    return nullptr;
}

// Deinterlacing comes first, on the whole frames; the fit last, as "-s" was
// applied after every filter.
std::string PictureChain(const std::vector<LegacyOption>& options, const std::string& encoder) {
    std::vector<std::string> filters;
    if (HasFlag(options, "-deinterlace")) {
        filters.emplace_back(kDeinterlaceFilter);
    }
    if (const std::string* given = ValueOf(options, "-vf")) {
        filters.push_back(*given);
    }
    const std::string* size = ValueOf(options, "-s");
    if (const std::optional<FrameSize> frame = size ? ParseFrameSize(*size) : std::nullopt) {
        filters.push_back(FitFilters(*frame));
    } else if (!size && Contains(kEvenSizeEncoders, encoder)) {
        filters.emplace_back(kEvenSizeFilter);
    }
    std::string chain;
    for (const std::string& filter : filters) {
        chain += (chain.empty() ? "" : ",") + filter;
    }
    return chain;
}

const FormerDefault* FindFormerDefault(std::string_view muxer) {
    for (const FormerDefault& rule : kFormerDefaults) {
        if (rule.muxer == muxer) {
            return &rule;
        }
    }
    return nullptr;
}

Job Examine(const std::vector<LegacyOption>& options, std::string_view destination) {
    Job job;
    const std::string extension = LowerCaseExtension(destination);
    if (const std::string* format = ValueOf(options, "-f")) {
        job.muxer = *format;
        job.formatForced = true;
    } else {
        job.muxer = std::string(Lookup(kMuxerByExtension, extension).value_or(""));
    }
    job.audioOnly = Contains(kAudioOnlyExtensions, extension) ||
                    (extension == kOggExtension && !ValueOf(options, "-vcodec"));
    job.coverArt = job.audioOnly && Contains(kCoverExtensions, extension) &&
                   (!job.formatForced || Contains(kCoverMuxers, job.muxer));

    const FormerDefault* former = FindFormerDefault(job.muxer);
    if (const std::string* codec = ValueOf(options, "-vcodec")) {
        job.videoCodecGiven = true;
        job.videoEncoder = ModernEncoderName(*codec);
        if (job.muxer == kFlvMuxer && job.videoEncoder == kH263) {
            job.videoEncoder = kSorensonH263;
        }
        if (job.videoEncoder == *codec) {
            job.quality = FindQualityEncoder(job.videoEncoder);
        }
    } else if (former) {
        job.videoEncoder = former->videoEncoder;
    }
    if (const std::string* codec = ValueOf(options, "-acodec")) {
        job.audioCodecGiven = true;
        job.audioEncoder = ModernEncoderName(*codec);
    } else if (former) {
        job.audioEncoder = former->audioEncoder;
    }

    job.videoBitrateGiven = ValueOf(options, "-b") != nullptr;
    job.quantiserGiven = ValueOf(options, "-qscale") != nullptr;
    job.sampleRateGiven = ValueOf(options, "-ar") != nullptr;
    job.channelsGiven = ValueOf(options, "-ac") != nullptr;
    job.rateBufferGiven = ValueOf(options, "-bufsize") || ValueOf(options, "-maxrate");
    job.streamsChosen = HasFlag(options, "-map");
    if (!job.audioOnly && !job.streamsChosen && !HasFlag(options, "-sn")) {
        job.subtitles = SubtitleContainerFor(job.formatForced ? job.muxer : "", extension);
    }
    if (!job.audioOnly) {
        job.pictureChain = PictureChain(options, job.videoEncoder);
    }
    return job;
}

void Append(std::vector<std::string>& arguments, std::string_view name, std::string_view value) {
    arguments.emplace_back(name);
    arguments.emplace_back(value);
}

void AppendSameQuality(const Job& job, std::vector<std::string>& arguments) {
    if (job.videoBitrateGiven || job.quantiserGiven) {
        return;
    }
    if (Contains(kFixedQuantiserEncoders, job.videoEncoder)) {
        Append(arguments, kSameQualityFixedQuantiser[0], kSameQualityFixedQuantiser[1]);
    } else if (job.videoEncoder == kX264) {
        Append(arguments, kSameQualityX264[0], kSameQualityX264[1]);
    }
}

void AppendStreamSelection(const Job& job, const std::vector<SubtitleChoice>& subtitles,
                           std::vector<std::string>& arguments) {
    if (job.streamsChosen) {
        return;
    }
    if (job.audioOnly) {
        arguments.insert(arguments.end(), kAudioOnlySelection.begin(), kAudioOnlySelection.end());
        if (job.coverArt) {
            arguments.insert(arguments.end(), kCoverSelection.begin(), kCoverSelection.end());
        }
    } else {
        arguments.insert(arguments.end(), kStreamSelection.begin(), kStreamSelection.end());
        const std::vector<std::string> tracks = SubtitleArguments(subtitles, 0);
        arguments.insert(arguments.end(), tracks.begin(), tracks.end());
    }
}

using Arguments = std::vector<std::string>;

// The chain goes where the first option that asks for a filter stood.
void AppendPictureChain(const Job& job, Arguments& arguments) {
    if (!job.pictureChain.empty() && !Contains(arguments, "-vf")) {
        Append(arguments, "-vf", job.pictureChain);
    }
}

void AppendConstantQuality(const Job& job, std::string_view value, Arguments& arguments) {
    Append(arguments, kConstantQuality, value);
    if (job.quality->zeroBitRate && !job.videoBitrateGiven) {
        Append(arguments, "-b:v", "0");
    }
}

// Options whose rewriting depends on the whole job. A flag rule matches the
// option given without a value, any other rule the option with one; the first
// rule whose condition holds decides, before the unit rules above.
struct JobRule {
    std::string_view legacy;
    bool flag;
    bool (*applies)(const Job&, std::string_view value);
    void (*append)(const Job&, std::string_view value, Arguments&);
};

constexpr JobRule kJobRules[] = {
    {"-sameq", true, [](const Job&, std::string_view) { return true; },
     [](const Job& job, std::string_view, Arguments& arguments) {
         AppendSameQuality(job, arguments);
     }},
    // A sound-only result has no picture to filter (a cover is copied).
    {"-deinterlace", true, [](const Job&, std::string_view) { return true; },
     [](const Job& job, std::string_view, Arguments& arguments) {
         AppendPictureChain(job, arguments);
     }},
    {"-vf", false, [](const Job&, std::string_view) { return true; },
     [](const Job& job, std::string_view, Arguments& arguments) {
         AppendPictureChain(job, arguments);
     }},
    {"-s", false, [](const Job& job, std::string_view) { return job.audioOnly; },
     [](const Job&, std::string_view, Arguments&) {}},
    {"-s", false,
     [](const Job&, std::string_view value) { return ParseFrameSize(value).has_value(); },
     [](const Job& job, std::string_view, Arguments& arguments) {
         AppendPictureChain(job, arguments);
     }},
    // Without a picture the quality scale is the sound's, as FFmpeg's own
    // "-q" without a stream would be.
    {"-qscale", false, [](const Job& job, std::string_view) { return job.audioOnly; },
     [](const Job&, std::string_view value, Arguments& arguments) {
         Append(arguments, kSoundQuality, value);
     }},
    {"-qscale", false, [](const Job& job, std::string_view) { return job.quality != nullptr; },
     [](const Job& job, std::string_view value, Arguments& arguments) {
         AppendConstantQuality(job, value, arguments);
     }},
    // libx264 has no fixed quantiser; its own rate control stays in charge.
    {"-qscale", false, [](const Job& job, std::string_view) { return job.videoEncoder == kX264; },
     [](const Job&, std::string_view, Arguments&) {}},
    {"-ab", false, [](const Job& job, std::string_view) { return job.audioEncoder == kAmrNb; },
     [](const Job&, std::string_view value, Arguments& arguments) {
         Append(arguments, "-b:a", AmrNbBitRate(std::string(value)));
     }},
    {"-ar", false, [](const Job& job, std::string_view) { return job.audioEncoder == kAmrNb; },
     [](const Job&, std::string_view, Arguments& arguments) {
         Append(arguments, "-ar", kAmrNbSampleRate);
     }},
    {"-ac", false, [](const Job& job, std::string_view) { return job.audioEncoder == kAmrNb; },
     [](const Job&, std::string_view, Arguments& arguments) {
         Append(arguments, "-ac", kAmrNbChannels);
     }},
    {"-vcodec", false, [](const Job&, std::string_view) { return true; },
     [](const Job& job, std::string_view, Arguments& arguments) {
         Append(arguments, "-c:v", job.videoEncoder);
     }},
    {"-acodec", false, [](const Job&, std::string_view) { return true; },
     [](const Job& job, std::string_view, Arguments& arguments) {
         Append(arguments, "-c:a", job.audioEncoder);
     }},
};

const JobRule* FindJobRule(const Job& job, const LegacyOption& option) {
    for (const JobRule& rule : kJobRules) {
        if (rule.legacy == option.name && rule.flag == !option.value &&
            rule.applies(job, option.value.value_or(""))) {
            return &rule;
        }
    }
    return nullptr;
}

void AppendOption(const Job& job, const LegacyOption& option, Arguments& arguments) {
    if (const JobRule* rule = FindJobRule(job, option)) {
        rule->append(job, option.value.value_or(""), arguments);
    } else if (!option.value) {
        arguments.push_back(option.name);
    } else if (const OptionRule* unitRule = FindOptionRule(option.name)) {
        Append(arguments, unitRule->modern, ConvertValue(unitRule->unit, *option.value));
    } else {
        Append(arguments, option.name, *option.value);
    }
}

// Options that the container rules add after the rewritten ones.
void AppendContainerRules(const Job& job, std::vector<std::string>& arguments) {
    if (!job.videoCodecGiven && !job.videoEncoder.empty()) {
        Append(arguments, "-c:v", job.videoEncoder);
    }
    if (!job.audioCodecGiven && !job.audioEncoder.empty()) {
        Append(arguments, "-c:a", job.audioEncoder);
    }
    if (job.audioEncoder == kAmrNb) {
        if (!job.sampleRateGiven) {
            Append(arguments, "-ar", kAmrNbSampleRate);
        }
        if (!job.channelsGiven) {
            Append(arguments, "-ac", kAmrNbChannels);
        }
    }
    if (job.muxer == kProgramStreamMuxer && !job.formatForced && job.audioEncoder == kAac) {
        Append(arguments, "-f", kAacFallbackFormat);
    }
    if (job.muxer == kRealMediaMuxer && !job.audioOnly && !job.rateBufferGiven) {
        arguments.insert(arguments.end(), kRealMediaFrameCap.begin(), kRealMediaFrameCap.end());
    }
    AppendPictureChain(job, arguments);
    if (job.quality != nullptr && !job.audioOnly) {
        for (std::size_t i = 0; i + 1 < job.quality->speed.size(); i += 2) {
            if (!job.quality->speed[i].empty()) {
                Append(arguments, job.quality->speed[i], job.quality->speed[i + 1]);
            }
        }
    }
    if (job.coverArt) {
        arguments.insert(arguments.end(), kCoverCopy.begin(), kCoverCopy.end());
    } else if (job.audioOnly) {
        arguments.emplace_back("-vn");
    }
}

void AddEncoder(std::vector<std::string>& encoders, const std::string& encoder) {
    if (!encoder.empty() && encoder != kCopy && !Contains(encoders, encoder)) {
        encoders.push_back(encoder);
    }
}

}  // namespace

std::string ModernEncoderName(std::string_view legacyName) {
    return std::string(Lookup(kEncoderNames, legacyName).value_or(legacyName));
}

std::string LowerCaseExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    std::string extension(name.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

ModernOptions TranslateOptions(const std::vector<std::string>& legacy, std::string_view destination,
                               const std::function<std::vector<SubtitleTrack>()>& inputSubtitles) {
    const std::vector<LegacyOption> options = SplitOptions(legacy);
    const Job job = Examine(options, destination);

    ModernOptions modern;
    if (job.subtitles != SubtitleContainer::None && inputSubtitles) {
        modern.subtitles = ChooseSubtitles(job.subtitles, inputSubtitles());
    }
    AppendStreamSelection(job, modern.subtitles, modern.arguments);
    for (const LegacyOption& option : options) {
        AppendOption(job, option, modern.arguments);
    }
    AppendContainerRules(job, modern.arguments);

    if (!job.audioOnly) {
        AddEncoder(modern.encoders, job.videoEncoder);
    }
    AddEncoder(modern.encoders, job.audioEncoder);
    return modern;
}

}  // namespace converter
