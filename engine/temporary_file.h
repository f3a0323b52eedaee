#pragma once

#include <string>

#include "platform/posix/result.h"

namespace engine {

// Whether path is what the tool's temporary file for destination can be: a
// name of its temporary naming for that destination, in destination's folder.
bool IsTemporaryFileFor(const std::string& path, const std::string& destination);

// Whether path is where the tool may have put the result for destination:
// destination itself, or a numbered name beside it (protocol/numbered_name.h)
// in destination's folder.
bool IsResultFileFor(const std::string& path, const std::string& destination);

// Removes an announced file the tool could not remove itself, but only what
// it can have been (IsTemporaryFileFor, a regular file, not a link). True
// when it removed the file, false when there was nothing of ours to remove;
// fails, naming the file, when it stays.
posix::Result<bool> RemoveLeftTemporary(const std::string& path, const std::string& destination);

}  // namespace engine
