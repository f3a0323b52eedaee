#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/posix/result.h"

namespace converter {

// The temporary files this user's tools have made and not yet removed: one
// entry a file, named after the file's device and inode and holding its name.
// A file in an output folder is only ever taken for a leftover when it is
// entered here, so a user's file of a similar name, a copy of a leftover or
// any other job's input never is.
class TemporaryRegistry {
  public:
    // "$XDG_STATE_HOME/quorvane/temporaries", XDG_STATE_HOME defaulting to
    // "$HOME/.local/state"; empty when neither is set to an absolute path.
    static std::string DefaultFolder(const char* stateHome, const char* home);

    // An empty folder keeps no entries: no file is then ever taken for a leftover.
    explicit TemporaryRegistry(std::string folder) : folder_(std::move(folder)) {}

    // Enters the file (as fstat gave it) under its name, creating the folder.
    posix::Status Enter(const struct stat& file, std::string_view name) const;
    // Whether that very file was entered under that name.
    bool Holds(const struct stat& file, std::string_view name) const;
    void Leave(const struct stat& file) const;

  private:
    std::string EntryPath(const struct stat& file) const;

    std::string folder_;
};

}  // namespace converter
