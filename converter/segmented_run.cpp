#include "converter/segmented_run.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "converter/output_file.h"
#include "platform/posix/child_process.h"
#include "platform/posix/descriptor.h"
#include "protocol/tool_records.h"

namespace converter {
namespace {

// A request is seen this soon while the input is listed.
constexpr std::chrono::milliseconds kListingTick{100};
// Some 60 bytes a packet: far more than any film has.
constexpr std::size_t kMaxListing = 256 * 1024 * 1024;

// The stand-in names of the pieces: only the output's extension of the
// user's name goes into them.
std::string PieceName(const std::string& output, std::string_view stem) {
    return std::string(stem) + std::filesystem::path(output).extension().string();
}

std::string FolderOf(const std::string& output) {
    return std::filesystem::path(output).parent_path().string();
}

posix::Status WriteWhole(const std::string& path, const std::string& text) {
    const posix::Descriptor file(open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
    std::string_view left = text;
    while (file.IsOpen() && !left.empty()) {
        const ssize_t count = write(file.Get(), left.data(), left.size());
        if (count <= 0) {
            break;
        }
        left.remove_prefix(std::size_t(count));
    }
    if (!file.IsOpen() || !left.empty()) {
        return posix::Failure{"cannot write the list of segments " + path};
    }
    return posix::Done{};
}

// The hidden files of one segmented run, removed with it.
struct Pieces {
    std::vector<TemporaryOutput> segments;
    std::optional<TemporaryOutput> sound;
    std::optional<TemporaryOutput> list;
};

posix::Result<TemporaryOutput> Piece(const SegmentedJob& job, std::string_view stem,
                                     const TemporaryRegistry& registry) {
    return TemporaryOutput::Create(FolderOf(job.output) + "/" + PieceName(job.output, stem),
                                   job.source, registry);
}

posix::Result<Pieces> MakePieces(const SegmentedJob& job, const TemporaryRegistry& registry) {
    Pieces pieces;
    for (std::size_t k = 0; k < job.segments.size(); ++k) {
        posix::Result<TemporaryOutput> segment = Piece(job, "segment", registry);
        if (!segment) {
            return posix::Failure{segment.Error()};
        }
        pieces.segments.push_back(std::move(*segment));
    }
    if (job.frames.hasAudio) {
        posix::Result<TemporaryOutput> sound = Piece(job, "sound", registry);
        if (!sound) {
            return posix::Failure{sound.Error()};
        }
        pieces.sound.emplace(std::move(*sound));
    }
    posix::Result<TemporaryOutput> list = Piece(job, "segments", registry);
    if (!list) {
        return posix::Failure{list.Error()};
    }
    pieces.list.emplace(std::move(*list));
    return pieces;
}

std::string NameOf(const TemporaryOutput& piece) {
    return std::filesystem::path(piece.Path()).filename().string();
}

}  // namespace

bool SegmentNamesPlain(const std::string& output) {
    return PlainListName(PieceName(output, "segment"));
}

posix::Result<InputFrames> ListFrames(const std::string& ffmpeg, const std::string& source,
                                      TerminationWatch& watch) {
    posix::ChildOptions options;
    options.output = posix::ChildOutput::OutputPipe;
    options.group = posix::ChildGroup::Inherited;
    options.endsWithUs = true;
    posix::ChildProcess child;
    if (const posix::Status started = child.Start(FrameListingArguments(ffmpeg, source), options);
        !started) {
        return posix::Failure{"cannot start " + ffmpeg + ": " + started.Error()};
    }
    std::string listing;
    const auto append = [&listing](const char* data, std::size_t size) {
        listing.append(data, size);
    };
    while (child.ReadWaiting(append, kListingTick) == posix::ChildProcess::Pipe::Open) {
        if (watch.Requested() || listing.size() > kMaxListing) {
            child.Signal(SIGKILL);
            child.Reap();
            return posix::Failure{"the input's frames were not listed"};
        }
    }
    if (child.Reap().ShellCode() != 0) {
        return posix::Failure{"the input's frames were not listed"};
    }
    return ParseFrameListing(listing);
}

posix::Result<FfmpegEnd> RunSegmented(const SegmentedJob& job, const TemporaryRegistry& registry,
                                      const std::function<std::optional<double>()>& inputSeconds,
                                      TerminationWatch& watch) {
    posix::Result<Pieces> pieces = MakePieces(job, registry);
    if (!pieces) {
        return posix::Failure{pieces.Error()};
    }
    std::vector<std::string> names;
    std::vector<FfmpegCall> encodes;
    for (std::size_t k = 0; k < job.segments.size(); ++k) {
        const TemporaryOutput& segment = pieces->segments[k];
        names.push_back(NameOf(segment));
        encodes.push_back({SegmentArguments(job.ffmpeg, job.source, job.options, job.frames,
                                            job.segments[k], segment.Path())});
    }
    const std::string sound = pieces->sound ? pieces->sound->Path() : std::string();
    if (!sound.empty()) {
        encodes.push_back({SoundArguments(job.ffmpeg, job.source, job.options, sound), false});
    }
    const std::string list = pieces->list->Path();
    if (posix::Status written = WriteWhole(list, ConcatList(names, job.frames, job.segments));
        !written) {
        return posix::Failure{written.Error()};
    }

    ProgressRelay progress(inputSeconds);
    posix::Result<FfmpegEnd> end = RunFfmpegs(encodes, progress, watch);
    if (!end || end->request != 0 || end->status.ShellCode() != 0 || !end->writeError.empty()) {
        return end;
    }
    end = RunFfmpegs(
        {{JoinArguments(job.ffmpeg, list, sound, job.source, job.frames, job.options, job.output),
          false}},
        progress, watch);
    if (!end || end->request != 0 || end->status.ShellCode() != 0 || !end->writeError.empty()) {
        return end;
    }
    const posix::Result<InputFrames> joined = ListFrames(job.ffmpeg, job.output, watch);
    if (!joined && watch.Requested()) {
        end->request = watch.Request();
        return end;
    }
    if (!joined || joined->starts.size() != job.frames.starts.size()) {
        WriteText(STDERR_FILENO, std::string(protocol::kToolName) +
                                     ": the joined segments have not the input's frames; "
                                     "converting in one piece\n");
        return RunFfmpeg(job.onePiece, inputSeconds, watch);
    }
    progress.Finish();
    return end;
}

}  // namespace converter
