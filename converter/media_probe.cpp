#include "converter/media_probe.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace converter {
namespace {

// Reading the headers and a few packets takes milliseconds; the limit only
// stops a pathological file from holding the tool up.
constexpr std::chrono::seconds kProbeTimeLimit{5};

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using InputContext = std::unique_ptr<AVFormatContext, InputCloser>;

class Dictionary {
  public:
    Dictionary() = default;
    ~Dictionary() { av_dict_free(&entries_); }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    void Set(const char* key, const char* value) { av_dict_set(&entries_, key, value, 0); }
    AVDictionary** Address() { return &entries_; }

  private:
    AVDictionary* entries_ = nullptr;
};

using Clock = std::chrono::steady_clock;

struct Interruption {
    Clock::time_point deadline;
    const std::function<bool()>& stop;
};

int Interrupted(void* opaque) {
    const Interruption& interruption = *static_cast<const Interruption*>(opaque);
    return Clock::now() > interruption.deadline || (interruption.stop && interruption.stop()) ? 1
                                                                                              : 0;
}

std::string FfmpegErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::optional<double> Seconds(int64_t value, AVRational timeBase) {
    if (value == AV_NOPTS_VALUE || value < 0) {
        return std::nullopt;
    }
    return static_cast<double>(value) * av_q2d(timeBase);
}

void AddStream(StreamFacts& kind, std::optional<double> seconds) {
    kind.present = true;
    if (seconds && (!kind.seconds || *seconds > *kind.seconds)) {
        kind.seconds = seconds;
    }
}

void ReadFacts(const AVFormatContext& context, MediaFacts& facts) {
    facts.seconds = Seconds(context.duration, AV_TIME_BASE_Q);
    facts.secondsTrusted = context.duration_estimation_method == AVFMT_DURATION_FROM_PTS ||
                           context.duration_estimation_method == AVFMT_DURATION_FROM_STREAM;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream& stream = *context.streams[i];
        const std::optional<double> seconds = Seconds(stream.duration, stream.time_base);
        switch (stream.codecpar->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                if ((stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
                    AddStream(facts.video, seconds);
                }
                break;
            case AVMEDIA_TYPE_AUDIO:
                AddStream(facts.audio, seconds);
                break;
            default:
                break;
        }
    }
}

// Opening a FIFO no one writes would block for ever, a device may never end.
bool IsRegularFile(const std::string& path, std::string& error) {
    struct stat status {};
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

MediaFacts ProbeMedia(const std::string& path, const std::function<bool()>& stop) {
    // The tool's output carries FFmpeg's own log; the probe must add nothing.
    av_log_set_level(AV_LOG_QUIET);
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
    Dictionary options;
    options.Set("protocol_whitelist", "file");

    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) {
        facts.error = FfmpegErrorText(AVERROR(ENOMEM));
        return facts;
    }
    Interruption interruption{Clock::now() + kProbeTimeLimit, stop};
    raw->interrupt_callback = {&Interrupted, &interruption};
    // On failure FFmpeg frees the context itself.
    int code = avformat_open_input(&raw, url.c_str(), nullptr, options.Address());
    if (code < 0) {
        facts.error = FfmpegErrorText(code);
        return facts;
    }
    InputContext context(raw);
    code = avformat_find_stream_info(context.get(), nullptr);
    if (code < 0) {
        facts.error = FfmpegErrorText(code);
        return facts;
    }
    facts.opened = true;
    ReadFacts(*context, facts);
    return facts;
}

}  // namespace converter
