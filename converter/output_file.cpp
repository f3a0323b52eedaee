/*
 * Creates the file a conversion writes into, moves it to its destination, and removes what killed
 * runs left behind. Create sweeps the folder, then makes, locks and registers a file of a random
 * name; Commit checks the folder, sets the mode, moves the file and drops the registry entry.
 * While name_ is set, the file is still this object's to remove: Commit, Keep and Discard empty
 * it, and the destructor goes through Discard. Creating, moving and removing go through the folder
 * descriptor held from the start, so they act on one folder even if its path comes to name
 * another.
 */
#include "converter/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "converter/durable_file.h"
#include "converter/invocation.h"
#include "platform/posix/folder_entries.h"
#include "protocol/numbered_name.h"
#include "protocol/temporary_name.h"

namespace converter {
namespace {

// A taken name, a failed lock and a file that lost its name before the lock each use up one
// attempt in Create.
constexpr int kCreateAttempts = 100;
// The umask applies, as it would to a file FFmpeg made itself.
constexpr mode_t kNewFileMode = 0666;

// Device and inode identify a file whatever its name, so a hard link to the input still counts as
// the input. The inode alone is unique only within one file system.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The pieces a killed job in segments finished stay for its next run.
void RemoveStaleTemporaries(int folderFd, const struct stat* source,
                            const TemporaryRegistry& registry) {
    struct stat folder {};
    const std::vector<std::string> kept =
        fstat(folderFd, &folder) == 0 ? registry.KeptPieces(folder) : std::vector<std::string>();
    posix::ForEachEntryName(folderFd, [&](const char* name) {
        // A first filter that also spares the kept pieces. RemoveLeftover tests the naming again
        // because it can be called directly.
        if (protocol::HasTemporaryNaming(name) &&
            std::find(kept.begin(), kept.end(), name) == kept.end()) {
            RemoveLeftover(folderFd, name, source, registry);
        }
    });
}

// renameat2 with RENAME_NOREPLACE, or a hard link where the file system lacks
// the flag: neither ever replaces. 0, or -1 with errno set.
int MoveWithoutReplacing(int folder, const char* from, const char* to) {
    if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Only these two errors lead on to the hard link. The others, EEXIST among them, go back with
    // errno as it was, because MoveOnto and MoveBesideExisting decide by it.
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    // linkat fails with EEXIST when `to` is taken, so both ways report a taken name alike.
    if (linkat(folder, from, folder, to, 0) != 0) {
        return -1;
    }
    unlinkat(folder, from, 0);
    return 0;
}

posix::Failure FolderFailure(const std::string& folder) {
    // Saved first, since the stat below can overwrite errno.
    const int error = errno;
    struct stat status {};
    // ENOTDIR also comes when a parent in the path is a file. For "/a/file/out" with "/a/file" a
    // plain file, stat fails too and the general message at the end is used.
    if (error == ENOTDIR && stat(folder.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
        return posix::Failure{"The output directory is a file: " + folder};
    }
    if (error == ENOENT) {
        return posix::Failure{"the output directory " + folder + " does not exist"};
    }
    return posix::Failure{"cannot open the output directory " + folder + ": " +
                          std::strerror(error)};
}

}  // namespace

// A leftover of a run whose owner is gone: ours by name, by registry entry
// and by owner, a plain file, not the input, not locked by anyone.
void RemoveLeftover(int folderFd, const char* name, const struct stat* source,
                    const TemporaryRegistry& registry) {
    // The order of the tests matters: fstatat fills `status` before the later ones read it. A
    // symbolic link is judged as itself, not by its target, and so fails S_ISREG.
    struct stat status {};
    if (!protocol::HasTemporaryNaming(name) ||
        fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != geteuid() || (source != nullptr && SameFile(status, *source)) ||
        !registry.Holds(status, name)) {
        return;
    }
    // The name may have changed hands since the check: O_NOFOLLOW refuses a link put there, and
    // O_NONBLOCK keeps a FIFO from stalling the open.
    const posix::Descriptor file(
        openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.IsOpen() || flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    struct stat locked {};
    // The name must still be the file that was locked.
    if (fstat(file.Get(), &locked) == 0 &&
        fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(locked, status) &&
        unlinkat(folderFd, name, 0) == 0) {
        // The entry goes only after the unlink succeeded; a file that could not be removed stays
        // known to later sweeps.
        registry.Leave(locked);
    }
}

posix::Result<TemporaryOutput> TemporaryOutput::Reopen(const std::string& folder,
                                                       const std::string& name,
                                                       TemporaryRegistry registry) {
    const posix::Failure refused{"the piece " + name + " is not the one recorded"};
    posix::Descriptor folderFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat named {};
    // Nothing but a plain file is ever opened: a device could act on an open.
    if (!folderFd.IsOpen() || !protocol::HasTemporaryNaming(name) ||
        fstatat(folderFd.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode)) {
        return refused;
    }
    // Without O_CREAT, a piece that vanished since the check is refused instead of being made anew
    // and empty.
    posix::Descriptor file(openat(folderFd.Get(), name.c_str(),
                                  O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (!file.IsOpen() || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != geteuid() || !registry.Holds(status, name) ||
        flock(file.Get(), LOCK_EX | LOCK_NB) != 0 ||
        fstatat(folderFd.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(status, named)) {
        return refused;
    }
    return TemporaryOutput(folder, std::move(folderFd), name, std::move(file), std::string(),
                           std::move(registry));
}

posix::Result<TemporaryOutput> TemporaryOutput::Create(const std::string& destination,
                                                       const std::string& source,
                                                       TemporaryRegistry registry) {
    const std::filesystem::path absolute(AbsolutePath(destination));
    const std::string folder = absolute.parent_path().string();
    const std::string destinationName = absolute.filename().string();
    posix::Descriptor folderFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.IsOpen()) {
        return FolderFailure(folder);
    }
    struct stat sourceStatus {};
    // When stat fails there is no file to compare with, and the sweep gets a null pointer instead
    // of an unfilled status.
    const bool sourceKnown = stat(source.c_str(), &sourceStatus) == 0;
    RemoveStaleTemporaries(folderFd.Get(), sourceKnown ? &sourceStatus : nullptr, registry);

    const protocol::TemporaryNameParts parts = protocol::TemporaryNamePartsFor(destinationName);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::string name = parts.prefix +
                                 posix::RandomName(protocol::kTemporaryUniqueLength,
                                                   protocol::kTemporaryUniqueAlphabet) +
                                 parts.extension;
        // O_EXCL makes the test for a free name and the creation one step, so an existing file is
        // never opened or truncated here.
        posix::Descriptor file(openat(folderFd.Get(), name.c_str(),
                                      O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                      kNewFileMode));
        if (!file.IsOpen()) {
            if (errno == EEXIST) {
                continue;
            }
            return posix::Failure{"cannot create a temporary file in " + folder + ": " +
                                  std::strerror(errno)};
        }
        // Another run's sweep may have taken the file for a leftover between
        // its creation and the lock; it is then gone and another is made.
        struct stat status {};
        // Without LOCK_NB this waits for a sweep that holds the lock. A link count of 0 then means
        // the name is gone and only the descriptor keeps the file alive.
        if (flock(file.Get(), LOCK_EX) != 0 || fstat(file.Get(), &status) != 0 ||
            status.st_nlink == 0) {
            continue;
        }
        // Without an entry the file is still safe, only never swept should
        // the run be killed.
        (void)registry.Enter(status, name);
        // The members are moved from only on the way out, so a retry still finds the folder
        // descriptor and the registry intact.
        return TemporaryOutput(folder, std::move(folderFd), name, std::move(file), destinationName,
                               std::move(registry));
    }
    return posix::Failure{"cannot create a temporary file in " + folder + ": " +
                          std::strerror(EEXIST)};
}

TemporaryOutput::TemporaryOutput(std::string folder, posix::Descriptor folderFd, std::string name,
                                 posix::Descriptor file, std::string destinationName,
                                 TemporaryRegistry registry)
    : folder_(std::move(folder)),
      folderFd_(std::move(folderFd)),
      name_(std::move(name)),
      file_(std::move(file)),
      destinationName_(std::move(destinationName)),
      registry_(std::move(registry)) {}

// A failure cannot be reported from here. A caller that needs to know calls Discard first, which
// leaves nothing for this call to do.
TemporaryOutput::~TemporaryOutput() {
    (void)Discard();
}

posix::Status TemporaryOutput::Flush() const {
    return FlushFile(Path());
}

// Compares the folder held open with the one its path names now. If "/out" was renamed to "/old"
// and a new "/out" made, the descriptor still leads to "/old" and the two differ. Commit needs
// this because it sets the mode by path but moves by descriptor.
posix::Status TemporaryOutput::FolderUnmoved() const {
    struct stat held {};
    struct stat named {};
    if (fstat(folderFd_.Get(), &held) != 0 || stat(folder_.c_str(), &named) != 0 ||
        !SameFile(held, named)) {
        return posix::Failure{"the output folder " + folder_ +
                              " was moved during the conversion; nothing was replaced"};
    }
    return posix::Done{};
}

posix::Status TemporaryOutput::Commit(Replace replace) {
    if (posix::Status unmoved = FolderUnmoved(); !unmoved) {
        return unmoved;
    }
    const std::string destination = folder_ + "/" + destinationName_;
    // A result kept beside another file is a new file.
    if (posix::Status mode = replace == Replace::KeepBoth ? TakeNewFileMode(Path())
                                                          : TakeOverMode(Path(), destination);
        !mode) {
        return mode;
    }
    struct stat moved {};
    fstat(file_.Get(), &moved);
    if (posix::Status done = MoveOnto(destination, replace); !done) {
        return done;
    }
    // With the name emptied, the destructor no longer tries to remove the file. If the flush below
    // fails, Commit reports it although the result already stands at its destination.
    name_.clear();
    registry_.Leave(moved);
    return FlushFolderOf(CommittedPath());
}

posix::Status TemporaryOutput::MoveOnto(const std::string& destination, Replace replace) {
    if (replace == Replace::KeepBoth) {
        return MoveBesideExisting(destination);
    }
    const int folder = folderFd_.Get();
    // A plain rename replaces the destination in one step, so its name leads to either the old
    // file or the new one.
    const int moved = replace == Replace::Yes
                          ? renameat(folder, name_.c_str(), folder, destinationName_.c_str())
                          : MoveWithoutReplacing(folder, name_.c_str(), destinationName_.c_str());
    if (moved == 0) {
        committedName_ = destinationName_;
        return posix::Done{};
    }
    if (errno == EEXIST && replace == Replace::No) {
        destinationKept_ = true;
        return posix::Failure{"the destination " + destination +
                              " appeared during the conversion and replacing it was not asked "
                              "for; it was kept"};
    }
    return posix::Failure{"cannot move the result onto " + destination + ": " +
                          std::strerror(errno)};
}

// The destination's own name first, then "name (1)", "name (2)"...: the first
// one the move finds free.
posix::Status TemporaryOutput::MoveBesideExisting(const std::string& destination) {
    // With "clip" and "clip (1)" taken, numbers 0 and 1 end in EEXIST and number 2 yields "clip
    // (2)".
    for (int number = 0; number <= protocol::kMaxNameNumber; ++number) {
        const std::string name =
            number == 0 ? destinationName_ : protocol::NumberedName(destinationName_, number);
        if (MoveWithoutReplacing(folderFd_.Get(), name_.c_str(), name.c_str()) == 0) {
            committedName_ = name;
            return posix::Done{};
        }
        // Only a taken name is worth another number; other errors end the search at once.
        if (errno != EEXIST) {
            return posix::Failure{"cannot move the result beside " + destination + ": " +
                                  std::strerror(errno)};
        }
    }
    return posix::Failure{"no free name is left beside " + destination + " (up to " +
                          protocol::NumberedName(destinationName_, protocol::kMaxNameNumber) +
                          "); nothing was replaced"};
}

std::optional<struct stat> TemporaryOutput::Status() const {
    struct stat status {};
    // The descriptor still answers after the file lost its name, so the empty name_ has to tell
    // that it was removed or let go.
    if (name_.empty() || fstat(file_.Get(), &status) != 0) {
        return std::nullopt;
    }
    return status;
}

void TemporaryOutput::Keep() {
    // The empty name stops the destructor from removing the file. Closing the descriptor gives up
    // the lock, without which Reopen would be refused.
    name_.clear();
    file_.Reset();
}

posix::Status TemporaryOutput::Discard() {
    // The descriptor is tested too because a moved-from string is not guaranteed to be empty, and
    // a moved-from object is also destroyed through here.
    if (name_.empty() || !folderFd_.IsOpen()) {
        name_.clear();
        return posix::Done{};
    }
    struct stat discarded {};
    fstat(file_.Get(), &discarded);
    // Built now for the message below, as Path() needs name_.
    const std::string path = Path();
    const int removed = unlinkat(folderFd_.Get(), name_.c_str(), 0);
    const int error = errno;
    // Emptied even when the unlink failed, so the destructor does not try a second time.
    name_.clear();
    // A file that is already gone counts as removed. After other errors the entry stays, so a
    // later sweep can still recognise the file.
    if (removed != 0 && error != ENOENT) {
        return posix::Failure{"cannot remove the temporary file " + path + ": " +
                              std::strerror(error) + "; remove it yourself"};
    }
    registry_.Leave(discarded);
    return posix::Done{};
}

}  // namespace converter
