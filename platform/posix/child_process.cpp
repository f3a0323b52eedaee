#include "platform/posix/child_process.h"

#include <fcntl.h>
#include <linux/ioprio.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

#include "platform/posix/descriptor.h"

extern char** environ;

namespace posix {
namespace {

// A larger pipe lets a talkative child write longer without waiting for us.
constexpr int kPipeCapacity = 1 << 20;
constexpr std::size_t kReadPiece = 64 * 1024;
constexpr int kExecFailedStatus = 127;
constexpr std::chrono::milliseconds kExitLookInterval{10};
// The child runs on a stack of its own until exec; it needs little.
constexpr std::size_t kChildStackSize = 256 * 1024;

std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        bool replaced = false;
        for (const std::string& override : overrides) {
            replaced = replaced || NameOf(override) == NameOf(text);
        }
        if (!replaced) {
            merged.push_back(text);
        }
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

pid_t WaitFor(pid_t pid, int* status, int options) {
    pid_t result;
    do {
        result = ::waitpid(pid, status, options);
    } while (result < 0 && errno == EINTR);
    return result;
}

// Waits until fd is readable or timeout (in milliseconds, -1: no limit) has passed.
void PollReadable(int fd, int timeout) {
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, timeout) < 0 && errno == EINTR) {
    }
}

// A limit as poll takes it.
int PollTimeout(std::chrono::milliseconds limit) {
    const auto clamped = std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, INT_MAX);
    return static_cast<int>(clamped);
}

ChildStatus Decode(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return {true, WEXITSTATUS(waitStatus)};
    }
    return {false, WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0};
}

// Everything the child needs, prepared before it starts: it shares our
// memory, and other threads of ours go on meanwhile, so it makes only system
// calls (no allocation, no lock, no library code of ours) and writes nothing
// but execError and passedCopies.
struct ExecPlan {
    char* const* argv;
    char* const* envp;
    ChildOutput output;
    ChildGroup group;
    bool endsWithUs;
    int endsWithUsSignal;
    bool lowPriority;
    const char* outputFile;
    pid_t parent;
    int pipeWriteEnd;       // -1 without a pipe
    int errorPipeWriteEnd;  // -1 without a second pipe
    const PassedDescriptor* passed;
    std::size_t passedCount;
    // The lowest descriptor number no passed descriptor is to get.
    int firstFree;
    // Room for the passed descriptors while they are moved out of the way.
    int* passedCopies;
    // The errno of a failed exec; we read it once the child has gone on.
    int execError = 0;
};

// The child's code runs on a stack of its own that the sanitizers know
// nothing of, in memory it shares with us: it is left uninstrumented.
#define QUORVANE_CHILD_CODE __attribute__((no_sanitize("address", "undefined")))

// Failures are ignored: a child already at a lower priority keeps it.
QUORVANE_CHILD_CODE void LowerPriority() {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && nice < kLowPriorityNice) {
        ::setpriority(PRIO_PROCESS, 0, kLowPriorityNice);
    }
    ::syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, 0, IOPRIO_PRIO_VALUE(IOPRIO_CLASS_IDLE, 0));
}

