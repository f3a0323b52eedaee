/*
 * Loads FFmpeg's demuxing libraries at run time and uses them to read a media file's length,
 * stream kinds, picture and sound shape and subtitle tracks. A DemuxerLibrary has to be loaded
 * first, since each FFmpeg function is reached through its table of pointers. A probe checks the
 * path, opens it under a time limit, lets FFmpeg examine the streams, and then turns the open
 * context into MediaFacts. A probe that fails on the way returns early with the reason in the
 * error text and the opened flag not set.
 */
#include "converter/media_probe.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "converter/declared_length.h"

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavcodec/version_major.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <dlfcn.h>

namespace converter {

// decltype takes each signature from FFmpeg's headers without evaluating the name, so the table
// needs no link against the libraries. A new entry also needs its Bind call in Load, or the
// pointer stays null.
struct DemuxerFunctions {
    decltype(&avformat_alloc_context) allocContext;
    decltype(&avformat_open_input) openInput;
    decltype(&avformat_find_stream_info) findStreamInfo;
    decltype(&avformat_close_input) closeInput;
    decltype(&avcodec_get_name) codecName;
    decltype(&av_dict_set) dictSet;
    decltype(&av_dict_get) dictGet;
    decltype(&av_dict_free) dictFree;
    decltype(&av_strerror) strError;
    decltype(&av_log_set_level) logSetLevel;
};

namespace {

// The same major versions as the headers this is built against.
const std::string kFormatLibrary = "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
const std::string kCodecLibrary = "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR);
const std::string kUtilLibrary = "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR);

// The cast is unchecked: the type comes from the field passed in, so the name must be that of the
// function the field was declared from.
template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Reading the headers and a few packets takes milliseconds; the limit only
// stops a pathological file from holding the tool up.
constexpr std::chrono::seconds kProbeTimeLimit{5};

struct InputCloser {
    const DemuxerFunctions* av;
    // avformat_close_input nulls the pointer it is given; here that is only the parameter's own
    // copy, while unique_ptr looks after the original.
    void operator()(AVFormatContext* context) const { av->closeInput(&context); }
};
using InputContext = std::unique_ptr<AVFormatContext, InputCloser>;

// Owns an FFmpeg dictionary, which starts as a null pointer and is allocated by the first Set.
// Copying is barred because two owners would free the same entries. The function table is held by
// reference and must outlive it.
class Dictionary {
  public:
    explicit Dictionary(const DemuxerFunctions& av) : av_(av) {}
    ~Dictionary() { av_.dictFree(&entries_); }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    void Set(const char* key, const char* value) { av_.dictSet(&entries_, key, value, 0); }
    // FFmpeg may replace the dictionary through this address, leaving the entries it did not use;
    // the destructor frees whatever is there afterwards.
    AVDictionary** Address() { return &entries_; }

