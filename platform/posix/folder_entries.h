#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// What the hidden temporary files of a folder are made of: names nobody types
// by chance, and the walk over a folder's entries that finds them again.
namespace posix {

// length symbols of alphabet, drawn from the kernel's random source (from
// the process id and the clock where it fails).
std::string RandomName(std::size_t length, std::string_view alphabet);

// Calls visit with the name of each entry of the open folder ("." and ".."
// included), on a descriptor of its own so that folderFd stays where it is;
// nothing when the folder cannot be read.
void ForEachEntryName(int folderFd, const std::function<void(const char* name)>& visit);

}  // namespace posix
