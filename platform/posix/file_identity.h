#pragma once

#include <string>

namespace posix {

// Both paths exist and name one file on disk (same device and inode): the
// same path, another spelling of it, a symbolic or a hard link.
bool IsSameFile(const std::string& first, const std::string& second);

// IsSameFile, or the two are one path once made absolute and cleaned of "."
// and ".." steps, which holds even before the file exists.
bool IsSamePathOrFile(const std::string& first, const std::string& second);

}  // namespace posix
