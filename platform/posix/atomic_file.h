#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/posix/result.h"

// Putting files on the disk so that a crash or a power loss at any moment
// leaves either the old or the new content, never a mixture.
namespace posix {

// fsync of the file: a full disk or a failing device shows here at the latest.
Status SyncFile(const std::string& path);

// fsync of the folder that holds `path`, so that a rename into it survives a
// crash.
Status SyncFolderOf(const std::string& path);

// Makes the missing folders on the way to the file at `path`, private (0700),
// as ReplaceFile does.
Status MakeFoldersOf(const std::string& path);

// The points of ReplaceFile between which a crash leaves the old content
// (before Renamed) or the new one (from Renamed on).
enum class ReplaceStep {
    Written,  // the new content is in the hidden temporary file
    Synced,   // and on the disk
    Renamed,  // the temporary file now has the file's name; the folder is not synced yet
};
// "written", "synced" or "renamed".
const char* ReplaceStepName(ReplaceStep step);

// Replaces the content of the file at `path` as one step: the content goes
// into a hidden temporary file in the same folder (".<name>.XXXXXX", mode
// 0600), is synced, renamed onto `path`, and the folder is synced. Missing
// folders on the way are made, private (0700). A temporary file that an
// earlier call left behind when it was killed is removed; one that another
// call is still writing is left alone.
//
// `reached` is told each step as it is passed; only tests listen, to stop the
// process there.
Status ReplaceFile(const std::string& path, std::string_view content,
                   const std::function<void(ReplaceStep)>& reached = {});

// Removes `name` from the folder open as `folderFd` when it is a regular file
// (not a link) of ours whose flock nobody holds: a temporary file its writer,
// killed, left behind. A living writer holds its temporary file locked.
// Whether it was removed.
bool RemoveAbandonedFile(int folderFd, const std::string& name);

}  // namespace posix
