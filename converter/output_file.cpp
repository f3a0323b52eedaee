#include "converter/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>

#include "converter/durable_file.h"
#include "converter/invocation.h"

namespace converter {
namespace {

constexpr std::string_view kMarker = ".quorvane-";
constexpr std::size_t kUniqueLength = 6;
constexpr std::string_view kUniqueAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kCreateAttempts = 100;
// The umask applies, as it would to a file FFmpeg made itself.
constexpr mode_t kNewFileMode = 0666;
constexpr std::string_view kAnnouncementPrefix = "quorvane-temporary ";

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

struct NameParts {
    std::string prefix;  // ".<stem>.quorvane-"
    std::string extension;
};

// The stem is shortened so that the name stays within the file system's limit.
NameParts TemporaryNameParts(const std::string& destinationName) {
    const std::size_t dot = destinationName.find_last_of('.');
    const std::string extension = dot == std::string::npos ? "" : destinationName.substr(dot);
    std::string stem = destinationName.substr(0, destinationName.size() - extension.size());
    const std::size_t fixedLength = 1 + kMarker.size() + kUniqueLength + extension.size();
    if (fixedLength < NAME_MAX && stem.size() > NAME_MAX - fixedLength) {
        std::size_t cut = NAME_MAX - fixedLength;
        while (cut > 0 && IsUtf8Continuation(stem[cut])) {
            --cut;
        }
        stem.resize(cut);
    }
    return {"." + stem + std::string(kMarker), extension};
}

std::string UniquePart() {
    unsigned char noise[kUniqueLength] = {};
    if (getrandom(noise, sizeof noise, 0) != sizeof noise) {
        const auto seed =
            static_cast<unsigned long>(getpid()) ^ static_cast<unsigned long>(clock());
        for (std::size_t i = 0; i < kUniqueLength; ++i) {
            noise[i] = static_cast<unsigned char>(seed >> (i * 5));
        }
    }
    std::string unique;
    for (const unsigned char byte : noise) {
        unique += kUniqueAlphabet[byte % kUniqueAlphabet.size()];
    }
    return unique;
}

// A name this tool gives its temporary files, whoever made it.
bool IsTemporaryName(std::string_view name) {
    const std::size_t marker = name.rfind(kMarker);
    if (name.empty() || name.front() != '.' || marker == std::string_view::npos || marker == 0) {
        return false;
    }
    const std::string_view rest = name.substr(marker + kMarker.size());
    if (rest.size() < kUniqueLength ||
        rest.substr(0, kUniqueLength).find_first_not_of(kUniqueAlphabet) !=
            std::string_view::npos) {
        return false;
    }
    return rest.size() == kUniqueLength || rest[kUniqueLength] == '.';
}

// A leftover of a run whose owner is gone: ours, a plain file, not locked.
void RemoveIfStale(int folderFd, const char* name) {
    struct stat status {};
    if (fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != geteuid()) {
        return;
    }
    const posix::Descriptor file(
        openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.IsOpen() || flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    struct stat locked {};
    // The name must still be the file that was locked.
    if (fstat(file.Get(), &locked) == 0 &&
        fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        locked.st_dev == status.st_dev && locked.st_ino == status.st_ino) {
        unlinkat(folderFd, name, 0);
    }
}

void RemoveStaleTemporaries(int folderFd) {
    const int listFd = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* const list = listFd < 0 ? nullptr : fdopendir(listFd);
    if (list == nullptr) {
        if (listFd >= 0) {
            close(listFd);
        }
        return;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(list, closedir);
    while (const dirent* entry = readdir(list)) {
        if (IsTemporaryName(entry->d_name)) {
            RemoveIfStale(folderFd, entry->d_name);
        }
    }
}

posix::Failure FolderFailure(const std::string& folder) {
    const int error = errno;
    struct stat status {};
    if (error == ENOTDIR && stat(folder.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
        return posix::Failure{"The output directory is a file: " + folder};
    }
    if (error == ENOENT) {
        return posix::Failure{"the output directory " + folder + " does not exist"};
    }
    return posix::Failure{"cannot open the output directory " + folder + ": " +
                          std::strerror(error)};
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

posix::Result<TemporaryOutput> TemporaryOutput::Create(const std::string& destination) {
    const std::filesystem::path absolute(AbsolutePath(destination));
    const std::string folder = absolute.parent_path().string();
    const std::string destinationName = absolute.filename().string();
    posix::Descriptor folderFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.IsOpen()) {
        return FolderFailure(folder);
    }
    RemoveStaleTemporaries(folderFd.Get());

    const NameParts parts = TemporaryNameParts(destinationName);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::string name = parts.prefix + UniquePart() + parts.extension;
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
        if (flock(file.Get(), LOCK_EX) != 0 || fstat(file.Get(), &status) != 0 ||
            status.st_nlink == 0) {
            continue;
        }
        return TemporaryOutput(folder, std::move(folderFd), name, std::move(file), destinationName);
    }
    return posix::Failure{"cannot create a temporary file in " + folder + ": " +
                          std::strerror(EEXIST)};
}

TemporaryOutput::TemporaryOutput(std::string folder, posix::Descriptor folderFd, std::string name,
                                 posix::Descriptor file, std::string destinationName)
    : folder_(std::move(folder)),
      folderFd_(std::move(folderFd)),
      name_(std::move(name)),
      file_(std::move(file)),
      destinationName_(std::move(destinationName)) {}

TemporaryOutput::~TemporaryOutput() {
    Remove();
}

posix::Status TemporaryOutput::Flush() const {
    std::string error;
    if (!FlushFile(Path(), error)) {
        return posix::Failure{error};
    }
    return posix::Done{};
}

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

posix::Status TemporaryOutput::Commit() {
    if (posix::Status unmoved = FolderUnmoved(); !unmoved) {
        Remove();
        return unmoved;
    }
    const std::string destination = folder_ + "/" + destinationName_;
    std::string error;
    if (!TakeOverMode(Path(), destination, error)) {
        Remove();
        return posix::Failure{error};
    }
    if (renameat(folderFd_.Get(), name_.c_str(), folderFd_.Get(), destinationName_.c_str()) != 0) {
        posix::Failure failure{"cannot move the result onto " + destination + ": " +
                               std::strerror(errno)};
        Remove();
        return failure;
    }
    name_.clear();
    if (!FlushFolderOf(destination, error)) {
        return posix::Failure{error};
    }
    return posix::Done{};
}

void TemporaryOutput::Remove() {
    if (!name_.empty() && folderFd_.IsOpen()) {
        unlinkat(folderFd_.Get(), name_.c_str(), 0);
    }
    name_.clear();
}

std::string TemporaryAnnouncement(const std::string& path) {
    return std::string(kAnnouncementPrefix) + EscapedWord(path) + "\n";
}

std::string EscapedWord(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string word;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte > 0x7E || byte == '%') {
            word += '%';
            word += kHex[byte >> 4];
            word += kHex[byte & 0xF];
        } else {
            word += c;
        }
    }
    return word;
}

}  // namespace converter
