/*
 * Ties a path the tool reported to a job's destination by two tests, its name and its folder, and
 * removes a leftover temporary file only after repeating them.
 */
#include "engine/temporary_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/file_identity.h"
#include "platform/posix/path_parts.h"
#include "protocol/numbered_name.h"
#include "protocol/temporary_name.h"

namespace engine {

using posix::FolderOf;
using posix::NameOf;

bool IsTemporaryFileFor(const std::string& path, const std::string& destination) {
    return protocol::IsTemporaryNameFor(NameOf(path), NameOf(destination)) &&
           posix::IsSameFile(FolderOf(path), FolderOf(destination));
}

bool IsResultFileFor(const std::string& path, const std::string& destination) {
    return protocol::NameNumber(NameOf(path), NameOf(destination)).has_value() &&
           posix::IsSameFile(FolderOf(path), FolderOf(destination));
}

posix::Result<bool> RemoveLeftTemporary(const std::string& path, const std::string& destination) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link under that name is left alone.
    if (!IsTemporaryFileFor(path, destination) || ::lstat(path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode)) {
        // Nothing was removed, yet this is no Failure.
        return false;
    }
    // ENOENT means the file vanished after lstat; it is gone, so that counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return posix::Failure{"cannot remove the temporary file " + path + ": " +
                              std::strerror(errno) + "; remove it yourself"};
    }
    return true;
}

}  // namespace engine
