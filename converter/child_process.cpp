/*
 * Starts a program by fork and exec and waits for its end in one of two ways. One way leaves the
 * child this process's output and sleeps on blocked signals, so a single loop sees both the
 * child's end and a termination request. The other reads the child's output through a pipe until
 * it closes, then collects the exit status. A failed exec shows up only as exit status 127, since
 * the fork itself succeeded.
 */
#include "converter/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace converter {
namespace {

constexpr int kExecFailedStatus = 127;
constexpr int kSignalStatusBase = 128;

sigset_t TerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void IgnoreChildSignal(int) {}

// The pointers refer into argv's own strings, so argv must outlive them unchanged. execv needs the
// closing null.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& argument : argv) {
        pointers.push_back(const_cast<char*>(argument.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// In the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void ExecChild(char* const* argv, pid_t parent, int outputFd, bool quietErrors) {
    // Without this, a parent killed outright would leave FFmpeg running and
    // the program's pipe open.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before prctl took effect sends no death signal; the changed parent id
    // reveals it.
    if (getppid() != parent) {
        _exit(kExecFailedStatus);
    }
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        if (quietErrors) {
            dup2(devNull, STDERR_FILENO);
        }
    }
    if (outputFd >= 0) {
        dup2(outputFd, STDOUT_FILENO);
    }
    // The signal mask survives exec, so the held SIGINT and SIGTERM would stay blocked in the new
    // program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(argv[0], argv);
    constexpr char kMessage[] = "avformat.dll: cannot run ";
    write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    write(STDERR_FILENO, argv[0], strlen(argv[0]));
    write(STDERR_FILENO, "\n", 1);
    _exit(kExecFailedStatus);
}

// A child killed by SIGTERM (15) gives 128 + 15 = 143.
int StatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    return kSignalStatusBase + WTERMSIG(waitStatus);
}

pid_t StartChild(const std::vector<std::string>& argv, int outputFd, bool quietErrors) {
    // Built before the fork, as allocating memory in the child is not async-signal-safe.
    const std::vector<char*> pointers = ArgumentPointers(argv);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        ExecChild(pointers.data(), parent, outputFd, quietErrors);
    }
    return child;
}

}  // namespace

void HoldTerminationSignals() {
    const sigset_t set = TerminationSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

std::optional<ChildResult> RunForwardingSignals(const std::vector<std::string>& argv,
                                                std::string& error) {
    // SIGCHLD is held too and taken by sigwaitinfo, so that a child's end and
    // a request that come together are never missed.
    struct sigaction onChild {};
    onChild.sa_handler = IgnoreChildSignal;
    onChild.sa_flags = SA_NOCLDSTOP;
    sigaction(SIGCHLD, &onChild, nullptr);
    sigset_t waitFor = TerminationSignals();
    sigaddset(&waitFor, SIGCHLD);
    // Must precede the fork: a quick child's SIGCHLD would otherwise go to the empty handler,
    // leaving the loop waiting.
    sigprocmask(SIG_BLOCK, &waitFor, nullptr);

    const pid_t child = StartChild(argv, -1, false);
    if (child < 0) {
        error = std::string("cannot start ") + argv.front() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    ChildResult result;
    for (;;) {
        siginfo_t info{};
        const int signal = sigwaitinfo(&waitFor, &info);
        if (signal == SIGCHLD) {
            int waitStatus = 0;
            // WNOHANG keeps a SIGCHLD that is not about this child's end from blocking the loop.
            if (waitpid(child, &waitStatus, WNOHANG) == child) {
                result.status = StatusOf(waitStatus);
                return result;
            }
        } else if (signal > 0 && result.forwardedSignal == 0) {
            kill(child, signal);
            result.forwardedSignal = signal;
        }
    }
}

std::optional<std::string> CaptureOutput(const std::vector<std::string>& argv) {
    int fds[2];
    // dup2 clears close-on-exec on the copy, so only the child's standard output stays open across
    // exec.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t child = StartChild(argv, fds[1], true);
    // While this write end stayed open, read would never report the end of output.
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(fds[0], buffer, sizeof buffer);
        if (count > 0) {
            output.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    // Closed before the wait, so that after a read error a child still writing cannot block on a
    // full pipe.
    close(fds[0]);
    int waitStatus = 0;
    while (waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(waitStatus) || WEXITSTATUS(waitStatus) != 0) {
        return std::nullopt;
    }
    return output;
}

}  // namespace converter
