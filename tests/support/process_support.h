#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/child_process.h"

// Helpers for the tests that run programs as processes.
namespace test_support {

// A fresh directory, removed with everything in it at the end of the test.
class TemporaryDirectory {
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct ProcessResult {
    // The exit status, or 128 + the signal that ended the process.
    int status = -1;
    // What it wrote to standard output and standard error together.
    std::string output;
};

// A program started without a shell; its standard input is /dev/null and its
// output goes to a file, so nothing it leaves running can hold up the test.
class ChildProgram {
  public:
    // `environment` entries ("NAME=VALUE") replace or add to the test's own.
    // With `ownGroup` it leads a process group of its own, as a job that a
    // terminal sends Ctrl-C to.
    ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::filesystem::path& log,
                 bool ownGroup = false);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t Pid() const { return process_.Pid(); }
    void Signal(int signal) const;
    // To every process of its group, as Ctrl-C does.
    void SignalGroup(int signal) const;
    ProcessResult Wait();

  private:
    posix::ChildProcess process_;
    std::filesystem::path log_;
};

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment,
                         const std::filesystem::path& log);

// Makes the folder take no change, even from root (through the immutable
// flag); false when that cannot be had on this file system.
bool MakeFolderUnwritable(const std::filesystem::path& folder);
// Undoes MakeFolderUnwritable.
void MakeFolderWritable(const std::filesystem::path& folder);

// Polls `condition` until it holds or `timeout` has passed; returns the last
// result. Between two polls it runs `pause`, by default a sleep of 5 ms.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(20),
             const std::function<void()>& pause = {});

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

// The names in a directory, sorted.
std::vector<std::string> DirectoryEntries(const std::filesystem::path& directory);

// A named pipe with a program writing into it, as `cat clip.avi > PATH` does:
// the writer waits for a reader, writes and exits. A check that opens and
// closes the pipe lets it write with no reader left, and SIGPIPE kills it.
class PipeWithWriter {
  public:
    explicit PipeWithWriter(const std::filesystem::path& path);
    ~PipeWithWriter();
    PipeWithWriter(const PipeWithWriter&) = delete;
    PipeWithWriter& operator=(const PipeWithWriter&) = delete;

    // Reads the pipe to its end and collects the writer: its exit status, or
    // 128 + the signal that ended it.
    int WriterStatus();

  private:
    std::filesystem::path path_;
    pid_t writer_ = -1;
};

// The text of a file under /proc, or none when it cannot be read to its end:
// the process it tells of may end at any moment, even while it is read.
std::optional<std::string> ReadProcFile(const std::string& path);

// True while a process with this id exists (a zombie counts as gone).
bool ProcessAlive(pid_t pid);
// True once the process has ended and been collected by its parent: not even
// a zombie is left.
bool ProcessCollected(pid_t pid);

// The state letter from /proc/PID/stat ('R', 'S', 'T' for stopped, 'Z'...),
// or none once the process is gone.
std::optional<char> ProcessState(pid_t pid);

// Each process is stopped (state 'T') when `stopped` says so, else not; one
// that is gone or a zombie counts either way, since it may end while it is
// looked at.
bool ProcessesAre(const std::vector<pid_t>& pids, bool stopped);
// The same for every member of a process group.
bool GroupIs(pid_t group, bool stopped);
// "PID STATE; " for each member of the group, for a failure message.
std::string GroupStates(pid_t group);

// The ids of a process's children.
std::vector<pid_t> ChildrenOf(pid_t pid);

// How many children of this process have ended and wait to be collected.
int ZombieChildCount();

// The full path of a program on PATH, or empty.
std::string ProgramOnPath(const std::string& name);

// Splits on blanks, as the engine does with its option string.
std::vector<std::string> SplitWords(const std::string& text);

}  // namespace test_support
