#pragma once

#include <string>

#include "platform/posix/result.h"

namespace converter {

// A hidden file with the destination's extension in the destination's folder.
// FFmpeg writes into it; only a finished conversion is moved onto the
// destination, so a failed or cancelled one leaves an existing file as it was.
class TemporaryOutput {
  public:
    // Fails when the folder takes no new file.
    static posix::Result<TemporaryOutput> Create(const std::string& destination);

    TemporaryOutput(TemporaryOutput&& other) noexcept;
    TemporaryOutput& operator=(TemporaryOutput&&) = delete;
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;
    // Removes the file unless it was committed.
    ~TemporaryOutput();

    const std::string& Path() const { return path_; }

    // Moves the file onto the destination; when that fails, the file is
    // removed.
    posix::Status Commit();

  private:
    TemporaryOutput(std::string path, std::string destination);
    void Remove();

    std::string path_;
    std::string destination_;
};

}  // namespace converter
