#pragma once

#include <QString>

namespace platform {

// Both paths exist and name one file on disk (same device and inode), through
// links or other spellings alike.
bool AreSameFileOnDisk(const QString& first, const QString& second);

}  // namespace platform