  private:
    const DemuxerFunctions& av_;
    AVDictionary* entries_ = nullptr;
};

using Clock = std::chrono::steady_clock;

// Holds the caller's stop function by reference, so it must not outlive the ProbeMedia call that
// received it.
struct Interruption {
    Clock::time_point deadline;
    const std::function<bool()>& stop;
};

// FFmpeg calls this during blocking work and gives up when it returns 1, which then surfaces as an
// error code from the running call. An empty stop function is tested first, as calling it would
// throw.
int Interrupted(void* opaque) {
    const Interruption& interruption = *static_cast<const Interruption*>(opaque);
    return Clock::now() > interruption.deadline || (interruption.stop && interruption.stop()) ? 1
                                                                                              : 0;
}

std::string FfmpegErrorText(const DemuxerFunctions& av, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av.strError(code, text, sizeof text);
    return text;
}

// Converts ticks to seconds: 180000 ticks at a time base of 1/90000 give 2.0. An unknown or
// negative value gives nothing, whereas zero is kept as a real length.
std::optional<double> Seconds(int64_t value, AVRational timeBase) {
    if (value == AV_NOPTS_VALUE || value < 0) {
        return std::nullopt;
    }
    return static_cast<double>(value) * av_q2d(timeBase);
}

// Keeps the longest known length of a kind: streams of 10.0 and 12.5 seconds give 12.5. A stream
// without a length still marks the kind as present.
void AddStream(StreamFacts& kind, std::optional<double> seconds) {
    kind.present = true;
    if (seconds && (!kind.seconds || *seconds > *kind.seconds)) {
        kind.seconds = seconds;
    }
}

std::optional<int> Positive(int value) {
    return value > 0 ? std::optional<int>(value) : std::nullopt;
}

// What the first stream of its kind says of its shape.
void TakeShape(const AVStream& stream, const StreamFacts& kind, MediaShape& shape) {
    if (kind.present) {
        return;
    }
    const AVCodecParameters& codec = *stream.codecpar;
    if (codec.codec_type == AVMEDIA_TYPE_VIDEO) {
        shape.width = Positive(codec.width);
        shape.height = Positive(codec.height);
        // The average rate is preferred, and r_frame_rate steps in when the average is unset. A
        // rate of 30000/1001 becomes about 29.97; without a positive numerator and denominator the
        // field stays empty.
        const AVRational rate =
            stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
        if (rate.num > 0 && rate.den > 0) {
            shape.framesPerSecond = av_q2d(rate);
        }
    } else {
        // ReadFacts passes only video and audio streams, so this branch is audio.
        shape.channels = Positive(codec.ch_layout.nb_channels);
        shape.sampleRate = Positive(codec.sample_rate);
    }
}

SubtitleTrack ReadSubtitleTrack(const DemuxerFunctions& av, const AVStream& stream) {
    SubtitleTrack track;
    track.codec = SubtitleCodecNamed(av.codecName(stream.codecpar->codec_id));
    if (const AVDictionaryEntry* title = av.dictGet(stream.metadata, "title", nullptr, 0)) {
        track.title = title->value;
    }
    return track;
}

void ReadFacts(const DemuxerFunctions& av, const AVFormatContext& context, MediaFacts& facts) {
    facts.seconds = Seconds(context.duration, AV_TIME_BASE_Q);
    // The remaining method derives the length from the bit rate, which is only an estimate, so it
    // does not count as trusted.
    facts.secondsTrusted = context.duration_estimation_method == AVFMT_DURATION_FROM_PTS ||
                           context.duration_estimation_method == AVFMT_DURATION_FROM_STREAM;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream& stream = *context.streams[i];
        const std::optional<double> seconds = Seconds(stream.duration, stream.time_base);
        switch (stream.codecpar->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                // Cover art is stored as a video stream; counting it would make a music file look
                // like one with video.
                if ((stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
                    // TakeShape must run before AddStream, which sets the present flag that
                    // TakeShape uses to recognise the first stream.
                    TakeShape(stream, facts.video, facts.shape);
                    AddStream(facts.video, seconds);
                }
                break;
            case AVMEDIA_TYPE_AUDIO:
                TakeShape(stream, facts.audio, facts.shape);
                AddStream(facts.audio, seconds);
                break;
            case AVMEDIA_TYPE_SUBTITLE:
                facts.subtitles.push_back(ReadSubtitleTrack(av, stream));
                break;
            default:
                break;
        }
    }
}

// Opening a FIFO no one writes would block for ever, a device may never end.
bool IsRegularFile(const std::string& path, std::string& error) {
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file passes.
    if (stat(path.c_str(), &status) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = "not a regular file";
        return false;
    }
    return true;
}

}  // namespace

// Only ever raises a length: 3.0 seconds read and 10.0 declared give 10.0, while 12.0 read stays
// 12.0. A missing length counts as 0. Without a declared length nothing changes, and the audio
// length is touched only if ReadFacts found an audio stream.
void AddDeclaredLength(const std::string& path, MediaFacts& facts) {
    const std::optional<double> declared = CutShortWavLength(path);
    if (!declared) {
        return;
    }
    facts.seconds = std::max(facts.seconds.value_or(0), *declared);
    facts.secondsTrusted = true;
    if (facts.audio.present) {
        facts.audio.seconds = std::max(facts.audio.seconds.value_or(0), *declared);
    }
}

posix::Result<DemuxerLibrary> DemuxerLibrary::Load() {
    // Never unmapped: what their dependencies set up at load time stays theirs.
    void* const util = dlopen(kUtilLibrary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // Dependencies come first: libavcodec needs libavutil, and libavformat needs both. A failed
    // step leaves the later handles null, so the chain of Bind calls is not entered.
    void* const codec =
        util ? dlopen(kCodecLibrary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) : nullptr;
    void* const format =
        codec ? dlopen(kFormatLibrary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) : nullptr;
    auto functions = std::make_unique<DemuxerFunctions>();
    if (format && Bind(format, "avformat_alloc_context", functions->allocContext) &&
        Bind(format, "avformat_open_input", functions->openInput) &&
        Bind(format, "avformat_find_stream_info", functions->findStreamInfo) &&
        Bind(format, "avformat_close_input", functions->closeInput) &&
        Bind(codec, "avcodec_get_name", functions->codecName) &&
        Bind(util, "av_dict_set", functions->dictSet) &&
        Bind(util, "av_dict_get", functions->dictGet) &&
        Bind(util, "av_dict_free", functions->dictFree) &&
        Bind(util, "av_strerror", functions->strError) &&
        Bind(util, "av_log_set_level", functions->logSetLevel)) {
        return DemuxerLibrary(format, codec, util, std::move(functions));
    }
    // The text is fetched before the dlclose calls below, which could replace or clear the pending
    // dlerror message.
    posix::Failure failure{std::string("cannot load FFmpeg's demuxers: ") + dlerror()};
    for (void* library : {format, codec, util}) {
        if (library) {
            dlclose(library);
        }
    }
    return failure;
}

DemuxerLibrary::DemuxerLibrary(void* format, void* codec, void* util,
                               std::unique_ptr<DemuxerFunctions> functions)
    : format_(format), codec_(codec), util_(util), functions_(std::move(functions)) {}

// Emptying the source's handles keeps its destructor from closing them a second time. The source
// also loses its function table, so it must not be used for probing afterwards.
DemuxerLibrary::DemuxerLibrary(DemuxerLibrary&& other) noexcept
    : format_(std::exchange(other.format_, nullptr)),
      codec_(std::exchange(other.codec_, nullptr)),
      util_(std::exchange(other.util_, nullptr)),
      functions_(std::move(other.functions_)) {}

DemuxerLibrary::~DemuxerLibrary() {
    // Closes in the reverse of the load order. Because of RTLD_NODELETE this gives up the
    // references but leaves the code mapped.
    for (void* library : {format_, codec_, util_}) {
        if (library) {
            dlclose(library);
        }
    }
}

MediaFacts ProbeMedia(const DemuxerLibrary& library, const std::string& path,
                      const std::function<bool()>& stop) {
    const DemuxerFunctions& av = library.Functions();
    // The tool's output carries FFmpeg's own log; the probe must add nothing.
    av.logSetLevel(AV_LOG_QUIET);
    MediaFacts facts;
    if (!IsRegularFile(path, facts.error)) {
        return facts;
    }
    std::error_code failure;
    const std::filesystem::path fullPath = std::filesystem::absolute(path, failure);
    if (failure) {
        facts.error = failure.message();
        return facts;
    }
    // "file:" keeps a name such as "concat:a|b" or "http:..." a local file;
    // the whitelist keeps a demuxer from opening anything else on its behalf.
    const std::string url = "file:" + fullPath.string();
    Dictionary options(av);
    options.Set("protocol_whitelist", "file");

    // The context is allocated here rather than by avformat_open_input, because the interrupt
    // callback has to be in place before opening starts.
    AVFormatContext* raw = av.allocContext();
    if (raw == nullptr) {
        facts.error = FfmpegErrorText(av, AVERROR(ENOMEM));
        return facts;
    }
    // One deadline covers both opening and stream analysis. This object is declared before the
    // InputContext, so it is destroyed after it and the callback's pointer remains valid while the
    // input is closed.
    Interruption interruption{Clock::now() + kProbeTimeLimit, stop};
    raw->interrupt_callback = {&Interrupted, &interruption};
    // On failure FFmpeg frees the context itself.
    int code = av.openInput(&raw, url.c_str(), nullptr, options.Address());
    if (code < 0) {
        facts.error = FfmpegErrorText(av, code);
        return facts;
    }
    // From here on every return closes the input; taking ownership before the check above would
    // free a failed context twice.
    InputContext context(raw, InputCloser{&av});
    code = av.findStreamInfo(context.get(), nullptr);
    if (code < 0) {
        facts.error = FfmpegErrorText(av, code);
        return facts;
    }
    facts.opened = true;
    ReadFacts(av, *context, facts);
    // Has to follow ReadFacts, which would otherwise overwrite the total length and its trusted
    // flag.
    AddDeclaredLength(fullPath.string(), facts);
    return facts;
}

}  // namespace converter
