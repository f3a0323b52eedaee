#pragma once

#include <string>
#include <string_view>

#include "platform/posix/descriptor.h"
#include "platform/posix/result.h"

namespace converter {

// A hidden file with the destination's extension in the destination's folder,
// named ".<stem>.quorvane-XXXXXX<ext>". FFmpeg writes into it; only a checked
// result is moved onto the destination, so a failed or cancelled run leaves
// an existing file as it was.
//
// The tool holds an flock on the file while it lives. A file of this naming
// whose lock can be taken has no living owner: it is what a killed run left,
// and the next run into the folder removes it. The folder is held open from
// the start, so the file is removed even after the folder was renamed.
class TemporaryOutput {
  public:
    // Fails when the folder takes no new file.
    static posix::Result<TemporaryOutput> Create(const std::string& destination);

    TemporaryOutput(TemporaryOutput&& other) noexcept = default;
    TemporaryOutput& operator=(TemporaryOutput&&) = delete;
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;
    // Removes the file unless it was committed.
    ~TemporaryOutput();

    // Absolute.
    std::string Path() const { return folder_ + "/" + name_; }

    // Fails when the destination's folder is no longer the one the file was
    // made in: it was moved or replaced during the run.
    posix::Status FolderUnmoved() const;

    // The file's data on the disk: a full disk shows here at the latest.
    posix::Status Flush() const;

    // Gives the file the replaced destination's mode (or a new file's), moves
    // it onto the destination and puts the rename on the disk. Fails, and
    // removes the file, when the folder is no longer the one the destination
    // names.
    posix::Status Commit();

  private:
    TemporaryOutput(std::string folder, posix::Descriptor folderFd, std::string name,
                    posix::Descriptor file, std::string destinationName);
    void Remove();

    std::string folder_;
    posix::Descriptor folderFd_;
    std::string name_;  // empty once committed or removed
    posix::Descriptor file_;
    std::string destinationName_;
};

// The line that tells the program the temporary file's path before FFmpeg
// starts: "quorvane-temporary <path>", line feed included; see
// converter_tool.h.
std::string TemporaryAnnouncement(const std::string& path);

// `text` as one word of the tool's lines: every byte outside 0x21..0x7E and
// '%' written as %XX.
std::string EscapedWord(std::string_view text);

}  // namespace converter
