#include "converter/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/atomic_file.h"

namespace converter {
namespace {

constexpr mode_t kNewFileMode = 0666;
// Set-user-id and the like are not handed on to a file the tool wrote.
constexpr mode_t kPermissionBits = 0777;

posix::Failure Fail(const std::string& text) {
    return posix::Failure{text + ": " + std::strerror(errno)};
}

// The tool runs one thread, so reading the umask by setting it back is safe.
mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

posix::Status FlushFile(const std::string& path) {
    return posix::SyncFile(path);
}

posix::Status FlushFolderOf(const std::string& path) {
    return posix::SyncFolderOf(path);
}

posix::Status TakeOverMode(const std::string& temporary, const std::string& destination) {
    struct stat replaced {};
    mode_t mode = 0;
    if (stat(destination.c_str(), &replaced) == 0) {
        mode = replaced.st_mode & kPermissionBits;
    } else if (errno == ENOENT) {
        mode = kNewFileMode & ~CurrentUmask();
    } else {
        return Fail("cannot read the permissions of " + destination);
    }
    if (chmod(temporary.c_str(), mode) != 0) {
        return Fail("cannot set the permissions of " + temporary);
    }
    return posix::Done{};
}

posix::Status TakeNewFileMode(const std::string& temporary) {
    if (chmod(temporary.c_str(), kNewFileMode & ~CurrentUmask()) != 0) {
        return Fail("cannot set the permissions of " + temporary);
    }
    return posix::Done{};
}

}  // namespace converter
