#include "converter/ffmpeg_listing.h"

#include <signal.h>

#include <vector>

#include "converter/ffmpeg_lookup.h"
#include "platform/posix/child_process.h"

namespace converter {
namespace {

using Clock = std::chrono::steady_clock;

// FFmpeg's encoder listing is some 50 kB; a stand-in that never stops talking
// must not make the tool grow.
constexpr std::size_t kMaxListing = 1 << 20;

std::chrono::milliseconds Left(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

// What argv wrote to standard output, or nothing when it could not be run,
// did not exit with status 0, said too much or did not end by `deadline`.
std::optional<std::string> CaptureListing(const std::vector<std::string>& argv,
                                          Clock::time_point deadline) {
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
    bool closed = false;
    while (!closed && output.size() <= kMaxListing && Clock::now() < deadline) {
        closed = child.ReadWaiting(append, Left(deadline)) == posix::ChildProcess::Pipe::Closed;
    }
    // A child may close its output and still not end.
    if (!closed || output.size() > kMaxListing || !child.WaitForExit(Left(deadline))) {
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

}  // namespace

std::optional<FfmpegCodecs> ListCodecs(const std::string& ffmpeg, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    const std::optional<std::string> encoders =
        CaptureListing({ffmpeg, "-hide_banner", "-nostdin", "-encoders"}, deadline);
    if (!encoders) {
        return std::nullopt;
    }
    const std::optional<std::string> codecs =
        CaptureListing({ffmpeg, "-hide_banner", "-nostdin", "-codecs"}, deadline);
    if (!codecs) {
        return std::nullopt;
    }
    FfmpegCodecs listed;
    listed.encoders = ParseEncoderList(*encoders);
    ParseCodecList(*codecs, listed);
    return listed;
}

}  // namespace converter
