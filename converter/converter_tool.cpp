#include "converter/converter_tool.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <variant>

#include "converter/describe.h"
#include "converter/encodable.h"
#include "converter/ffmpeg_listing.h"
#include "converter/ffmpeg_lookup.h"
#include "converter/ffmpeg_run.h"
#include "converter/invocation.h"
#include "converter/legacy_options.h"
#include "converter/media_probe.h"
#include "converter/output_file.h"
#include "converter/result_check.h"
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

// The FFmpeg to run, or the exit status after saying why there is none.
std::variant<std::string, int> FfmpegOrExit(const ToolSettings& settings, std::ostream& messages) {
    if (std::optional<std::string> ffmpeg =
            FindFfmpeg(settings.fixedFfmpegPath, settings.searchPath)) {
        return *ffmpeg;
    }
    if (const auto unrunnable = UnrunnableFfmpegMessage(settings.fixedFfmpegPath)) {
        Report(messages, *unrunnable);
        return kExitCannotStart;
    }
    Report(messages, MissingFfmpegMessage());
    return kExitFfmpegMissing;
}

// "--encodable NAME...": one answer line for each name, in their order.
int AnswerEncodable(const std::vector<std::string>& names, const ToolSettings& settings,
                    std::ostream& messages) {
    const std::variant<std::string, int> ffmpeg = FfmpegOrExit(settings, messages);
    if (const int* status = std::get_if<int>(&ffmpeg)) {
        return *status;
    }
    const std::optional<FfmpegCodecs> codecs = ListCodecs(std::get<std::string>(ffmpeg));
    if (!codecs) {
        Report(messages, "FFmpeg did not list its encoders and codecs");
        return kExitCannotStart;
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
        Report(messages, "usage: avformat.dll --describe FILE");
        return kExitUsage;
    }
    const posix::Result<protocol::MediaDescription> description = DescribeMedia(files.front());
    if (!description) {
        Report(messages, description.Error());
        return kExitRefused;
    }
    WriteText(STDOUT_FILENO, protocol::DescribeRecord(*description));
    return 0;
}

// Refusals before anything is made; empty when the job may go on.
std::optional<int> Refusal(const Invocation& invocation, std::ostream& messages) {
    if (const std::optional<std::string> problem = StrayWordProblem(invocation)) {
        Report(messages, *problem);
        return kExitUsage;
    }
    // FFmpeg itself only notices the same spelling, and would then truncate
    // the source through the other one.
    if (posix::IsSameFile(invocation.source, invocation.destination)) {
        Report(messages, "the destination " + invocation.destination +
                             " is the source file itself; nothing was converted");
        return kExitRefused;
    }
    // Found out otherwise only once the result is to be moved into place.
    if (IsDirectory(invocation.destination)) {
        Report(messages, "the destination " + invocation.destination +
                             " is a directory; nothing was converted");
        return kExitRefused;
    }
    if (!invocation.overwrite && !invocation.keepBoth && Exists(invocation.destination)) {
        Report(messages, "the destination " + invocation.destination +
                             " exists and replacing it was not asked for");
        return kExitDestinationKept;
    }
    return std::nullopt;
}

// Whatever phase a request comes in, the tool ends with its status and says
// why, for whoever did not ask for it; the temporary file is removed on the
// way out.
int AfterRequest(const TerminationWatch& watch, std::ostream& messages) {
    Report(messages, "the converter was stopped by " + posix::SignalDescription(watch.Request()));
    return kExitAfterSignal + watch.Request();
}

