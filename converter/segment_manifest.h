#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/segment_plan.h"
#include "platform/posix/result.h"

// What a conversion in segments has made so far, kept in the registry's
// folder so that a run killed half way (the machine lost, the tool killed)
// can be taken up again by a later run of the same job: the job's identity
// and each piece, marked done once it is whole on the disk. The file lives in
// a place the user's programs can write, so a later run trusts none of it: a
// manifest that does not read exactly as written here is refused, and a
// piece is only taken again when its file still is what was recorded.
namespace converter {

// A file as it was when the job started, or a piece as it was when it was
// marked done.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t bytes = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const struct stat& status);

struct KeptPiece {
    // A plain name in the destination's folder, of the temporary naming.
    std::string name;
    // Set once the piece was complete and on the disk.
    std::optional<FileStamp> done;
    bool operator==(const KeptPiece&) const = default;
};

struct SegmentManifest {
    // What makes two runs the same job.
    FileStamp input;
    std::string destination;
    // FFmpeg and the whole option vector of the job.
    std::vector<std::string> options;
    std::vector<Segment> plan;
    // One for each of the plan's segments, in its order.
    std::vector<KeptPiece> segments;
    std::optional<KeptPiece> sound;

    bool SameJob(const SegmentManifest& other) const {
        return input == other.input && destination == other.destination && options == other.options;
    }
    bool operator==(const SegmentManifest&) const = default;
};

std::string FormatManifest(const SegmentManifest& manifest);

// Refuses anything FormatManifest did not make: another version, an unknown
// or repeated line, a missing end, a bad number, a plan that does not run
// from frame 0 without gap or overlap, a piece name that is not a plain name
// of the temporary naming (so it never leaves the folder it is looked up in).
posix::Result<SegmentManifest> ParseManifest(std::string_view text);

// Manifests are named after the destination: its folder's device and inode
// and a hash of its file name. "segments-<device>-<inode>-<hash>".
std::string ManifestName(const struct stat& folder, std::string_view destinationName);
// The prefix of the names of every manifest for a destination in that folder.
std::string ManifestPrefix(const struct stat& folder);
bool HasManifestNaming(std::string_view name);

}  // namespace converter
