/*
 * Compares two paths by cleaned spelling or by what stat reports, and tells from a file's mode
 * whether it can be converted.
 */
#include "platform/posix/file_identity.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace posix {
namespace {

std::filesystem::path Cleaned(const std::string& path) {
    std::error_code ignored;
    // Works on the text alone once the path is absolute, so "a/../b" loses "a/.." even where a is
    // a symbolic link.
    return std::filesystem::absolute(path, ignored).lexically_normal();
}

}  // namespace

bool IsSameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    // stat follows symbolic links, so a link and its target give the same pair; a path that cannot
    // be examined matches nothing, not even itself.
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsSamePathOrFile(const std::string& first, const std::string& second) {
    return Cleaned(first) == Cleaned(second) || IsSameFile(first, second);
}

bool IsConvertibleKind(mode_t mode) {
    return S_ISREG(mode) || S_ISBLK(mode);
}

}  // namespace posix
