#pragma once

#include <sys/types.h>

#include <string>

namespace posix {

// Both paths exist and name one file on disk (same device and inode): the
// same path, another spelling of it, a symbolic or a hard link.
bool IsSameFile(const std::string& first, const std::string& second);

// IsSameFile, or the two are one path once made absolute and cleaned of "."
// and ".." steps, which holds even before the file exists.
bool IsSamePathOrFile(const std::string& first, const std::string& second);

// A conversion reads its input to the end, so only a regular file or a block
// device will do; a named pipe, socket, terminal or directory may block for
// ever or never end. Told from stat alone: opening a named pipe, even just to
// check it, and closing it again kills the program writing into it.
bool IsConvertibleKind(mode_t mode);

}  // namespace posix
