/*
 * Holds a destination's manifest for one run through a lock file beside it, and clears away the
 * pieces such a manifest lists. Claim takes the lock; the record's destructor deletes the manifest
 * and lets go, unless Keep came first. DiscardManifestOf and SweepOldManifests lean on that
 * destructor: they claim, remove the listed pieces and let the record go out of scope. The pieces
 * go before the record, since the manifest is the list they are found by.
 */
#include "converter/segment_resume.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "converter/output_file.h"
#include "platform/posix/atomic_file.h"
#include "platform/posix/path_parts.h"

namespace converter {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<ResumeRecord> ResumeRecord::Claim(std::string path) {
    if (path.empty() || !posix::MakeFoldersOf(path)) {
        return std::nullopt;
    }
    const std::string lockPath = path + ".lock";
    posix::Descriptor lock(
        open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    // flock holds the opened file, not its name. If run A unlinks the lock file between B's open
    // and B's flock, B locks a file without a name while C can create and lock a new one;
    // comparing device and inode shows B that it lost.
    struct stat held {};
    struct stat named {};
    // A claim that its last holder removed meanwhile is no claim.
    if (!lock.IsOpen() || flock(lock.Get(), LOCK_EX | LOCK_NB) != 0 ||
        fstat(lock.Get(), &held) != 0 || lstat(lockPath.c_str(), &named) != 0 ||
        !SameFile(held, named)) {
        return std::nullopt;
    }
    return ResumeRecord(std::move(path), std::move(lock));
}

ResumeRecord::ResumeRecord(std::string path, posix::Descriptor lock)
    : path_(std::move(path)), lock_(std::move(lock)) {}

ResumeRecord::~ResumeRecord() {
    if (lock_.IsOpen()) {
        // Deleted while the lock is held, so the next run to claim finds no manifest instead of
        // one about to vanish.
        unlink(path_.c_str());
        // Still held, so no other run took this very file meanwhile.
        unlink(LockPath().c_str());
    }
}

std::optional<SegmentManifest> ResumeRecord::Previous() const {
    return TemporaryRegistry::ReadManifest(path_);
}

posix::Status ResumeRecord::Write(const SegmentManifest& manifest) const {
    return posix::ReplaceFile(path_, FormatManifest(manifest));
}

void ResumeRecord::Keep() {
    // Unlinked before the lock is released: afterwards the name could already be another run's
    // claim. With the lock reset, the destructor does nothing.
    unlink(LockPath().c_str());
    lock_.Reset();
}

void RemovePiece(int folderFd, const KeptPiece& piece, const TemporaryRegistry& registry) {
    RemoveLeftover(folderFd, piece.name.c_str(), nullptr, registry);
    struct stat status {};
    // errno counts only once fstatat has failed; a file still there, or a failure other than
    // ENOENT, leaves the registry's entry alone.
    if (!piece.done || fstatat(folderFd, piece.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ||
        errno != ENOENT) {
        return;
    }
    // Removed by someone else: its entry is all that is left of it.
    struct stat gone {};
    gone.st_dev = dev_t(piece.done->device);
    gone.st_ino = ino_t(piece.done->inode);
    // The inode may have gone to another file since, so the name is matched too.
    if (registry.Holds(gone, piece.name)) {
        registry.Leave(gone);
    }
}

void RemovePieces(const SegmentManifest& manifest, const std::string& folderPath,
                  const TemporaryRegistry& registry) {
    const posix::Descriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        return;
    }
    for (const KeptPiece& piece : manifest.segments) {
        RemovePiece(folder.Get(), piece, registry);
    }
    if (manifest.sound) {
        RemovePiece(folder.Get(), *manifest.sound, registry);
    }
}

void DiscardManifestOf(const TemporaryRegistry& registry, const std::string& destination) {
    const std::string folderPath = posix::FolderOf(destination);
    struct stat folder {};
    if (stat(folderPath.c_str(), &folder) != 0) {
        return;
    }
    const std::string manifestPath = registry.ManifestPath(folder, posix::NameOf(destination));
    // Most destinations never had one: no lock file made and removed for them.
    struct stat manifestStatus {};
    if (lstat(manifestPath.c_str(), &manifestStatus) != 0 && errno == ENOENT) {
        return;
    }
    // A manifest that does not read gives no pieces to remove, yet the record deletes it on
    // return.
    const std::optional<ResumeRecord> record = ResumeRecord::Claim(manifestPath);
    if (const std::optional<SegmentManifest> manifest =
            record ? record->Previous() : std::nullopt) {
        RemovePieces(*manifest, folderPath, registry);
    }
}

void SweepOldManifests(const TemporaryRegistry& registry) {
    for (const std::string& name : registry.OldManifests()) {
        const std::optional<ResumeRecord> record =
            ResumeRecord::Claim(registry.Folder() + "/" + name);
        if (!record) {
            continue;
        }
        const std::optional<SegmentManifest> manifest = record->Previous();
        // Skipping still deletes the manifest, as the record ends with this turn of the loop.
        if (!manifest) {
            continue;
        }
        // Only from the folder the manifest is named after, whatever path it gives.
        const std::string folderPath = posix::FolderOf(manifest->destination);
        struct stat folder {};
        if (stat(folderPath.c_str(), &folder) == 0 &&
            ManifestName(folder, posix::NameOf(manifest->destination)) == name) {
            RemovePieces(*manifest, folderPath, registry);
        }
    }
}

}  // namespace converter
