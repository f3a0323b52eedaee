#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/result.h"

// Processes are started by hand rather than with QProcess: Qt 6.4 (Debian 12)
// offers no way to give the child a session of its own or to close the
// descriptors it would inherit, and a QProcess kills its child when it is
// destroyed, while a converter the engine lets go must run on to its end.
namespace posix {

// How a child process ended.
struct ChildStatus {
    bool exited = false;  // ended through exit(); otherwise killed by a signal
    int code = 0;         // the exit status, or the number of the signal

    // The figure a shell reports: the exit status, or 128 + the signal.
    int ShellCode() const { return exited ? code : 128 + code; }
};

// Where the child's standard output and standard error go. Its standard
// input is always /dev/null.
enum class ChildOutput {
    SharedPipe,  // both into one pipe that we read
    // Standard output into the pipe, standard error into a second one, so
    // that what the child writes on the one can never pass for the other.
    SeparatePipes,
    OutputPipe,  // standard output into the pipe, standard error dropped
    Inherited,   // both are ours
    File,        // both into ChildOptions::outputFile, created or emptied
};

enum class ChildGroup {
    Inherited,  // stays in our process group, so a terminal's Ctrl-C reaches it
    // Leads a group of its own, as a job of a shell does, but stays in our
    // session: the kernel's autogroup then schedules it with the user's other
    // programs instead of as a group of its own.
    OwnGroup,
    OwnSession,  // leads a session (and group) of its own, with no terminal
};

// A descriptor of ours that the child gets under the number `childs`, after
// its standard streams are connected: {pipe, 2} replaces its standard error.
struct PassedDescriptor {
    int ours;
    int childs;
};

inline constexpr int kLowPriorityNice = 10;

struct ChildOptions {
    ChildOutput output = ChildOutput::SharedPipe;
    std::string outputFile;
    ChildGroup group = ChildGroup::OwnSession;
    // Sent endsWithUsSignal when the thread that started it ends, so that a
    // parent killed outright leaves no child running on.
    bool endsWithUs = false;
    // SIGKILL for a child that must simply go; SIGTERM for one that has its
    // own work to undo first.
    int endsWithUsSignal = SIGKILL;
    // Nice at least kLowPriorityNice and the idle I/O class, inherited by
    // whatever it starts: a batch takes only what the desktop leaves.
    bool lowPriority = false;
    // "NAME=VALUE" entries that replace or add to our environment.
    std::vector<std::string> environment;
    // Kept open in the child besides its standard streams.
    std::vector<PassedDescriptor> passed;
};

// A program started from an argument vector, never through a shell. It
// inherits our working directory and, apart from its standard streams, none
// of our descriptors; its signals start with their default actions, unblocked.
// The child shares our memory until it runs the program (as posix_spawn
// does), so starting it costs the same however large this process has grown.
class ChildProcess {
  public:
    enum class Pipe { Open, Closed };

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child that is still running is abandoned (see Abandon).
    ~ChildProcess();

    // Starts argv[0] with the whole list as its argument vector. Fails with
    // the system's reason when the program cannot be run at all.
    Status Start(const std::vector<std::string>& argv, const ChildOptions& options = {});

    bool IsStarted() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // The group the child leads when started with a group or session of its own.
    pid_t ProcessGroup() const { return pid_; }
    // The read end of the output pipe, or -1 when there is none (any more).
    int OutputDescriptor() const { return output_; }
    // The read end of the standard error pipe of SeparatePipes, or -1.
    int ErrorDescriptor() const { return error_; }
    // Becomes readable once the child has ended, whoever still holds its
    // pipe; -1 when the system offers no such descriptor, or after Reap.
    int ExitDescriptor() const { return exitWatch_; }

    // Reads what the pipe holds right now, without waiting (bounded by the
    // pipe's capacity, so a writer that never pauses cannot keep us here),
    // handing each piece to sink. Closed once every writer has closed it.
    Pipe ReadAvailable(const std::function<void(const char*, std::size_t)>& sink);
    // ReadAvailable for the standard error pipe of SeparatePipes.
    Pipe ReadErrorAvailable(const std::function<void(const char*, std::size_t)>& sink);
    // ReadAvailable, after waiting until there is something to read.
    Pipe ReadWaiting(const std::function<void(const char*, std::size_t)>& sink);
    // The same, but waiting at most `limit`: Open with nothing read when it passed.
    Pipe ReadWaiting(const std::function<void(const char*, std::size_t)>& sink,
                     std::chrono::milliseconds limit);
    // Waits for and returns everything until the pipe closes.
    std::string ReadToEnd();

    // Whether the child has ended. It is not collected yet, so its process id
    // (and so its group's id) stays ours until Reap.
    bool HasExited() const;
    // Waits at most `limit` for the child's end; whether it has ended.
    bool WaitForExit(std::chrono::milliseconds limit) const;
    // Closes the pipes and collects the child's status, waiting for its end.
    ChildStatus Reap();
    // The status when the child has ended (and is then collected), else empty.
    std::optional<ChildStatus> ReapIfEnded();

    // Sends signal to the child itself; false when it is gone.
    bool Signal(int signal) const;

    // Lets a running child go on by itself: its output is still read (and
    // dropped) in the background until the pipes close, then the child is
    // collected, so neither a descriptor nor a zombie stays behind.
    void Abandon();

  private:
    void CloseOutput();
    void CloseExitWatch();

    pid_t pid_ = -1;
    int output_ = -1;
    int exitWatch_ = -1;
    int error_ = -1;
    // The writers are gone; the descriptor stays open until Reap, so that its
    // number is not reused while a watcher may still hold it.
    bool closed_ = true;
    bool errorClosed_ = true;
};

}  // namespace posix
