#include "converter/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace converter {
namespace {

constexpr mode_t kNewFileMode = 0666;
// Set-user-id and the like are not handed on to a file the tool wrote.
constexpr mode_t kPermissionBits = 0777;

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

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool Sync(int fd, const std::string& path, std::string& error) {
    // EINVAL: a file system without sync for this kind of file; nothing waits.
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const int syncErrno = errno;
    const bool closed = close(fd) == 0;
    if (!synced) {
        errno = syncErrno;
    }
    return (synced && closed) || Fail(error, "cannot write " + path + " to the disk");
}

}  // namespace

bool FlushFile(const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return Fail(error, "cannot open " + path);
    }
    return Sync(fd, path, error);
}

bool FlushFolderOf(const std::string& path, std::string& error) {
    const std::string folder = FolderOf(path);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(error, "cannot open the folder " + folder);
    }
    return Sync(fd, folder, error);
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

}  // namespace converter