QUORVANE_CHILD_CODE void ConnectStreams(const ExecPlan& plan) {
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDIN_FILENO);
    switch (plan.output) {
        case ChildOutput::SharedPipe:
            ::dup2(plan.pipeWriteEnd, STDOUT_FILENO);
            ::dup2(plan.pipeWriteEnd, STDERR_FILENO);
            break;
        case ChildOutput::SeparatePipes:
            ::dup2(plan.pipeWriteEnd, STDOUT_FILENO);
            ::dup2(plan.errorPipeWriteEnd, STDERR_FILENO);
            break;
        case ChildOutput::OutputPipe:
            ::dup2(plan.pipeWriteEnd, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
            break;
        case ChildOutput::Inherited:
            break;
        case ChildOutput::File: {
            const int file =
                ::open(plan.outputFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ::dup2(file, STDOUT_FILENO);
            ::dup2(file, STDERR_FILENO);
            break;
        }
    }
}

int FirstFreeNumber(const ChildOptions& options) {
    int first = STDERR_FILENO + 1;
    for (const PassedDescriptor& passed : options.passed) {
        first = std::max(first, passed.childs + 1);
    }
    return first;
}

// Copies go above every target number first, so that no target overwrites a
// descriptor still to be passed.
QUORVANE_CHILD_CODE void PassDescriptors(const ExecPlan& plan) {
    for (std::size_t i = 0; i < plan.passedCount; ++i) {
        plan.passedCopies[i] = ::fcntl(plan.passed[i].ours, F_DUPFD, plan.firstFree);
    }
    for (std::size_t i = 0; i < plan.passedCount; ++i) {
        ::dup2(plan.passedCopies[i], plan.passed[i].childs);
    }
    // Below the copies, only the targets stay open.
    for (int number = STDERR_FILENO + 1; number < plan.firstFree; ++number) {
        bool target = false;
        for (std::size_t i = 0; i < plan.passedCount; ++i) {
            target = target || plan.passed[i].childs == number;
        }
        if (!target) {
            ::close(number);
        }
    }
}

[[noreturn]] QUORVANE_CHILD_CODE void ExecChild(ExecPlan& plan) {
    if (plan.endsWithUs) {
        ::prctl(PR_SET_PDEATHSIG, plan.endsWithUsSignal);
        if (::getppid() != plan.parent) {
            ::_exit(kExecFailedStatus);
        }
    }
    if (plan.group == ChildGroup::OwnSession) {
        ::setsid();
    } else if (plan.group == ChildGroup::OwnGroup) {
        ::setpgid(0, 0);
    }
    if (plan.lowPriority) {
        LowerPriority();
    }
    ConnectStreams(plan);
    PassDescriptors(plan);
    ::close_range(unsigned(plan.firstFree), UINT_MAX, 0);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        ::sigaction(signal, &byDefault, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(plan.argv[0], plan.argv, plan.envp);
    plan.execError = errno;
    ::_exit(kExecFailedStatus);
}

QUORVANE_CHILD_CODE int StartChild(void* plan) {
    ExecChild(*static_cast<ExecPlan*>(plan));
}

Failure SystemFailure(int error) {
    return Failure{std::strerror(error)};
}

// What fd holds right now, bounded by the pipe's capacity.
ChildProcess::Pipe ReadPipe(int fd, bool& closed,
                            const std::function<void(const char*, std::size_t)>& sink) {
    if (fd < 0 || closed) {
        return ChildProcess::Pipe::Closed;
    }
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    const std::size_t budget = capacity > 0 ? std::size_t(capacity) : kReadPiece;
    char piece[kReadPiece];
    std::size_t total = 0;
    while (total < budget) {
        const ssize_t count = ::read(fd, piece, sizeof piece);
        if (count > 0) {
            sink(piece, std::size_t(count));
            total += std::size_t(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno == EAGAIN) {
            break;
        } else {
            closed = true;
            return ChildProcess::Pipe::Closed;
        }
    }
    return ChildProcess::Pipe::Open;
}

// Reads and drops what the pipes bring until every writer is gone.
void DrainUntilClosed(int output, int error) {
    int fds[2] = {output, error};
    char piece[kReadPiece];
    while (fds[0] >= 0 || fds[1] >= 0) {
        pollfd ready[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i] >= 0 && ready[i].revents != 0) {
                const ssize_t count = ::read(fds[i], piece, sizeof piece);
                if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
                    ::close(fds[i]);
                    fds[i] = -1;
                }
            }
        }
    }
    for (const int fd : fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

}  // namespace

ChildProcess::~ChildProcess() {
    Abandon();
}

Status ChildProcess::Start(const std::vector<std::string>& argv, const ChildOptions& options) {
    if (argv.empty()) {
        return SystemFailure(ENOENT);
    }
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = MergedEnvironment(options.environment);
    const std::vector<char*> argumentPointers = Pointers(arguments);
    const std::vector<char*> environmentPointers = Pointers(environment);

    const bool separate = options.output == ChildOutput::SeparatePipes;
    const bool piped = separate || options.output == ChildOutput::SharedPipe ||
                       options.output == ChildOutput::OutputPipe;
    int ends[2] = {-1, -1};
    if (piped && ::pipe2(ends, O_CLOEXEC) != 0) {
        return SystemFailure(errno);
    }
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    int errorPipeEnds[2] = {-1, -1};
    if (separate && ::pipe2(errorPipeEnds, O_CLOEXEC) != 0) {
        return SystemFailure(errno);
    }
    Descriptor errorPipeReadEnd(errorPipeEnds[0]);
    Descriptor errorPipeWriteEnd(errorPipeEnds[1]);

    std::vector<int> passedCopies(options.passed.size());
    ExecPlan plan{argumentPointers.data(), environmentPointers.data(), options.output,
                  options.group,           options.endsWithUs,         options.endsWithUsSignal,
                  options.lowPriority,     options.outputFile.c_str(), ::getpid(),
                  writeEnd.Get(),          errorPipeWriteEnd.Get(),    options.passed.data(),
                  options.passed.size(),   FirstFreeNumber(options),   passedCopies.data()};
    void* const stack = ::mmap(nullptr, kChildStackSize, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) {
        return SystemFailure(errno);
    }
    // No handler of ours may run in the child before exec replaces it.
    sigset_t all;
    sigfillset(&all);
    sigset_t previous;
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    // What posix_spawn does: no copy of our page tables, which a fork would
    // make and tear down again; this thread waits until the child has run
    // exec or given up. posix_spawn itself can set neither the parent-death
    // signal nor the priorities.
    const pid_t pid = ::clone(StartChild, static_cast<char*>(stack) + kChildStackSize,
                              CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
    const int cloneError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::munmap(stack, kChildStackSize);
    if (pid < 0) {
        return SystemFailure(cloneError);
    }
    writeEnd.Reset();
    errorPipeWriteEnd.Reset();
    if (plan.execError != 0) {
        WaitFor(pid, nullptr, 0);
        return SystemFailure(plan.execError);
    }
    pid_ = pid;
    // The child is not collected before Reap, so the id cannot name another process yet.
    // Through syscall: glibc 2.36 declares pidfd_open without C linkage.
    exitWatch_ = int(::syscall(SYS_pidfd_open, pid, 0));
    if (piped) {
        ::fcntl(readEnd.Get(), F_SETFL, O_NONBLOCK);
        ::fcntl(readEnd.Get(), F_SETPIPE_SZ, kPipeCapacity);
        output_ = readEnd.Release();
        closed_ = false;
    }
    if (separate) {
        ::fcntl(errorPipeReadEnd.Get(), F_SETFL, O_NONBLOCK);
        error_ = errorPipeReadEnd.Release();
        errorClosed_ = false;
    }
    return Done{};
}

ChildProcess::Pipe ChildProcess::ReadAvailable(
    const std::function<void(const char*, std::size_t)>& sink) {
    return ReadPipe(output_, closed_, sink);
}

ChildProcess::Pipe ChildProcess::ReadErrorAvailable(
    const std::function<void(const char*, std::size_t)>& sink) {
    return ReadPipe(error_, errorClosed_, sink);
}

ChildProcess::Pipe ChildProcess::ReadWaiting(
    const std::function<void(const char*, std::size_t)>& sink) {
    if (output_ >= 0 && !closed_) {
        PollReadable(output_, -1);
    }
    return ReadAvailable(sink);
}

ChildProcess::Pipe ChildProcess::ReadWaiting(
    const std::function<void(const char*, std::size_t)>& sink, std::chrono::milliseconds limit) {
    if (output_ >= 0 && !closed_) {
        PollReadable(output_, PollTimeout(limit));
    }
    return ReadAvailable(sink);
}

std::string ChildProcess::ReadToEnd() {
    std::string content;
    const auto append = [&content](const char* data, std::size_t size) {
        content.append(data, size);
    };
    while (ReadWaiting(append) == Pipe::Open) {
    }
    return content;
}

bool ChildProcess::HasExited() const {
    if (pid_ <= 0) {
        return true;
    }
    siginfo_t info{};
    if (::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return true;  // nothing left to wait for
    }
    return info.si_pid == pid_;
}

bool ChildProcess::WaitForExit(std::chrono::milliseconds limit) const {
    if (exitWatch_ >= 0) {
        PollReadable(exitWatch_, PollTimeout(limit));
        return HasExited();
    }
    // Without an exit descriptor, look again now and then.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!HasExited()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kExitLookInterval);
    }
    return true;
}

ChildStatus ChildProcess::Reap() {
    CloseOutput();
    CloseExitWatch();
    ChildStatus result;
    int status = 0;
    if (pid_ > 0 && WaitFor(pid_, &status, 0) == pid_) {
        result = Decode(status);
    }
    pid_ = -1;
    return result;
}

std::optional<ChildStatus> ChildProcess::ReapIfEnded() {
    int status = 0;
    if (pid_ <= 0 || WaitFor(pid_, &status, WNOHANG) != pid_) {
        return std::nullopt;
    }
    pid_ = -1;
    CloseOutput();
    CloseExitWatch();
    return Decode(status);
}

bool ChildProcess::Signal(int signal) const {
    return pid_ > 0 && ::kill(pid_, signal) == 0;
}

void ChildProcess::Abandon() {
    CloseExitWatch();
    const pid_t pid = std::exchange(pid_, -1);
    if (pid > 0 && (!closed_ || !errorClosed_)) {
        // Keep reading, so the child can go on writing to its output as before;
        // once every writer is gone, collect the child.
        const int output = closed_ ? -1 : std::exchange(output_, -1);
        const int error = errorClosed_ ? -1 : std::exchange(error_, -1);
        CloseOutput();
        std::thread([pid, output, error] {
            DrainUntilClosed(output, error);
            WaitFor(pid, nullptr, 0);
        }).detach();
        return;
    }
    CloseOutput();
    if (pid > 0 && WaitFor(pid, nullptr, WNOHANG) == 0) {
        std::thread([pid] { WaitFor(pid, nullptr, 0); }).detach();
    }
}

void ChildProcess::CloseExitWatch() {
    if (exitWatch_ >= 0) {
        ::close(exitWatch_);
        exitWatch_ = -1;
    }
}

void ChildProcess::CloseOutput() {
    for (int* fd : {&output_, &error_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    closed_ = true;
    errorClosed_ = true;
}

}  // namespace posix
