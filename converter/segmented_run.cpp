/*
 * Converts a video by encoding its planned pieces and its sound with separate FFmpeg calls,
 * joining them and counting the frames of the result. MakePieces first claims the destination's
 * manifest, takes over what an earlier run finished and creates files for the rest. RunSegmented
 * then encodes only the entries not marked done, and MarkDone records each one as it finishes. All
 * steps share one Pieces object, whose destruction removes the files and the manifest unless
 * KeepForNextRun has released them. A join with the wrong number of frames is replaced by a
 * one-piece conversion.
 */
#include "converter/segmented_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "converter/durable_file.h"
#include "converter/output_file.h"
#include "converter/segment_resume.h"
#include "platform/posix/child_process.h"
#include "platform/posix/descriptor.h"
#include "protocol/temporary_name.h"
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
    // The extension starts at the last dot: "/films/a.b.mkv" with the stem "segment" gives
    // "segment.mkv". An output without an extension gives the bare stem.
    return std::string(stem) + std::filesystem::path(output).extension().string();
}

std::string FolderOf(const std::string& output) {
    return std::filesystem::path(output).parent_path().string();
}

posix::Status WriteWhole(const std::string& path, const std::string& text) {
    // Without O_CREAT the file has to exist already; the list's TemporaryOutput has made it by
    // then.
    const posix::Descriptor file(open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
    std::string_view left = text;
    while (file.IsOpen() && !left.empty()) {
        // write may take only a part: when 4096 of 5000 bytes go out, 904 are left for the next
        // turn.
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

std::string NameOf(const TemporaryOutput& piece) {
    return std::filesystem::path(piece.Path()).filename().string();
}

// The hidden files of one segmented run, removed with it, and its manifest.
struct Pieces {
    // segments[k], manifest.segments[k] and manifest.plan[k] are the same piece, so the three must
    // keep one order. Members are destroyed last to first: the record drops the manifest before
    // the files it lists go.
    std::vector<TemporaryOutput> segments;
    std::optional<TemporaryOutput> sound;
    std::optional<TemporaryOutput> list;
    std::optional<ResumeRecord> record;
    SegmentManifest manifest;
};

posix::Result<TemporaryOutput> Piece(const SegmentedJob& job, std::string_view stem,
                                     const TemporaryRegistry& registry) {
    return TemporaryOutput::Create(FolderOf(job.output) + "/" + PieceName(job.output, stem),
                                   job.source, registry);
}

// What makes a later run the same job.
SegmentManifest Identity(const SegmentedJob& job) {
    SegmentManifest identity;
    struct stat input {};
    if (stat(job.source.c_str(), &input) == 0) {
        identity.input = StampOf(input);
    }
    identity.destination = job.destination;
    // FFmpeg's path leads the options, so a run with another FFmpeg differs from this one even
    // when its arguments are equal. The plan is not set here; MakePieces adds it.
    identity.options.push_back(job.ffmpeg);
    identity.options.insert(identity.options.end(), job.options.arguments.begin(),
                            job.options.arguments.end());
    return identity;
}

// The previous run's plan fits this one's frames, and what is left of it
// needs no more FFmpegs at once than this run may start.
bool Resumable(const SegmentManifest& previous, const SegmentManifest& identity,
               const SegmentedJob& job) {
    // The old plan is taken over whole, so it is not compared with the new one; it only has to end
    // at this input's frame count.
    if (!previous.SameJob(identity) || previous.plan.back().end != job.frames.starts.size() ||
        previous.sound.has_value() != job.frames.hasAudio) {
        return false;
    }
    // RunSegmented starts all missing pieces together, so their number is bounded here. With 8
    // segments of which 3 are done, 5 are missing: a run with 4 processors refuses them and cuts
    // afresh. The sound is not counted.
    const auto missing = std::count_if(previous.segments.begin(), previous.segments.end(),
                                       [](const KeptPiece& piece) { return !piece.done; });
    return missing <= job.processors;
}

// A piece the previous run finished, when its file is still the one recorded;
// otherwise a new one, the old file removed.
posix::Result<TemporaryOutput> TakeOrMake(const SegmentedJob& job, std::string_view stem,
                                          KeptPiece& piece, const TemporaryRegistry& registry) {
    const std::string folder = FolderOf(job.output);
    // The name was read from a manifest on the disk, so it has to be a temporary name for this
    // very stem and extension before the file is opened under it.
    if (piece.done && protocol::IsTemporaryNameFor(piece.name, PieceName(job.output, stem))) {
        posix::Result<TemporaryOutput> kept = TemporaryOutput::Reopen(folder, piece.name, registry);
        if (kept) {
            const std::optional<struct stat> status = kept->Status();
            // A file changed since it was recorded fails this comparison; it is then given up at
            // the end of the block and a new piece made below.
            if (status && StampOf(*status) == *piece.done) {
                return kept;
            }
        } else if (const posix::Descriptor folderFd(
                       open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                   folderFd.IsOpen()) {
            RemovePiece(folderFd.Get(), piece, registry);
        }
    }
    posix::Result<TemporaryOutput> made = Piece(job, stem, registry);
    if (made) {
        // The entry now names the new file and is not done, which is what makes RunSegmented
        // encode it.
        piece = {NameOf(*made), std::nullopt};
    }
    return made;
}

posix::Result<Pieces> MakePieces(const SegmentedJob& job, const TemporaryRegistry& registry) {
    Pieces pieces;
    pieces.manifest = Identity(job);
    pieces.manifest.plan = job.segments;
    struct stat folder {};
    if (stat(FolderOf(job.output).c_str(), &folder) == 0) {
        // When another run holds the claim, the record stays empty and this run goes on without
        // reading or writing a manifest.
        if (std::optional<ResumeRecord> record = ResumeRecord::Claim(registry.ManifestPath(
                folder, std::filesystem::path(job.destination).filename().string()))) {
            pieces.record.emplace(std::move(*record));
        }
    }
    if (std::optional<SegmentManifest> previous =
            pieces.record ? pieces.record->Previous() : std::nullopt) {
        if (Resumable(*previous, pieces.manifest, job)) {
            // The old cuts replace those of job.segments, because the finished pieces fit no
            // others. The two can differ, for instance when the earlier run had more processors.
            pieces.manifest.plan = previous->plan;
            pieces.manifest.segments = previous->segments;
            pieces.manifest.sound = previous->sound;
        } else {
            RemovePieces(*previous, FolderOf(job.output), registry);
        }
    }
    // A fresh plan gets blank entries here, none of them done.
    pieces.manifest.segments.resize(pieces.manifest.plan.size());
    if (!job.frames.hasAudio) {
        pieces.manifest.sound.reset();
    } else if (!pieces.manifest.sound) {
        pieces.manifest.sound.emplace();
    }
    for (KeptPiece& segment : pieces.manifest.segments) {
        posix::Result<TemporaryOutput> made = TakeOrMake(job, "segment", segment, registry);
        // Returning destroys `pieces`, and with it the manifest and the files gathered so far,
        // those of an earlier run included.
        if (!made) {
            return posix::Failure{made.Error()};
        }
        pieces.segments.push_back(std::move(*made));
    }
    if (pieces.manifest.sound) {
        posix::Result<TemporaryOutput> made =
            TakeOrMake(job, "sound", *pieces.manifest.sound, registry);
        if (!made) {
            return posix::Failure{made.Error()};
        }
        pieces.sound.emplace(std::move(*made));
    }
    posix::Result<TemporaryOutput> list = Piece(job, "segments", registry);
    if (!list) {
        return posix::Failure{list.Error()};
    }
    pieces.list.emplace(std::move(*list));
    // Without its manifest the run still converts; it only cannot be resumed.
    if (pieces.record && !pieces.record->Write(pieces.manifest)) {
        pieces.record.reset();
    }
    return pieces;
}

// Once a piece is whole on the disk, the manifest vouches for it.
void MarkDone(Pieces& pieces, KeptPiece& entry, const TemporaryOutput& piece) {
    // The piece and its folder are flushed before the manifest is written. The other way round, a
    // power cut could leave a manifest that calls a piece done whose data never reached the disk.
    if (!pieces.record || !piece.Flush() || !FlushFolderOf(piece.Path())) {
        return;
    }
    if (const std::optional<struct stat> status = piece.Status()) {
        entry.done = StampOf(*status);
        // A manifest not replaced still holds what it held: fewer pieces done.
        (void)pieces.record->Write(pieces.manifest);
    }
}

// After a request: when no one is left who asked for it, the finished pieces
// and the manifest stay for the job's next run; otherwise all goes.
void KeepForNextRun(Pieces& pieces, TerminationWatch& watch) {
    // With the owner still there, the request is a plain cancel, and everything goes when `pieces`
    // is destroyed.
    if (!pieces.record || !watch.OwnerGone()) {
        return;
    }
    for (std::size_t k = 0; k < pieces.segments.size(); ++k) {
        if (pieces.manifest.segments[k].done) {
            pieces.segments[k].Keep();
        }
    }
    if (pieces.sound && pieces.manifest.sound->done) {
        pieces.sound->Keep();
    }
    // Pieces not kept above are still removed; their entries are not done, so the next run makes
    // them anew.
    pieces.record->Keep();
}

double SegmentSeconds(const InputFrames& frames, const Segment& segment) {
    // A segment lasts until the next one's first frame. With starts 0, 0.5, 1, 1.5 and the end at
    // 2, frames [0, 2) last 1 - 0 = 1 second, and [2, 4), having no next frame, 2 - 1 = 1.
    const double end = segment.end < frames.starts.size() ? frames.starts[segment.end] : frames.end;
    return end - frames.starts[segment.first];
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
    // The wait ends at each tick even without output, so a request is noticed while FFmpeg is
    // silent. The size is checked between reads; the child is killed and reaped before the failure
    // is returned.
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
    posix::Result<Pieces> made = MakePieces(job, registry);
    if (!made) {
        return posix::Failure{made.Error()};
    }
    // Optional so that the pieces can be dropped before the one-piece fallback. After that reset
    // `pieces` and `plan` refer to nothing and must not be used.
    std::optional<Pieces> held(std::move(*made));
    Pieces& pieces = *held;
    // Taken from the manifest, not from job.segments: a resumed run follows the earlier run's
    // cuts.
    const std::vector<Segment>& plan = pieces.manifest.plan;
    ProgressRelay progress(inputSeconds);
    std::vector<std::string> names;
    std::vector<FfmpegCall> encodes;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const TemporaryOutput& segment = pieces.segments[k];
        names.push_back(NameOf(segment));
        KeptPiece& entry = pieces.manifest.segments[k];
        if (entry.done) {
            ++kept;
            // Counted as already converted, so progress does not start from nothing in a resumed
            // run.
            progress.CountDone(SegmentSeconds(job.frames, plan[k]));
            continue;
        }
        FfmpegCall call{SegmentArguments(job.ffmpeg, job.source, job.options, job.frames, plan[k],
                                         segment.Path())};
        // The captures refer to the vectors' own elements and outlive this turn of the loop, but
        // only as long as neither vector grows or is replaced.
        call.finished = [&pieces, &entry, &segment] { MarkDone(pieces, entry, segment); };
        encodes.push_back(std::move(call));
    }
    const std::string sound = pieces.sound ? pieces.sound->Path() : std::string();
    if (pieces.sound && !pieces.manifest.sound->done) {
        FfmpegCall call{SoundArguments(job.ffmpeg, job.source, job.options, sound), false};
        call.finished = [&pieces] { MarkDone(pieces, *pieces.manifest.sound, *pieces.sound); };
        encodes.push_back(std::move(call));
    }
    if (kept > 0) {
        WriteText(STDERR_FILENO, std::string(protocol::kToolName) + ": resuming: " +
                                     std::to_string(kept) + " of " + std::to_string(plan.size()) +
                                     " segments were finished by an earlier run\n");
    }
    const std::string list = pieces.list->Path();
    // The list needs only the names and the planned lengths, so it can be written, and fail,
    // before any time is spent encoding.
    if (posix::Status written = WriteWhole(list, ConcatList(names, job.frames, plan)); !written) {
        return posix::Failure{written.Error()};
    }

    // Every piece was kept: the step ends as a step that succeeded.
    FfmpegEnd nothingLeft;
    nothingLeft.status.exited = true;
    posix::Result<FfmpegEnd> end = nothingLeft;
    if (!encodes.empty()) {
        end = RunFfmpegs(encodes, progress, watch);
    }
    if (end && end->request != 0) {
        KeepForNextRun(pieces, watch);
    }
    // Nothing is joined unless every encode succeeded; the first failure becomes the run's end.
    if (!end || end->request != 0 || end->status.ShellCode() != 0 || !end->writeError.empty()) {
        return end;
    }
    end = RunFfmpegs(
        {{JoinArguments(job.ffmpeg, list, sound, job.source, job.frames, job.options, job.output),
          false}},
        progress, watch);
    if (end && end->request != 0) {
        KeepForNextRun(pieces, watch);
    }
    if (!end || end->request != 0 || end->status.ShellCode() != 0 || !end->writeError.empty()) {
        return end;
    }
    const posix::Result<InputFrames> joined = ListFrames(job.ffmpeg, job.output, watch);
    // ListFrames also fails on a request. Without this check a cancelled run would be taken for a
    // bad join and start converting again in one piece.
    if (!joined && watch.Requested()) {
        KeepForNextRun(pieces, watch);
        end->request = watch.Request();
        return end;
    }
    // A join that cannot be listed counts as wrong, just like one with 7199 frames where the input
    // has 7200.
    if (!joined || joined->starts.size() != job.frames.starts.size()) {
        WriteText(STDERR_FILENO, std::string(protocol::kToolName) +
                                     ": the joined segments have not the input's frames; "
                                     "converting in one piece\n");
        // Pieces that joined wrong are no work to resume.
        held.reset();
        return RunFfmpeg(job.onePiece, inputSeconds, watch);
    }
    // Reached only after the count has matched, so the end is not reported for a join that is then
    // discarded.
    progress.Finish();
    return end;
}

}  // namespace converter
