#pragma once

#include <string>

#include "platform/posix/result.h"

// The steps that make a finished result safe to put in place: its data on the
// disk before the rename, the rename itself on the disk after it, and the
// permissions the user had given the file it replaces. Each fails with what
// the system said.
namespace converter {

// fsync of the file: a full disk or a failing device shows here at the
// latest, before the result replaces anything.
posix::Status FlushFile(const std::string& path);

// fsync of the folder that holds `path`, so that a rename into it survives a
// crash.
posix::Status FlushFolderOf(const std::string& path);

// Gives `temporary` the mode of the file it is about to replace, or, when
// `destination` does not exist, the mode FFmpeg would give a new file: 0666
// less the umask.
posix::Status TakeOverMode(const std::string& temporary, const std::string& destination);

// Gives `temporary` the mode FFmpeg would give a new file.
posix::Status TakeNewFileMode(const std::string& temporary);

}  // namespace converter
