/*
 * Cuts a path at its last slash, one function keeping what stands before it and the other what
 * follows.
 */
#include "platform/posix/path_parts.h"

namespace posix {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // "/a" gives "/", where the plain cut would leave nothing; "/a/b" gives "/a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // A trailing slash leaves an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace posix
