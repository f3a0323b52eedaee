/*
 * Records temporary files and segment manifests as small files in one folder. Enter, Holds and
 * Leave work on the entry that EntryPath derives from a file's stat data, while KeptPieces and
 * OldManifests list the manifests through ManifestNames and sort them by age. The object stores
 * just the folder's path, so whatever is recorded outlives the process. With an empty path Enter
 * fails and the other members find or do nothing.
 */
#include "converter/temporary_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/posix/descriptor.h"

namespace converter {
namespace {

constexpr std::size_t kMaxEntry = 4096;
// Some 100 bytes a piece and an option: far more than any manifest needs.
constexpr off_t kMaxManifest = 1024 * 1024;

// Age counts from the last modification in whole seconds, so rewriting a manifest renews it. The
// limit is 168 hours, or 604800 seconds; a file of exactly that age is not yet old, nor is one
// dated in the future.
bool OlderThanLifetime(const struct stat& status) {
    const auto age = std::chrono::seconds(std::time(nullptr) - status.st_mtim.tv_sec);
    return age > TemporaryRegistry::kManifestLifetime;
}

// The names in `folder` that have the manifests' naming and start with `prefix`.
std::vector<std::string> ManifestNames(const std::string& folder, std::string_view prefix) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> list(opendir(folder.c_str()), closedir);
    if (!list) {
        return names;
    }
    while (const dirent* entry = readdir(list.get())) {
        // The view points into readdir's buffer, which the next call may overwrite, so a match is
        // copied into the list. The naming test is needed because Enter's entries lie in the same
        // folder.
        const std::string_view name = entry->d_name;
        if (name.starts_with(prefix) && HasManifestNaming(name)) {
            names.emplace_back(name);
        }
    }
    return names;
}

// An unset variable arrives as null and must be tested first; an empty string fails on its first
// character.
bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

}  // namespace

// A relative stateHome counts as unset and gives way to home.
std::string TemporaryRegistry::DefaultFolder(const char* stateHome, const char* home) {
    if (IsAbsolute(stateHome)) {
        return std::string(stateHome) + "/quorvane/temporaries";
    }
    if (IsAbsolute(home)) {
        return std::string(home) + "/.local/state/quorvane/temporaries";
    }
    return {};
}

// Device 2049 and inode 77 give "2049-77". Inode numbers are unique only within one file system,
// hence the device.
std::string TemporaryRegistry::EntryPath(const struct stat& file) const {
    return folder_ + "/" + std::to_string(file.st_dev) + "-" + std::to_string(file.st_ino);
}

posix::Status TemporaryRegistry::Enter(const struct stat& file, std::string_view name) const {
    if (folder_.empty()) {
        return posix::Failure{"no folder for the registry of temporary files"};
    }
    // Only the user reads which files are theirs to remove.
    std::error_code ignored;
    // Parents get the default permissions, and only the last folder is made private. Neither
    // result is checked: an existing folder is the normal case, and a folder that could not be
    // made shows up when the open below fails.
    std::filesystem::create_directories(std::filesystem::path(folder_).parent_path(), ignored);
    mkdir(folder_.c_str(), 0700);
    // An entry left by a file of the same inode, long gone, is replaced.
    const std::string entry = EntryPath(file);
    // O_TRUNC keeps the tail of a longer old name from surviving behind a shorter new one;
    // O_NOFOLLOW refuses a symbolic link in the entry's place.
    const posix::Descriptor out(
        open(entry.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!out.IsOpen() || write(out.Get(), name.data(), name.size()) != ssize_t(name.size())) {
        return posix::Failure{"cannot write " + entry + ": " + std::strerror(errno)};
    }
    return posix::Done{};
}

bool TemporaryRegistry::Holds(const struct stat& file, std::string_view name) const {
    if (folder_.empty()) {
        return false;
    }
    const posix::Descriptor in(open(EntryPath(file).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    char entry[kMaxEntry];
    const ssize_t count = in.IsOpen() ? read(in.Get(), entry, sizeof entry) : -1;
    // The count is tested before the cast, which would turn -1 into a huge length. A missing,
    // unreadable or empty entry holds nothing.
    return count > 0 && std::string_view(entry, std::size_t(count)) == name;
}

// Needs only the stat data, so it also works once the file itself is gone. Removing an absent
// entry changes nothing.
void TemporaryRegistry::Leave(const struct stat& file) const {
    if (!folder_.empty()) {
        unlink(EntryPath(file).c_str());
    }
}

std::string TemporaryRegistry::ManifestPath(const struct stat& folder,
                                            std::string_view destinationName) const {
    return folder_.empty() ? std::string() : folder_ + "/" + ManifestName(folder, destinationName);
}

std::optional<SegmentManifest> TemporaryRegistry::ReadManifest(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a named pipe, which the S_ISREG test then rejects.
    // fstat asks the open descriptor, so the checks apply to the very file that is read.
    const posix::Descriptor in(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status {};
    if (!in.IsOpen() || fstat(in.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != geteuid() || status.st_size > kMaxManifest) {
        return std::nullopt;
    }
    std::string text(std::size_t(status.st_size), '\0');
    if (read(in.Get(), text.data(), text.size()) != ssize_t(text.size())) {
        return std::nullopt;
    }
    posix::Result<SegmentManifest> manifest = ParseManifest(text);
    // The parser's error is dropped: callers cannot tell a malformed manifest from an absent one.
    return manifest ? std::optional<SegmentManifest>(std::move(*manifest)) : std::nullopt;
}

std::vector<std::string> TemporaryRegistry::KeptPieces(const struct stat& folder) const {
    std::vector<std::string> kept;
    if (folder_.empty()) {
        return kept;
    }
    for (const std::string& name : ManifestNames(folder_, ManifestPrefix(folder))) {
        const std::string path = folder_ + "/" + name;
        struct stat status {};
        // A manifest that vanished since the listing is skipped like an expired one.
        if (lstat(path.c_str(), &status) != 0 || OlderThanLifetime(status)) {
            continue;
        }
        if (const std::optional<SegmentManifest> manifest = ReadManifest(path)) {
            // Only finished pieces count: segments done, not done, done and a finished sound give
            // three names.
            for (const KeptPiece& piece : manifest->segments) {
                if (piece.done) {
                    kept.push_back(piece.name);
                }
            }
            if (manifest->sound && manifest->sound->done) {
                kept.push_back(manifest->sound->name);
            }
        }
    }
    return kept;
}

std::vector<std::string> TemporaryRegistry::OldManifests() const {
    std::vector<std::string> old;
    if (folder_.empty()) {
        return old;
    }
    // The empty prefix matches manifests for any destination folder. They are not parsed, so an
    // old unreadable one is listed too.
    for (std::string& name : ManifestNames(folder_, "")) {
        struct stat status {};
        // This is the age test KeptPieces uses, so a manifest listed here no longer protects its
        // pieces.
        if (lstat((folder_ + "/" + name).c_str(), &status) == 0 && OlderThanLifetime(status)) {
            old.push_back(std::move(name));
        }
    }
    return old;
}

}  // namespace converter
