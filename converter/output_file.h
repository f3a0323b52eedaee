#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "converter/temporary_registry.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/result.h"

namespace converter {

// A hidden file with the destination's extension in the destination's folder,
// named as protocol/temporary_name.h says. FFmpeg writes into it; only a
// checked result is moved onto the destination, so a failed or cancelled run
// leaves an existing file as it was.
//
// The tool holds an flock on the file while it lives, and enters it in the
// user's registry before FFmpeg starts. A file is what a killed run left only
// when it has the naming, is entered in the registry as that very file and
// name, and its lock can be taken; the next run into the folder then removes
// it. The input of the run is never removed, nor any file another tool holds
// locked (each tool holds a shared lock on its input). The folder is held
// open from the start, so the file is removed even after the folder was
// renamed.
class TemporaryOutput {
  public:
    // KeepBoth: an existing destination stays, and the result takes the
    // first free name of protocol/numbered_name.h beside it.
    enum class Replace { Yes, No, KeepBoth };

    // Fails when the folder takes no new file. `source` is the run's input.
    static posix::Result<TemporaryOutput> Create(const std::string& destination,
                                                 const std::string& source,
                                                 TemporaryRegistry registry);

    // Takes over a piece an earlier run left (see segmented_run.h): a file of
    // ours in `folder` of the naming, entered in the registry under `name`,
    // that no one holds locked. It then is ours as if made by Create.
    static posix::Result<TemporaryOutput> Reopen(const std::string& folder, const std::string& name,
                                                 TemporaryRegistry registry);

    TemporaryOutput(TemporaryOutput&& other) noexcept = default;
    TemporaryOutput& operator=(TemporaryOutput&&) = delete;
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;
    // Removes the file unless it was committed (see Discard).
    ~TemporaryOutput();

    // Absolute.
    std::string Path() const { return folder_ + "/" + name_; }

    // Fails when the destination's folder is no longer the one the file was
    // made in: it was moved or replaced during the run.
    posix::Status FolderUnmoved() const;

    // The file's data on the disk: a full disk shows here at the latest.
    posix::Status Flush() const;

    // Gives the file the replaced destination's mode (or a new file's), moves
    // it onto the destination and puts the rename on the disk. Fails, leaving
    // the file to Discard, when the folder is no longer the one the
    // destination names, or, with Replace::No, when the destination exists by
    // then (DestinationKept tells). Whether a name is free is decided by the
    // move itself, so a file that appears meanwhile is never replaced.
    posix::Status Commit(Replace replace);
    bool DestinationKept() const { return destinationKept_; }
    // Absolute: where Commit put the result.
    std::string CommittedPath() const { return folder_ + "/" + committedName_; }

    // Removes the file; fails, naming it, when it cannot be removed.
    posix::Status Discard();
    // Lets the file go without removing it, still entered in the registry,
    // for a later run to Reopen.
    void Keep();
    // The file as it is now; empty once removed or let go.
    std::optional<struct stat> Status() const;

  private:
    TemporaryOutput(std::string folder, posix::Descriptor folderFd, std::string name,
                    posix::Descriptor file, std::string destinationName,
                    TemporaryRegistry registry);
    posix::Status MoveOnto(const std::string& destination, Replace replace);
    posix::Status MoveBesideExisting(const std::string& destination);

    std::string folder_;
    posix::Descriptor folderFd_;
    std::string name_;  // empty once committed or removed
    posix::Descriptor file_;
    std::string destinationName_;
    std::string committedName_;
    TemporaryRegistry registry_;
    bool destinationKept_ = false;
};

// Removes `name` from the folder open as `folderFd` when it is what a killed
// run left there (see TemporaryOutput); `source`, the run's input, never.
void RemoveLeftover(int folderFd, const char* name, const struct stat* source,
                    const TemporaryRegistry& registry);

}  // namespace converter
