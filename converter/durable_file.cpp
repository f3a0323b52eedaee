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

bool Reported(const posix::Status& status, std::string& error) {
    if (!status) {
        error = status.Error();
    }
    return bool(status);
}

bool Fail(std::string& error, const std::string& text) {
    error = text + ": " + std::strerror(errno);
    return false;
}

// The tool runs one thread, so reading the umask by setting it back is safe.
mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

bool FlushFile(const std::string& path, std::string& error) {
    return Reported(posix::SyncFile(path), error);
}

bool FlushFolderOf(const std::string& path, std::string& error) {
    return Reported(posix::SyncFolderOf(path), error);
}

bool TakeOverMode(const std::string& temporary, const std::string& destination,
                  std::string& error) {
    struct stat replaced {};
    mode_t mode = 0;
    if (stat(destination.c_str(), &replaced) == 0) {
        mode = replaced.st_mode & kPermissionBits;
    } else if (errno == ENOENT) {
        mode = kNewFileMode & ~CurrentUmask();
    } else {
        return Fail(error, "cannot read the permissions of " + destination);
    }
    if (chmod(temporary.c_str(), mode) != 0) {
        return Fail(error, "cannot set the permissions of " + temporary);
    }
    return true;
}

bool TakeNewFileMode(const std::string& temporary, std::string& error) {
    if (chmod(temporary.c_str(), kNewFileMode & ~CurrentUmask()) != 0) {
        return Fail(error, "cannot set the permissions of " + temporary);
    }
    return true;
}

}  // namespace converter
