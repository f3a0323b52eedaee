#pragma once

#include <string>

// A path's folder and its last name, split at its last slash without touching
// the file system.
namespace posix {

// "." for a bare name, "/" for a name at the root.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace posix
