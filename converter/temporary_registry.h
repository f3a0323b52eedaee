#pragma once

#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/segment_manifest.h"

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

    // The manifest of a job in segments into `destinationName` in `folder`
    // (see segment_manifest.h); empty without a registry folder.
    std::string ManifestPath(const struct stat& folder, std::string_view destinationName) const;
    // The manifest at `path`, when it reads whole and was written by this user.
    static std::optional<SegmentManifest> ReadManifest(const std::string& path);
    // The pieces that the manifests for destinations in `folder` vouch for:
    // a killed job's finished work, which the sweep of the folder leaves to
    // the job's next run. A manifest older than kManifestLifetime vouches for
    // nothing.
    std::vector<std::string> KeptPieces(const struct stat& folder) const;
    // The names of the manifests (no path) older than kManifestLifetime.
    std::vector<std::string> OldManifests() const;
    const std::string& Folder() const { return folder_; }

    // A job interrupted and never run again leaves its pieces no longer than this.
    static constexpr std::chrono::hours kManifestLifetime{24 * 7};

  private:
    std::string EntryPath(const struct stat& file) const;

    std::string folder_;
};

}  // namespace converter
