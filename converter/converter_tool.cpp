#include "converter/converter_tool.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "converter/describe.h"
#include "converter/encodable.h"
#include "converter/ffmpeg_listing.h"
#include "converter/ffmpeg_log_facts.h"
#include "converter/ffmpeg_lookup.h"
#include "converter/ffmpeg_run.h"
#include "converter/invocation.h"
#include "converter/legacy_options.h"
#include "converter/media_probe.h"
#include "converter/output_file.h"
#include "converter/result_check.h"
#include "converter/segment_resume.h"
#include "converter/segmented_run.h"
#include "converter/termination.h"
#include "platform/posix/child_process.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/file_identity.h"
#include "platform/posix/signal_name.h"
#include "protocol/tool_records.h"

namespace converter {
namespace {

constexpr std::string_view kEncodableQuery = "--encodable";
constexpr std::string_view kDescribeQuery = "--describe";

// For people on standard error, and as the run's reason on standard output,
// where no text of FFmpeg's can stand in for it.
void Report(std::ostream& messages, const std::string& text) {
    messages << protocol::kToolName << ": " << text << std::endl;
    WriteText(STDOUT_FILENO, protocol::MessageRecord(text));
}

bool Exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The name the program gave for `encoder`: the codec option's value that asks
// for it, or the encoder itself where a container's default chose it.
std::string ProgramCodecName(const std::vector<std::string>& options, const std::string& encoder) {
    for (std::size_t i = 0; i + 1 < options.size(); ++i) {
        if ((options[i] == "-vcodec" || options[i] == "-acodec") &&
            ModernEncoderName(options[i + 1]) == encoder) {
            return options[i + 1];
        }
    }
    return encoder;
}

// After FFmpeg failed: the one clear line for each codec it cannot encode.
void ReportMissingEncoders(const std::string& ffmpeg, const Invocation& invocation,
                           const ModernOptions& options, std::ostream& messages) {
    if (options.encoders.empty()) {
        return;
    }
    const std::optional<FfmpegCodecs> codecs = ListCodecs(ffmpeg);
    if (!codecs) {
        return;
    }
    for (const std::string& encoder : options.encoders) {
        const std::string codec = ProgramCodecName(invocation.outputOptions, encoder);
        const std::string message =
            CodecFailureMessage(codec, encoder, Judge(codec, encoder, *codecs));
        if (!message.empty()) {
            Report(messages, message);
        }
    }
}

// A step that failed: says why, gives the status the tool exits with.
int Stop(std::ostream& messages, const std::string& reason, int status) {
    Report(messages, reason);
    return status;
}

// The FFmpeg to run; fails saying why there is none (see MissingFfmpegStatus).
posix::Result<std::string> LocateFfmpeg(const ToolSettings& settings) {
    if (posix::Status runnable = FixedFfmpegRunnable(settings.fixedFfmpegPath); !runnable) {
        return posix::Failure{runnable.Error()};
    }
    if (std::optional<std::string> ffmpeg =
            FindFfmpeg(settings.fixedFfmpegPath, settings.searchPath)) {
        return *ffmpeg;
    }
    return posix::Failure{MissingFfmpegMessage()};
}

// A fixed FFmpeg that is there but cannot run is not a missing one.
int MissingFfmpegStatus(const ToolSettings& settings) {
    return FixedFfmpegRunnable(settings.fixedFfmpegPath) ? kExitFfmpegMissing : kExitCannotStart;
}

// "--encodable NAME...": one answer line for each name, in their order.
int AnswerEncodable(const std::vector<std::string>& names, const ToolSettings& settings,
                    std::ostream& messages) {
    const posix::Result<std::string> ffmpeg = LocateFfmpeg(settings);
    if (!ffmpeg) {
        return Stop(messages, ffmpeg.Error(), MissingFfmpegStatus(settings));
    }
    const std::optional<FfmpegCodecs> codecs = ListCodecs(*ffmpeg);
    if (!codecs) {
        return Stop(messages, "FFmpeg did not list its encoders and codecs", kExitCannotStart);
    }
    std::string answer;
    for (const std::string& name : names) {
        // An empty name would leave its line a word short.
        if (!name.empty()) {
            const std::string encoder = ModernEncoderName(name);
            answer += EncodableLine(name, encoder, Judge(name, encoder, *codecs));
        }
    }
    WriteText(STDOUT_FILENO, answer);
    return 0;
}

// "--describe FILE": the one describe record of the file.
int AnswerDescribe(const std::vector<std::string>& files, std::ostream& messages) {
    if (files.size() != 1) {
        return Stop(messages, "usage: avformat.dll --describe FILE", kExitUsage);
    }
    const posix::Result<protocol::MediaDescription> description = DescribeMedia(files.front());
    if (!description) {
        return Stop(messages, description.Error(), kExitRefused);
    }
    WriteText(STDOUT_FILENO, protocol::DescribeRecord(*description));
    return 0;
}

// FFmpeg itself only notices the same spelling, and would then truncate the
// source through the other one; a directory is found out otherwise only once
// the result is to be moved into place.
posix::Status DestinationUsable(const Invocation& invocation) {
    if (posix::IsSameFile(invocation.source, invocation.destination)) {
        return posix::Failure{"the destination " + invocation.destination +
                              " is the source file itself; nothing was converted"};
    }
    if (IsDirectory(invocation.destination)) {
        return posix::Failure{"the destination " + invocation.destination +
                              " is a directory; nothing was converted"};
    }
    return posix::Done{};
}

posix::Status ReplacingAllowed(const Invocation& invocation) {
    if (!invocation.overwrite && !invocation.keepBoth && Exists(invocation.destination)) {
        return posix::Failure{"the destination " + invocation.destination +
                              " exists and replacing it was not asked for"};
    }
    return posix::Done{};
}

// Another run's sweep never takes the input for a leftover of its own.
posix::Descriptor LockInput(const std::string& source) {
    posix::Descriptor input(open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (input.IsOpen()) {
        flock(input.Get(), LOCK_SH | LOCK_NB);
    }
    return input;
}

// Whatever phase a request comes in, the tool ends with its status and says
// why, for whoever did not ask for it; the temporary file is removed on the
// way out.
int AfterRequest(const TerminationWatch& watch, std::ostream& messages) {
    return Stop(messages,
                "the converter was stopped by " + posix::SignalDescription(watch.Request()),
                kExitAfterSignal + watch.Request());
}

// After FFmpeg failed: killed, or FFmpeg only says that its output holds no
// stream, or it lacks an encoder.
void ExplainFfmpegFailure(const FfmpegEnd& end, const ResultFacts& facts, const std::string& ffmpeg,
                          const Invocation& invocation, const ModernOptions& options,
                          std::ostream& messages) {
    if (!end.status.exited) {
        Report(messages, "FFmpeg was stopped by " + posix::SignalDescription(end.status.code));
    } else if (const posix::Status streams = InputHasStreams(facts.expected, facts.input);
               !streams) {
        Report(messages, streams.Error());
    } else {
        ReportMissingEncoders(ffmpeg, invocation, options, messages);
    }
}

// The one check before the result replaces anything: the folder, the data
// on the disk, the facts of the result: as FFmpeg's log told them (`logged`)
// or else read from the file. Fills in the result's facts.
posix::Status FinishResult(const TemporaryOutput& output, const FfmpegEnd& end,
                           const std::optional<MediaFacts>& logged,
                           const std::function<MediaFacts(const std::string&)>& probe,
                           ResultFacts& facts) {
    if (posix::Status unmoved = output.FolderUnmoved(); !unmoved) {
        return unmoved;
    }
    facts.writeError = end.writeError;
    if (facts.writeError.empty()) {
        if (posix::Status flushed = output.Flush(); !flushed) {
            return flushed;
        }
    }
    struct stat written {};
    facts.resultBytes = stat(output.Path().c_str(), &written) == 0 ? written.st_size : 0;
    facts.result = logged ? *logged : probe(output.Path());
    return posix::Done{};
}

// The job in segments, when its caller gave it processors, its options allow
// an exact cut and the input is long enough to gain; otherwise nothing, and
// it is converted in one piece.
std::optional<SegmentedJob> PlanCut(const ToolSettings& settings, const Invocation& invocation,
                                    const std::string& source, const std::string& ffmpeg,
                                    const ModernOptions& options, const StreamsMade& expected,
                                    const std::string& output, TerminationWatch& watch) {
    if (settings.processors < 2 || !CuttableJob(options, expected, invocation.inputOptions) ||
        !SegmentNamesPlain(output)) {
        return std::nullopt;
    }
    posix::Result<InputFrames> frames = ListFrames(ffmpeg, source, watch);
    if (!frames) {
        return std::nullopt;
    }
    std::vector<Segment> segments =
        PlanSegments(*frames, options, {settings.processors, settings.segmentSeconds});
    if (segments.empty()) {
        return std::nullopt;
    }
    return SegmentedJob{ffmpeg,
                        source,
                        options,
                        std::move(*frames),
                        std::move(segments),
                        output,
                        FfmpegArguments(ffmpeg, invocation, source, options, output),
                        AbsolutePath(invocation.destination),
                        settings.processors};
}

// FFmpeg into the temporary file, the result's check and the move onto the
// destination; the exit status.
int ConvertInto(TemporaryOutput& output, const Invocation& invocation, const std::string& source,
                const std::string& ffmpeg, const ToolSettings& settings, TerminationWatch& watch,
                std::ostream& messages) {
    const auto stopRequested = [&watch] { return watch.Requested(); };
    ResultFacts facts;
    // Loaded only where FFmpeg's log leaves a question open, or where the
    // container takes the input's subtitle tracks (a video job): a load costs
    // more processor time than converting a short sound file.
    std::optional<posix::Result<DemuxerLibrary>> demuxers;
    const auto probe = [&](const std::string& path) {
        if (!demuxers) {
            demuxers.emplace(DemuxerLibrary::Load());
        }
        MediaFacts facts;
        if (*demuxers) {
            facts = ProbeMedia(**demuxers, path, stopRequested);
        } else {
            facts.error = demuxers->Error();
        }
        return facts;
    };
    bool inputProbed = false;
    const auto probeInput = [&]() -> const MediaFacts& {
        if (!inputProbed) {
            facts.input = probe(source);
            inputProbed = true;
        }
        return facts.input;
    };
    const auto learnInputLength = [&]() { return probeInput().seconds; };
    const ModernOptions options = TranslateOptions(invocation.outputOptions, invocation.destination,
                                                   [&]() { return probeInput().subtitles; });
    facts.expected = ExpectedStreams(options, invocation.destination, invocation.inputOptions);
    const std::optional<SegmentedJob> cut = PlanCut(settings, invocation, source, ffmpeg, options,
                                                    facts.expected, output.Path(), watch);
    if (stopRequested()) {
        return AfterRequest(watch, messages);
    }

    const TemporaryRegistry registry(settings.temporaryRegistry);
    // Pieces an earlier run of this destination left are of no use in one piece.
    if (!cut) {
        DiscardManifestOf(registry, AbsolutePath(invocation.destination));
    }
    const posix::Result<FfmpegEnd> end =
        cut ? RunSegmented(*cut, registry, learnInputLength, watch)
            : RunFfmpeg(FfmpegArguments(ffmpeg, invocation, source, options, output.Path()),
                        learnInputLength, watch);
    if (!end) {
        return Stop(messages, end.Error(), kExitCannotStart);
    }
    if (end->request != 0) {
        return AfterRequest(watch, messages);
    }
    // FFmpeg's description of a file whose name breaks its lines is not read.
    const bool described = LogCanDescribe(source) && LogCanDescribe(output.Path());
    if (end->input && described) {
        facts.input = *end->input;
        AddDeclaredLength(source, facts.input);
    } else if (!inputProbed) {
        learnInputLength();
    }
    if (end->status.ShellCode() != 0) {
        ExplainFfmpegFailure(*end, facts, ffmpeg, invocation, options, messages);
        return end->status.ShellCode();
    }
    const std::optional<MediaFacts> logged = described ? end->output : std::nullopt;
    if (const posix::Status finished = FinishResult(output, *end, logged, probe, facts);
        !finished) {
        return Stop(messages, finished.Error(), kExitOutputFailed);
    }
    if (stopRequested()) {
        return AfterRequest(watch, messages);
    }
    posix::Status checked = CheckResult(facts);
    // The log tells only the input's whole length; a result that took some
    // of its kinds of stream is judged by theirs.
    if (!checked && end->input && described && TakesPartOfInput(facts)) {
        facts.input = probe(source);
        checked = CheckResult(facts);
    }
    if (!checked) {
        return Stop(messages, checked.Error(), kExitOutputFailed);
    }
    const auto replace = invocation.overwrite  ? TemporaryOutput::Replace::Yes
                         : invocation.keepBoth ? TemporaryOutput::Replace::KeepBoth
                                               : TemporaryOutput::Replace::No;
    if (const posix::Status committed = output.Commit(replace); !committed) {
        return Stop(messages, committed.Error(),
                    output.DestinationKept() ? kExitDestinationKept : kExitOutputFailed);
    }
    WriteText(STDOUT_FILENO, protocol::DestinationRecord(output.CommittedPath()));
    return 0;
}

}  // namespace

int RunConverter(const std::vector<std::string>& arguments, const ToolSettings& settings,
                 std::ostream& messages) {
    if (!arguments.empty() && arguments.front() == kEncodableQuery) {
        return AnswerEncodable({arguments.begin() + 1, arguments.end()}, settings, messages);
    }
    if (!arguments.empty() && arguments.front() == kDescribeQuery) {
        return AnswerDescribe({arguments.begin() + 1, arguments.end()}, messages);
    }
    TerminationWatch watch;
    const posix::Result<Invocation> invocation = ParseInvocation(arguments);
    if (!invocation) {
        return Stop(messages, invocation.Error(), kExitUsage);
    }
    if (const posix::Status words = NoStrayWord(*invocation); !words) {
        return Stop(messages, words.Error(), kExitUsage);
    }
    if (const posix::Status usable = DestinationUsable(*invocation); !usable) {
        return Stop(messages, usable.Error(), kExitRefused);
    }
    if (const posix::Status allowed = ReplacingAllowed(*invocation); !allowed) {
        return Stop(messages, allowed.Error(), kExitDestinationKept);
    }
    const posix::Result<std::string> source = LocalInput(invocation->source);
    if (!source) {
        return Stop(messages, source.Error(), kExitRefused);
    }
    const posix::Result<std::string> ffmpeg = LocateFfmpeg(settings);
    if (!ffmpeg) {
        return Stop(messages, ffmpeg.Error(), MissingFfmpegStatus(settings));
    }
    const posix::Descriptor input = LockInput(*source);
    SweepOldManifests(TemporaryRegistry(settings.temporaryRegistry));
    posix::Result<TemporaryOutput> output = TemporaryOutput::Create(
        invocation->destination, *source, TemporaryRegistry(settings.temporaryRegistry));
    if (!output) {
        return Stop(messages, output.Error(), kExitOutputFailed);
    }
    const std::string temporary = output->Path();
    WriteText(STDOUT_FILENO, protocol::TemporaryRecord(temporary));
    const int status =
        ConvertInto(*output, *invocation, *source, *ffmpeg, settings, watch, messages);
    if (const posix::Status discarded = output->Discard(); !discarded) {
        Report(messages, discarded.Error());
        WriteText(STDOUT_FILENO, protocol::LeftoverRecord(temporary));
    }
    return status;
}

}  // namespace converter