// FFmpeg into the temporary file, the result's check and the move onto the
// destination; the exit status.
int ConvertInto(TemporaryOutput& output, const Invocation& invocation, const std::string& source,
                const std::string& ffmpeg, TerminationWatch& watch, std::ostream& messages) {
    const auto stopRequested = [&watch] { return watch.Requested(); };
    const ModernOptions options =
        TranslateOptions(invocation.outputOptions, invocation.destination);
    ResultFacts facts;
    facts.expected = ExpectedStreams(options, invocation.destination, invocation.inputOptions);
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
    const auto learnInputLength = [&]() {
        facts.input = probe(source);
        return facts.input.seconds;
    };
    if (stopRequested()) {
        return AfterRequest(watch, messages);
    }

    const posix::Result<FfmpegEnd> end =
        RunFfmpeg(FfmpegArguments(ffmpeg, invocation, source, options, output.Path()),
                  learnInputLength, watch);
    if (!end) {
        Report(messages, end.Error());
        return kExitCannotStart;
    }
    if (end->request != 0) {
        return AfterRequest(watch, messages);
    }
    if (!end->status.exited) {
        Report(messages, "FFmpeg was stopped by " + posix::SignalDescription(end->status.code));
        return end->status.ShellCode();
    }
    if (const int status = end->status.ShellCode(); status != 0) {
        // FFmpeg only says that its output holds no stream.
        if (const auto missing = MissingInputStreams(facts.expected, facts.input)) {
            Report(messages, *missing);
        } else {
            ReportMissingEncoders(ffmpeg, invocation, options, messages);
        }
        return status;
    }

    // The one check before the result replaces anything.
    if (const posix::Status unmoved = output.FolderUnmoved(); !unmoved) {
        Report(messages, unmoved.Error());
        return kExitOutputFailed;
    }
    facts.writeError = end->writeError;
    if (facts.writeError.empty()) {
        if (const posix::Status flushed = output.Flush(); !flushed) {
            Report(messages, flushed.Error());
            return kExitOutputFailed;
        }
    }
    struct stat written {};
    facts.resultBytes = stat(output.Path().c_str(), &written) == 0 ? written.st_size : 0;
    facts.result = probe(output.Path());
    if (stopRequested()) {
        return AfterRequest(watch, messages);
    }
    if (const std::optional<std::string> failure = CheckResult(facts)) {
        Report(messages, *failure);
        return kExitOutputFailed;
    }
    const auto replace = invocation.overwrite  ? TemporaryOutput::Replace::Yes
                         : invocation.keepBoth ? TemporaryOutput::Replace::KeepBoth
                                               : TemporaryOutput::Replace::No;
    if (const posix::Status committed = output.Commit(replace); !committed) {
        Report(messages, committed.Error());
        return output.DestinationKept() ? kExitDestinationKept : kExitOutputFailed;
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
    const std::optional<Invocation> invocation = ParseInvocation(arguments);
    if (!invocation) {
        Report(messages, "usage: avformat.dll -i SOURCE [OPTIONS] DESTINATION");
        return kExitUsage;
    }
    if (const std::optional<int> refused = Refusal(*invocation, messages)) {
        return *refused;
    }
    const posix::Result<std::string> source = LocalInput(invocation->source);
    if (!source) {
        Report(messages, source.Error());
        return kExitRefused;
    }
    const std::variant<std::string, int> found = FfmpegOrExit(settings, messages);
    if (const int* status = std::get_if<int>(&found)) {
        return *status;
    }
    // Another run's sweep never takes the input for a leftover of its own.
    const posix::Descriptor input(open(source->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (input.IsOpen()) {
        flock(input.Get(), LOCK_SH | LOCK_NB);
    }
    posix::Result<TemporaryOutput> output = TemporaryOutput::Create(
        invocation->destination, *source, TemporaryRegistry(settings.temporaryRegistry));
    if (!output) {
        Report(messages, output.Error());
        return kExitOutputFailed;
    }
    const std::string temporary = output->Path();
    WriteText(STDOUT_FILENO, protocol::TemporaryRecord(temporary));
    const int status =
        ConvertInto(*output, *invocation, *source, std::get<std::string>(found), watch, messages);
    if (const posix::Status discarded = output->Discard(); !discarded) {
        Report(messages, discarded.Error());
        WriteText(STDOUT_FILENO, protocol::LeftoverRecord(temporary));
    }
    return status;
}

}  // namespace converter