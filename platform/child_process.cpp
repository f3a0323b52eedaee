/*
 * Runs a program through posix_spawn and passes on what it writes. Start fills pid_, output_ and
 * closed_ only once the spawn has worked; after that the owner alternates ReadAvailable and
 * HasExited, and ends with Reap. A child stays uncollected, and its process id reserved, until
 * Reap or Abandon waits for it, and both leave pid_ at -1 so that it is waited for once. Abandon,
 * which the destructor also calls, hands the rest of that work to a detached thread.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// A larger pipe lets a talkative child write longer without waiting for us.
constexpr int kPipeCapacity = 1 << 20;
constexpr std::size_t kReadPiece = 64 * 1024;

class SpawnSetup {
  public:
    explicit SpawnSetup(int writeEnd) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // The child performs these actions in the order they were added. The copies on 1 and 2
        // lose close-on-exec and so survive the exec, and closing the higher numbers has to come
        // last because writeEnd is normally among them.
        posix_spawn_file_actions_adddup2(&actions_, writeEnd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions_, writeEnd, STDERR_FILENO);
        // Descriptors that others opened without close-on-exec do not leak either.
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);

        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        // Blocked and ignored signals are inherited across exec. With an empty mask and default
        // actions, a signal we block or ignore still works in the child.
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        // Each attribute counts only when its flag is set here. SETSID makes the child the leader
        // of its group, which is why ProcessGroup can return the process id.
        posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

void CloseDescriptor(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Returns pid once the child is collected, 0 when WNOHANG finds it still running, and a negative
// value on failure; an interrupted wait is simply repeated.
pid_t WaitFor(pid_t pid, int* status, int options) {
    pid_t result;
    do {
        result = ::waitpid(pid, status, options);
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace

ChildProcess::~ChildProcess() {
    Abandon();
}

int ChildProcess::Start(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        return ENOENT;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return errno;
    }
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    ::fcntl(ends[0], F_SETPIPE_SZ, kPipeCapacity);

    // argv only points into these byte arrays, so both vectors have to live until posix_spawn has
    // returned.
    std::vector<QByteArray> encoded;
    encoded.reserve(arguments.size());
    for (const QString& argument : arguments) {
        encoded.push_back(QFile::encodeName(argument));
    }
    std::vector<char*> argv;
    for (QByteArray& argument : encoded) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    int error = 0;
    {
        SpawnSetup setup(ends[1]);
        // posix_spawn returns the error number itself, and it takes argv.front() as a path without
        // searching PATH.
        error = ::posix_spawn(&pid, argv.front(), setup.actions(), setup.attributes(), argv.data(),
                              environ);
    }
    ::close(ends[1]);
    // Our copy of the write end is closed by now in either case. While it was open, read could
    // never report the end of the output.
    if (error != 0) {
        ::close(ends[0]);
        return error;
    }
    pid_ = pid;
    output_ = ends[0];
    closed_ = false;
    return 0;
}

ChildProcess::Pipe ChildProcess::ReadAvailable(
    const std::function<void(const char*, std::size_t)>& sink) {
    if (output_ < 0 || closed_) {
        return Pipe::Closed;
    }
    const int capacity = ::fcntl(output_, F_GETPIPE_SZ);
    // The budget is checked before each read: with a capacity of 1 MiB, 16 full pieces of 64 KiB
    // end the loop. When the capacity is unknown, one full piece does.
    const std::size_t budget = capacity > 0 ? std::size_t(capacity) : kReadPiece;
    char piece[kReadPiece];
    std::size_t total = 0;
    while (total < budget) {
        const ssize_t count = ::read(output_, piece, sizeof piece);
        if (count > 0) {
            sink(piece, std::size_t(count));
            total += std::size_t(count);
        } else if (count == 0) {
            closed_ = true;
            return Pipe::Closed;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN) {
            // The pipe is empty but somebody still holds its write end, so more may come.
            break;
        } else {
            // Any other read error counts as the end, so a caller that reads until Closed does not
            // loop on it.
            closed_ = true;
            return Pipe::Closed;
        }
    }
    return Pipe::Open;
}

bool ChildProcess::HasExited() const {
    if (pid_ <= 0) {
        return true;
    }
    siginfo_t info{};
    // WNOWAIT leaves the child for Reap to collect. While it still runs, WNOHANG succeeds at once
    // and si_pid keeps its 0, so the comparison below gives false.
    if (::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return true;  // nothing left to wait for
    }
    return info.si_pid == pid_;
}

// Blocks until the end of a child that still runs. Without a child, the result keeps its defaults,
// exited false and code 0.
ExitStatus ChildProcess::Reap() {
    CloseOutput();
    ExitStatus result;
    if (pid_ <= 0) {
        return result;
    }
    int status = 0;
    if (WaitFor(pid_, &status, 0) == pid_) {
        if (WIFEXITED(status)) {
            result.exited = true;
            result.code = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result.code = WTERMSIG(status);
        }
    }
    pid_ = -1;
    return result;
}

void ChildProcess::Abandon() {
    const pid_t pid = pid_;
    pid_ = -1;
    if (!closed_ && pid > 0) {
        // Keep reading, so the child can go on writing to its output as before;
        // once every writer is gone, collect the child.
        const int output = output_;
        output_ = -1;
        closed_ = true;
        ::fcntl(output, F_SETFL, 0);
        std::thread([pid, output] {
            char piece[kReadPiece];
            for (;;) {
                const ssize_t count = ::read(output, piece, sizeof piece);
                // EAGAIN would end this loop too, which is why O_NONBLOCK is cleared before the
                // thread starts. The thread holds its own copies of pid and output because the
                // object may be gone by then.
                if (count == 0 || (count < 0 && errno != EINTR)) {
                    break;
                }
            }
            ::close(output);
            WaitFor(pid, nullptr, 0);
        }).detach();
        return;
    }
    CloseOutput();
    // Only a result of 0, still running, needs a thread to wait; otherwise the child has just been
    // collected.
    if (pid > 0 && WaitFor(pid, nullptr, WNOHANG) == 0) {
        std::thread([pid] { WaitFor(pid, nullptr, 0); }).detach();
    }
}

void ChildProcess::CloseOutput() {
    CloseDescriptor(output_);
    closed_ = true;
}

}  // namespace platform
