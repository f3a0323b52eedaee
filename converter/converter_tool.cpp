#include "converter/converter_tool.h"

#include <sys/stat.h>

#include "converter/child_process.h"
#include "converter/ffmpeg_lookup.h"
#include "converter/invocation.h"
#include "converter/legacy_options.h"
#include "converter/output_file.h"

namespace converter {
namespace {

constexpr std::string_view kToolName = "avformat.dll";

void Report(std::ostream& messages, const std::string& text) {
    messages << kToolName << ": " << text << std::endl;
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
    HoldTerminationSignals();
    const std::optional<Invocation> invocation = ParseInvocation(arguments);
    if (!invocation) {
        Report(messages, "usage: avformat.dll -i SOURCE [OPTIONS] DESTINATION");
        return kExitUsage;
    }
    // FFmpeg itself only notices the same spelling, and would then truncate
    // the source through the other one.
    if (IsSameFile(invocation->source, invocation->destination)) {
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
    std::string error;
    std::optional<TemporaryOutput> output = TemporaryOutput::Create(invocation->destination, error);
    if (!output) {
        Report(messages, error);
        return kExitOutputFailed;
    }
    const std::string sourceUrl =
        Exists(invocation->source) ? FfmpegFileName(invocation->source) : invocation->source;
    const std::optional<ChildResult> result = RunForwardingSignals(
        FfmpegArguments(*ffmpeg, *invocation, sourceUrl, options, output->Path()), error);
    if (!result) {
        Report(messages, error);
        return kExitCannotStart;
    }
    if (result->forwardedSignal != 0) {
        return kExitAfterSignal + result->forwardedSignal;
    }
    if (result->status != 0) {
        ReportMissingEncoders(*ffmpeg, options, messages);
        return result->status;
    }
    if (!output->Commit(error)) {
        Report(messages, error);
        return kExitOutputFailed;
    }
    return 0;
}

}  // namespace converter
