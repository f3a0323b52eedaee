#pragma once

#include <optional>
#include <string>

namespace converter {

// True when both paths exist and name the same file: the same path, another
// spelling of it, a symbolic or a hard link.
bool IsSameFile(const std::string& first, const std::string& second);

// A hidden file with the destination's extension in the destination's folder.
// FFmpeg writes into it; only a finished conversion is moved onto the
// destination, so a failed or cancelled one leaves an existing file as it was.
class TemporaryOutput {
  public:
    // Empty, with `error` set, when the folder takes no new file.
    static std::optional<TemporaryOutput> Create(const std::string& destination,
                                                 std::string& error);

    TemporaryOutput(TemporaryOutput&& other) noexcept;
    TemporaryOutput& operator=(TemporaryOutput&&) = delete;
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;
    // Removes the file unless it was committed.
    ~TemporaryOutput();

    const std::string& Path() const { return path_; }

    // Moves the file onto the destination; false, with `error` set, when that
    // fails (the file is then removed).
    bool Commit(std::string& error);

  private:
    TemporaryOutput(std::string path, std::string destination);
    void Remove();

    std::string path_;
    std::string destination_;
};

}  // namespace converter
