/*
 * Replaces a file by writing a locked temporary file beside it and renaming that over the old
 * name. ReplaceFile makes the folders, sweeps leftovers of killed calls, then writes, syncs,
 * renames and syncs the folder, in that order. The flock on the temporary file ties the parts
 * together: CreateTemporary takes it, Temporary keeps it until the file closes, and
 * RemoveAbandonedFile deletes only what it can lock itself. A return before the rename lets
 * Temporary's destructor remove the unfinished file.
 */
#include "platform/posix/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/posix/descriptor.h"
#include "platform/posix/folder_entries.h"
#include "platform/posix/path_parts.h"

namespace posix {
namespace {

constexpr std::size_t kUniqueLength = 6;
constexpr std::string_view kUniqueAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kCreateAttempts = 100;
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

Failure SystemFailure(const std::string& text, int error = errno) {
    return Failure{text + ": " + std::strerror(error)};
}

Status Sync(int fd, const std::string& path) {
    // EINVAL: a file system without sync for this kind of file; nothing waits.
    if (fsync(fd) != 0 && errno != EINVAL) {
        return SystemFailure("cannot write " + path + " to the disk");
    }
    return Done{};
}

// A close can still report a write that failed.
Status SyncAndClose(Descriptor fd, const std::string& path) {
    Status synced = Sync(fd.Get(), path);
    // The file is closed even when the sync failed, but then the sync's error is the one returned.
    if (close(fd.Release()) != 0 && synced) {
        return SystemFailure("cannot write " + path + " to the disk");
    }
    return synced;
}

// Each missing folder of `folder` is made in turn, so that all of them are
// private, not just the last.
Status MakeFolders(const std::string& folder) {
    // The search starts at 1 to skip the leading slash of an absolute path. "/a/b/c" gives the
    // steps "/a", "/a/b" and, when no slash is left, the whole "/a/b/c". A folder that exists
    // already is accepted and keeps its mode.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string step = folder.substr(0, end);
        if (mkdir(step.c_str(), kFolderMode) != 0 && errno != EEXIST) {
            return SystemFailure("cannot make the folder " + step);
        }
        if (end == std::string::npos) {
            return Done{};
        }
    }
}

// For "notes.txt" the prefix ".notes.txt." has 11 characters, so an entry must have 17:
// ".notes.txt.aB3xY9" matches, while ".notes.txt.aB3-Y9" fails on the dash.
bool IsTemporaryNameFor(std::string_view entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + kUniqueLength || entry.substr(0, prefix.size()) != prefix) {
        return false;
    }
    return entry.substr(prefix.size()).find_first_not_of(kUniqueAlphabet) == std::string_view::npos;
}

// A matching name only makes a file a candidate; whether it is abandoned is decided by its lock.
// One that cannot be removed does not stop the caller.
void RemoveAbandonedTemporaries(int folderFd, const std::string& prefix) {
    ForEachEntryName(folderFd, [&](const char* name) {
        if (IsTemporaryNameFor(name, prefix)) {
            RemoveAbandonedFile(folderFd, name);
        }
    });
}

// The temporary file, locked for as long as it is open, and removed unless
// it was renamed.
class Temporary {
  public:
    Temporary(int folderFd, std::string name, Descriptor file)
        : folderFd_(folderFd), name_(std::move(name)), file_(std::move(file)) {}
    // Emptying the other object's name leaves one owner, so the moved-from object does not unlink
    // the file.
    Temporary(Temporary&& other) noexcept
        : folderFd_(other.folderFd_),
          name_(std::exchange(other.name_, {})),
          file_(std::move(other.file_)) {}
    Temporary& operator=(Temporary&&) = delete;
    // This body runs before file_ is destroyed, so the name goes while the lock is still held.
    // folderFd_ is only borrowed and has to stay open longer than this object.
    ~Temporary() {
        if (!name_.empty()) {
            unlinkat(folderFd_, name_.c_str(), 0);
        }
    }

    const std::string& Name() const { return name_; }
    int Fd() const { return file_.Get(); }
    void Renamed() { name_.clear(); }

  private:
    int folderFd_;
    std::string name_;
    Descriptor file_;
};

