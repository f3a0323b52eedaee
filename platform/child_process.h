#pragma once

#include <sys/types.h>

#include <QStringList>
#include <cstddef>
#include <functional>

namespace platform {

// How a child process ended.
struct ExitStatus {
    bool exited = false;  // ended through exit(); otherwise killed by a signal
    int code = 0;         // the exit status, or the number of the signal
};

// A program started with its standard output and standard error on one pipe
// that we read without blocking, standard input on /dev/null, in a session
// (and so a process group) of its own with no terminal. It inherits our
// environment and working directory and none of our other descriptors.
class ChildProcess {
  public:
    enum class Pipe { Open, Closed };

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child that is still running is abandoned (see Abandon).
    ~ChildProcess();

    // Starts arguments[0] with the whole list as its argument vector; never
    // through a shell. Returns 0, or the errno value that says why it failed.
    int Start(const QStringList& arguments);

    bool IsStarted() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // The group that holds the child and what it starts; the child leads it.
    pid_t ProcessGroup() const { return pid_; }
    // The read end of the output pipe, or -1 once it is closed.
    int OutputDescriptor() const { return output_; }

    // Reads what the pipe holds right now (bounded by the pipe's capacity, so
    // a writer that never pauses cannot keep us here), handing each piece to
    // sink. Closed once every holder of the write end has closed it.
    Pipe ReadAvailable(const std::function<void(const char*, std::size_t)>& sink);

    // Whether the child has ended. It is not reaped yet, so its process id
    // (and so the group's id) stays ours until Reap.
    bool HasExited() const;
    // Closes the pipe and collects the child's status; call after HasExited.
    ExitStatus Reap();

    // Lets a running child go on by itself: its output is still read (and
    // dropped) in the background until the pipe closes, then the child is
    // collected, so neither a descriptor nor a zombie stays behind.
    void Abandon();

  private:
    void CloseOutput();

    pid_t pid_ = -1;
    int output_ = -1;
    bool closed_ = false;
};

}  // namespace platform
