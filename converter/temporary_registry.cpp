#include "converter/temporary_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/posix/descriptor.h"

namespace converter {
namespace {

constexpr std::size_t kMaxEntry = 4096;

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

}  // namespace

std::string TemporaryRegistry::DefaultFolder(const char* stateHome, const char* home) {
    if (IsAbsolute(stateHome)) {
        return std::string(stateHome) + "/quorvane/temporaries";
    }
    if (IsAbsolute(home)) {
        return std::string(home) + "/.local/state/quorvane/temporaries";
    }
    return {};
}

std::string TemporaryRegistry::EntryPath(const struct stat& file) const {
    return folder_ + "/" + std::to_string(file.st_dev) + "-" + std::to_string(file.st_ino);
}

posix::Status TemporaryRegistry::Enter(const struct stat& file, std::string_view name) const {
    if (folder_.empty()) {
        return posix::Failure{"no folder for the registry of temporary files"};
    }
    // Only the user reads which files are theirs to remove.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(folder_).parent_path(), ignored);
    mkdir(folder_.c_str(), 0700);
    // An entry left by a file of the same inode, long gone, is replaced.
    const std::string entry = EntryPath(file);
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
    return count > 0 && std::string_view(entry, std::size_t(count)) == name;
}

void TemporaryRegistry::Leave(const struct stat& file) const {
    if (!folder_.empty()) {
        unlink(EntryPath(file).c_str());
    }
}

}  // namespace converter
