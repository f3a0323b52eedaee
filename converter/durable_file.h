#pragma once

#include <string>

// The steps that make a finished result safe to put in place: its data on the
// disk before the rename, the rename itself on the disk after it, and the
// permissions the user had given the file it replaces. Each returns false
// with `error` set to what the system said.
namespace converter {

// fsync of the file: a full disk or a failing device shows here at the
// latest, before the result replaces anything.
bool FlushFile(const std::string& path, std::string& error);

// fsync of the folder that holds `path`, so that a rename into it survives a
// crash.
bool FlushFolderOf(const std::string& path, std::string& error);

// Gives `temporary` the mode of the file it is about to replace, or, when
// `destination` does not exist, the mode FFmpeg would give a new file: 0666
// less the umask.
bool TakeOverMode(const std::string& temporary, const std::string& destination, std::string& error);

// Gives `temporary` the mode FFmpeg would give a new file.
bool TakeNewFileMode(const std::string& temporary, std::string& error);

}  // namespace converter
