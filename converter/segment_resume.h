#pragma once

#include <optional>
#include <string>

#include "converter/segment_manifest.h"
#include "converter/temporary_registry.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/result.h"

namespace converter {

// One run's hold on the manifest of its destination: only one run at a time
// reads, writes or removes it (an flock on "<manifest>.lock"), so two runs
// into one destination never take each other's pieces.
class ResumeRecord {
  public:
    // Empty when there is no registry folder or another run holds the claim.
    static std::optional<ResumeRecord> Claim(std::string path);

    ResumeRecord(ResumeRecord&&) noexcept = default;
    ResumeRecord& operator=(ResumeRecord&&) = delete;
    ResumeRecord(const ResumeRecord&) = delete;
    ResumeRecord& operator=(const ResumeRecord&) = delete;
    // Removes the manifest unless it was kept.
    ~ResumeRecord();

    // What the last run of this destination left, when it reads.
    std::optional<SegmentManifest> Previous() const;
    // Replaces the manifest as one step, on the disk when this returns.
    posix::Status Write(const SegmentManifest& manifest) const;
    // Leaves the manifest for a later run and lets the claim go.
    void Keep();

  private:
    ResumeRecord(std::string path, posix::Descriptor lock);
    std::string LockPath() const { return path_ + ".lock"; }

    std::string path_;
    posix::Descriptor lock_;
};

// Removes the piece from the folder open as `folderFd` when it is a leftover
// (see RemoveLeftover), and the registry's entry of a finished one that is
// gone.
void RemovePiece(int folderFd, const KeptPiece& piece, const TemporaryRegistry& registry);

// Removes the pieces `manifest` lists that are leftovers (see RemoveLeftover)
// from `folder`, which the caller vouches is the manifest's.
void RemovePieces(const SegmentManifest& manifest, const std::string& folder,
                  const TemporaryRegistry& registry);

// Removes the manifest of `destination` (absolute) and the pieces it lists,
// unless a run holds it: for a run that converts it in one piece.
void DiscardManifestOf(const TemporaryRegistry& registry, const std::string& destination);

// Removes every manifest older than the registry's lifetime that no run holds,
// and the pieces it lists: a job interrupted and never run again.
void SweepOldManifests(const TemporaryRegistry& registry);

}  // namespace converter