Result<Temporary> CreateTemporary(int folderFd, const std::string& prefix,
                                  const std::string& folder) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string name = prefix + RandomName(kUniqueLength, kUniqueAlphabet);
        // O_EXCL makes sure that the file is new. A name already taken costs one attempt and leads
        // to another random name; other errors end the search at once.
        Descriptor file(openat(folderFd, name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode));
        if (!file.IsOpen()) {
            if (errno == EEXIST) {
                continue;
            }
            return SystemFailure("cannot create a temporary file in " + folder);
        }
        // Another call's sweep may have taken the file for a leftover between
        // its creation and the lock; it is then gone and another is made.
        Temporary temporary(folderFd, std::move(name), std::move(file));
        struct stat status {};
        // LOCK_EX waits while a sweep holds the file. If the sweep then unlinked it, the link
        // count is 0, and the name is dropped so that the destructor does not unlink whatever
        // bears it by then.
        if (flock(temporary.Fd(), LOCK_EX) != 0 || fstat(temporary.Fd(), &status) != 0 ||
            status.st_nlink == 0) {
            temporary.Renamed();
            continue;
        }
        return temporary;
    }
    return SystemFailure("cannot create a temporary file in " + folder, EEXIST);
}

Status WriteAll(int fd, std::string_view content, const std::string& path) {
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return SystemFailure("cannot write " + path);
        }
        // write may take less than it was given: after 4 of 10 bytes the loop goes on with the
        // remaining 6.
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return Done{};
}

}  // namespace

const char* ReplaceStepName(ReplaceStep step) {
    switch (step) {
        case ReplaceStep::Written:
            return "written";
        case ReplaceStep::Synced:
            return "synced";
        case ReplaceStep::Renamed:
            return "renamed";
    }
    // Reached only by a value that is not one of the enumerators.
    return "";
}

Status SyncFile(const std::string& path) {
    // With O_NOFOLLOW a path whose last part is a symbolic link fails to open.
    Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.IsOpen()) {
        return SystemFailure("cannot open " + path);
    }
    return SyncAndClose(std::move(fd), path);
}

Status SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsOpen()) {
        return SystemFailure("cannot open the folder " + folder);
    }
    return SyncAndClose(std::move(fd), folder);
}

// The name must still be the file that was locked.
bool RemoveAbandonedFile(int folderFd, const std::string& name) {
    struct stat named {};
    // This look comes before the open, so that a device, a pipe or another user's file is normally
    // not opened at all.
    if (fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || named.st_uid != geteuid()) {
        return false;
    }
    const Descriptor file(
        openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat locked {};
    // A living writer makes LOCK_NB fail at once. The second look at the name catches a file
    // renamed or replaced between the open and the lock: device and inode then differ, and nothing
    // is removed.
    if (!file.IsOpen() || flock(file.Get(), LOCK_EX | LOCK_NB) != 0 ||
        fstat(file.Get(), &locked) != 0 ||
        fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        locked.st_dev != named.st_dev || locked.st_ino != named.st_ino) {
        return false;
    }
    // The lock is held until the return, so a creator waiting for it in CreateTemporary sees the
    // link count after the removal.
    return unlinkat(folderFd, name.c_str(), 0) == 0;
}

Status MakeFoldersOf(const std::string& path) {
    return MakeFolders(FolderOf(path));
}

Status ReplaceFile(const std::string& path, std::string_view content,
                   const std::function<void(ReplaceStep)>& reached) {
    const auto tell = [&reached](ReplaceStep step) {
        if (reached) {
            reached(step);
        }
    };
    const std::string folder = FolderOf(path);
    const std::string name = NameOf(path);
    if (Status made = MakeFolders(folder); !made) {
        return made;
    }
    // The later steps work relative to this descriptor, so they stay in one folder even if its
    // path changes meanwhile. It is declared before the temporary file and therefore outlives it.
    const Descriptor folderFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.IsOpen()) {
        return SystemFailure("cannot open the folder " + folder);
    }
    const std::string prefix = "." + name + ".";
    RemoveAbandonedTemporaries(folderFd.Get(), prefix);

    Result<Temporary> temporary = CreateTemporary(folderFd.Get(), prefix, folder);
    if (!temporary) {
        return Failure{temporary.Error()};
    }
    const std::string temporaryPath = folder + "/" + temporary->Name();
    if (Status written = WriteAll(temporary->Fd(), content, temporaryPath); !written) {
        return written;
    }
    tell(ReplaceStep::Written);
    // The content has to be on the disk before the rename; otherwise a crash could leave the final
    // name on a file with missing content.
    if (Status synced = Sync(temporary->Fd(), temporaryPath); !synced) {
        return synced;
    }
    tell(ReplaceStep::Synced);
    // The file arrives with the temporary file's mode, not that of the file it replaces. If path
    // is a symbolic link, the link itself is replaced, not its target.
    if (renameat(folderFd.Get(), temporary->Name().c_str(), folderFd.Get(), name.c_str()) != 0) {
        return SystemFailure("cannot put " + path + " in place");
    }
    // From here on the destructor must not unlink the temporary name, which no longer belongs to
    // this file.
    temporary->Renamed();
    tell(ReplaceStep::Renamed);
    // A failure here is returned although path already has the new content; only its survival of a
    // crash is uncertain.
    return Sync(folderFd.Get(), folder);
}

}  // namespace posix
