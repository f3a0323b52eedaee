#include "converter/converter_tool.h"

#include <sys/stat.h>

#include "converter/ffmpeg_lookup.h"
#include "converter/invocation.h"
#include "converter/legacy_options.h"
#include "converter/output_file.h"
#include "platform/posix/child_process.h"
#include "platform/posix/file_identity.h"
#include "platform/posix/signal_forwarding.h"

namespace converter {
namespace {

constexpr std::string_view kToolName = "avformat.dll";

void Report(std::ostream& messages, const std::string& text) {
    messages << kToolName << ": " << text << std::endl;
}

// FFmpeg stays in the tool's process group, so a terminal's Ctrl-C reaches it
// directly, and it is killed should the tool be killed outright, which would
// otherwise leave it running with the program's pipe open.
posix::ChildOptions FfmpegOptions(posix::ChildOutput output) {
    posix::ChildOptions options;
    options.output = output;
    options.group = posix::ChildGroup::Inherited;
    options.endsWithUs = true;
    return options;
}

// What argv wrote to standard output, or nothing when it could not be run or
// did not exit with status 0.
std::optional<std::string> CaptureOutput(const std::vector<std::string>& argv) {
    posix::ChildProcess child;
    if (!child.Start(argv, FfmpegOptions(posix::ChildOutput::OutputPipe))) {
        return std::nullopt;
    }
    std::string output = child.ReadToEnd();
    const posix::ChildStatus status = child.Reap();
    if (!status.exited || status.code != 0) {
        return std::nullopt;
    }
    return output;
}

// FFmpeg in the foreground with the tool's own standard output and error.
posix::Result<posix::ForwardedEnd> RunFfmpeg(const std::vector<std::string>& argv) {
    posix::ChildProcess child;
    const posix::Status started = child.Start(argv, FfmpegOptions(posix::ChildOutput::Inherited));
    if (!started) {
        return posix::Failure{"cannot start " + argv.front() + ": " + started.Error()};
    }
    return posix::WaitForwardingSignals(child);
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
        CaptureOutput({ffmpeg, "-hide_banner", "-nostdin", "-encoders"});
    if (!listing) {
        return;
    }
    for (const std::string& encoder :
         MissingEncoders(options.encoders, ParseEncoderList(*listing))) {
        Report(messages, MissingEncoderMessage(encoder));
    }
}

}  // namespace

int RunConverter(const std::vector<std::string>& arguments, const ToolSettings& settings,
                 std::ostream& messages) {
    posix::HoldTerminationSignals();
    const std::optional<Invocation> invocation = ParseInvocation(arguments);
    if (!invocation) {
        Report(messages, "usage: avformat.dll -i SOURCE [OPTIONS] DESTINATION");
        return kExitUsage;
    }
    // FFmpeg itself only notices the same spelling, and would then truncate
    // the source through the other one.
    if (posix::IsSameFile(invocation->source, invocation->destination)) {
        Report(messages, "the destination " + invocation->destination +
                             " is the source file itself; nothing was converted");
        return kExitRefused;
    }
    if (!invocation->overwrite && Exists(invocation->destination)) {
        Report(messages, "the destination " + invocation->destination +
                             " exists and replacing it was not asked for");
        return kExitRefused;
    }
    const std::optional<std::string> ffmpeg =
        FindFfmpeg(settings.fixedFfmpegPath, settings.searchPath);
    if (!ffmpeg) {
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
    const std::string sourceUrl =
        Exists(invocation->source) ? FfmpegFileName(invocation->source) : invocation->source;
    const posix::Result<posix::ForwardedEnd> end =
        RunFfmpeg(FfmpegArguments(*ffmpeg, *invocation, sourceUrl, options, output->Path()));
    if (!end) {
        Report(messages, end.Error());
        return kExitCannotStart;
    }
    if (end->forwardedSignal != 0) {
        return kExitAfterSignal + end->forwardedSignal;
    }
    if (const int status = end->status.ShellCode(); status != 0) {
        ReportMissingEncoders(*ffmpeg, options, messages);
        return status;
    }
    if (const posix::Status committed = output->Commit(); !committed) {
        Report(messages, committed.Error());
        return kExitOutputFailed;
    }
    return 0;
}

}  // namespace converter
