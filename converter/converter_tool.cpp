#include "converter/converter_tool.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "converter/ffmpeg_lookup.h"
#include "converter/ffmpeg_run.h"
#include "converter/invocation.h"
#include "converter/legacy_options.h"
#include "converter/media_probe.h"
#include "converter/output_file.h"
#include "converter/result_check.h"
#include "converter/termination.h"
#include "platform/posix/child_process.h"
#include "platform/posix/file_identity.h"

namespace converter {
namespace {

constexpr std::string_view kToolName = "avformat.dll";
// FFmpeg's encoder listing is some 50 kB; a stand-in that never stops talking
// must not make the tool grow.
constexpr std::size_t kMaxEncoderListing = 1 << 20;

void Report(std::ostream& messages, const std::string& text) {
    messages << kToolName << ": " << text << std::endl;
}

// What argv wrote to standard output, or nothing when it could not be run,
// did not exit with status 0 or said more than any encoder listing holds.
std::optional<std::string> CaptureListing(const std::vector<std::string>& argv) {
    posix::ChildOptions options;
    options.output = posix::ChildOutput::OutputPipe;
    options.group = posix::ChildGroup::Inherited;
    options.endsWithUs = true;
    posix::ChildProcess child;
    if (!child.Start(argv, options)) {
        return std::nullopt;
    }
    std::string output;
    const auto append = [&output](const char* data, std::size_t size) {
        output.append(data, size);
    };
    while (output.size() <= kMaxEncoderListing &&
           child.ReadWaiting(append) == posix::ChildProcess::Pipe::Open) {
    }
    if (output.size() > kMaxEncoderListing) {
        child.Signal(SIGKILL);
        child.Reap();
        return std::nullopt;
    }
    const posix::ChildStatus status = child.Reap();
    if (!status.exited || status.code != 0) {
        return std::nullopt;
    }
    return output;
}

bool Exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// After FFmpeg failed: the one clear line for each encoder it lacks.
void ReportMissingEncoders(const std::string& ffmpeg, const ModernOptions& options,
                           std::ostream& messages) {
    if (options.encoders.empty()) {
        return;
    }
    const std::optional<std::string> listing =
        CaptureListing({ffmpeg, "-hide_banner", "-nostdin", "-encoders"});
    if (!listing) {
        return;
    }
    for (const std::string& encoder :
         MissingEncoders(options.encoders, ParseEncoderList(*listing))) {
        Report(messages, MissingEncoderMessage(encoder));
    }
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
    if (!invocation.overwrite && Exists(invocation.destination)) {
        Report(messages, "the destination " + invocation.destination +
                             " exists and replacing it was not asked for");
        return kExitRefused;
    }
    return std::nullopt;
}

// Whatever phase a request comes in, the tool ends with its status; the
// temporary file goes with the objects that hold it.
int AfterRequest(const TerminationWatch& watch) {
    return kExitAfterSignal + watch.Request();
}

}  // namespace

int RunConverter(const std::vector<std::string>& arguments, const ToolSettings& settings,
                 std::ostream& messages) {
    TerminationWatch watch;
    const auto stopRequested = [&watch] { return watch.Requested(); };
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
    const std::optional<std::string> ffmpeg =
        FindFfmpeg(settings.fixedFfmpegPath, settings.searchPath);
    if (!ffmpeg) {
        if (const auto unrunnable = UnrunnableFfmpegMessage(settings.fixedFfmpegPath)) {
            Report(messages, *unrunnable);
            return kExitCannotStart;
        }
        Report(messages, MissingFfmpegMessage());
        return kExitFfmpegMissing;
    }

    const ModernOptions options =
        TranslateOptions(invocation->outputOptions, invocation->destination);
    posix::Result<TemporaryOutput> output = TemporaryOutput::Create(invocation->destination);
    if (!output) {
        Report(messages, output.Error());
        return kExitOutputFailed;
    }
    WriteText(STDOUT_FILENO, TemporaryAnnouncement(output->Path()));
    ResultFacts facts;
    facts.expected = ExpectedStreams(options, invocation->destination, invocation->inputOptions);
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
        facts.input = probe(*source);
        return facts.input.seconds;
    };
    if (stopRequested()) {
        return AfterRequest(watch);
    }

    const posix::Result<FfmpegEnd> end =
        RunFfmpeg(FfmpegArguments(*ffmpeg, *invocation, *source, options, output->Path()),
                  learnInputLength, watch);
    if (!end) {
        Report(messages, end.Error());
        return kExitCannotStart;
    }
    if (end->request != 0) {
        return AfterRequest(watch);
    }
    if (const int status = end->status.ShellCode(); status != 0) {
        ReportMissingEncoders(*ffmpeg, options, messages);
        return status;
    }

    // The one check before the result replaces anything.
    if (const posix::Status unmoved = output->FolderUnmoved(); !unmoved) {
        Report(messages, unmoved.Error());
        return kExitOutputFailed;
    }
    facts.writeError = end->writeError;
    if (facts.writeError.empty()) {
        if (const posix::Status flushed = output->Flush(); !flushed) {
            Report(messages, flushed.Error());
            return kExitOutputFailed;
        }
    }
    struct stat written {};
    facts.resultBytes = stat(output->Path().c_str(), &written) == 0 ? written.st_size : 0;
    facts.result = probe(output->Path());
    if (stopRequested()) {
        return AfterRequest(watch);
    }
    if (const std::optional<std::string> failure = CheckResult(facts)) {
        Report(messages, *failure);
        return kExitOutputFailed;
    }
    if (const posix::Status committed = output->Commit(); !committed) {
        Report(messages, committed.Error());
        return kExitOutputFailed;
    }
    return 0;
}

}  // namespace converter
