/*
 * Runs programs as child processes and looks at them from outside, through their log files and
 * /proc. ChildProgram sends output to a file, and Wait reads that file only after reaping the
 * process. The state queries go through StatOf, which parses one reading of /proc/PID/stat; each
 * answer is a snapshot that may be stale at once, and WaitFor exists to poll such conditions.
 * Constructors report a failed set-up to GoogleTest and leave an object that can still be
 * destroyed.
 */
#include "tests/support/process_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/posix/descriptor.h"
#include "platform/posix/process_group.h"

namespace test_support {

TemporaryDirectory::TemporaryDirectory() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string.
    std::string pattern = std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a directory like " << pattern;
        // path_ stays empty, which leaves the destructor nothing to remove.
        return;
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // The error_code overload keeps the destructor from throwing. A folder still made unwritable
    // can survive the removal, so call MakeFolderWritable first.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment,
                           const std::filesystem::path& log, bool ownGroup)
    : log_(log) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    posix::ChildOptions options;
    options.output = posix::ChildOutput::File;
    options.outputFile = log;
    options.group = ownGroup ? posix::ChildGroup::OwnGroup : posix::ChildGroup::Inherited;
    options.environment = environment;
    const posix::Status started = process_.Start(argv, options);
    if (!started) {
        ADD_FAILURE() << "cannot start " << program << ": " << started.Error();
    }
}

// Kills before reaping, because Wait alone would block for as long as the program chose to run.
ChildProgram::~ChildProgram() {
    if (process_.IsStarted()) {
        process_.Signal(SIGKILL);
        Wait();
    }
}

void ChildProgram::Signal(int signal) const {
    process_.Signal(signal);
}

void ChildProgram::SignalGroup(int signal) const {
    if (process_.IsStarted()) {
        ::kill(-process_.ProcessGroup(), signal);
    }
}

// A program that never started keeps status -1. The log is read after the reap, so all that the
// program itself wrote is in it.
ProcessResult ChildProgram::Wait() {
    ProcessResult result;
    if (process_.IsStarted()) {
        result.status = process_.Reap().ShellCode();
    }
    result.output = ReadFile(log_);
    return result;
}

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment,
                         const std::filesystem::path& log) {
    ChildProgram child(program, arguments, environment, log);
    return child.Wait();
}

bool MakeFolderUnwritable(const std::filesystem::path& folder) {
    // Permission bits do not stop root, so root needs the immutable flag instead.
    if (geteuid() != 0) {
        return chmod(folder.c_str(), 0555) == 0;
    }
    const posix::Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    // The present flags are read first so that setting one bit keeps the others.
    if (ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) != 0) {
        return false;
    }
    flags |= FS_IMMUTABLE_FL;
    return ioctl(fd.Get(), FS_IOC_SETFLAGS, &flags) == 0;
}

void MakeFolderWritable(const std::filesystem::path& folder) {
    // Does the work for an ordinary user; on an immutable folder it fails, and clearing the flag
    // below is what counts. The mode becomes 0755 whatever it was before.
    chmod(folder.c_str(), 0755);
    const posix::Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    if (ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd.Get(), FS_IOC_SETFLAGS, &flags);
    }
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
             const std::function<void()>& pause) {
    // A steady clock, so a change of the system time cannot stretch or cut the wait. The condition
    // is tested before the deadline, so it runs at least once even with a zero timeout, and once
    // more after each pause.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (pause) {
            pause();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // Inserting an empty or unopened buffer sets only the fail bit of `content`, so an empty file
    // and a missing one both give an empty string.
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::vector<std::string> DirectoryEntries(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    // Throws when the directory cannot be opened. The iteration order is unspecified, hence the
    // sort.
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

PipeWithWriter::PipeWithWriter(const std::filesystem::path& path) : path_(path) {
    if (::mkfifo(path.c_str(), 0600) != 0) {
        ADD_FAILURE() << "cannot make the named pipe " << path;
        return;
    }
    writer_ = ::fork();
    if (writer_ == 0) {
        // Only calls that are safe after fork in a program with threads.
        ::signal(SIGPIPE, SIG_DFL);
        // Blocks until a reader opens the pipe, which holds the child here while the test goes on.
        const int pipe = ::open(path.c_str(), O_WRONLY);
        // The write includes the terminating zero, 6 bytes in all.
        const char data[] = "media";
        ::_exit(pipe >= 0 && ::write(pipe, data, sizeof data) == ssize_t(sizeof data) ? 0 : 1);
    }
    if (writer_ < 0) {
        ADD_FAILURE() << "cannot start the writer";
    }
}

// Releases and collects a writer still blocked in open. After an earlier WriterStatus call this
// does nothing.
PipeWithWriter::~PipeWithWriter() {
    WriterStatus();
}

int PipeWithWriter::WriterStatus() {
    // Also guards waitpid below, where an id of -1 would collect an arbitrary child of the test.
    if (writer_ <= 0) {
        return -1;
    }
    // With a reader in place the writer, wherever it stands, puts its few
    // bytes into the pipe and exits; one killed already is collected at once.
    const int pipe = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    int status = 0;
    ::waitpid(writer_, &status, 0);
    writer_ = -1;
    // Closed only after the wait: with the reader gone before the write, SIGPIPE would kill the
    // writer and the status would be 128 + 13 = 141.
    if (pipe >= 0) {
        ::close(pipe);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<std::string> ReadProcFile(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    // Files under /proc do not tell their size in advance, so it reads until 0 (end) or -1
    // (error).
    while ((got = ::read(file, buffer, sizeof buffer)) > 0) {
        text.append(buffer, std::size_t(got));
    }
    ::close(file);
    if (got < 0) {
        return std::nullopt;  // ESRCH: it ended while it was read
    }
    return text;
}

namespace {

// The state letter and the parent of a process, from after the name in
// /proc/PID/stat (the name may hold blanks and parentheses).
struct ProcessStat {
    char state = 0;
    pid_t parent = 0;
};

std::optional<ProcessStat> StatOf(const std::string& pid) {
    const std::optional<std::string> text = ReadProcFile("/proc/" + pid + "/stat");
    // The last ")" ends the name: "12 (a) b) S 1" leaves " S 1", state 'S' and parent 1. Without
    // any text the position is npos, which covers the unreadable file too.
    const std::size_t close = text ? text->rfind(')') : std::string::npos;
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(text->substr(close + 1));
    ProcessStat stat;
    if (!(fields >> stat.state >> stat.parent)) {
        return std::nullopt;
    }
    return stat;
}

}  // namespace

bool ProcessAlive(pid_t pid) {
    if (pid <= 0) {
        return false;
    }
    const std::optional<ProcessStat> stat = StatOf(std::to_string(pid));
    return stat && stat->state != 'Z' && stat->state != 'X';
}

std::optional<char> ProcessState(pid_t pid) {
    const std::optional<ProcessStat> stat = pid > 0 ? StatOf(std::to_string(pid)) : std::nullopt;
    return stat ? std::optional<char>(stat->state) : std::nullopt;
}

bool ProcessCollected(pid_t pid) {
    std::error_code ignored;
    // A zombie keeps its /proc entry until its parent reaps it, so a missing entry means it was
    // collected.
    return pid > 0 && !std::filesystem::exists("/proc/" + std::to_string(pid), ignored);
}

bool ProcessesAre(const std::vector<pid_t>& pids, bool stopped) {
    return std::all_of(pids.begin(), pids.end(), [stopped](pid_t pid) {
        const std::optional<char> state = ProcessState(pid);
        // With `stopped` false, 'S' passes because both sides are false, and 'T' fails. An empty
        // list passes either way.
        return !state || *state == 'Z' || *state == 'X' || (*state == 'T') == stopped;
    });
}

bool GroupIs(pid_t group, bool stopped) {
    return ProcessesAre(posix::ProcessesInGroup(group), stopped);
}

std::string GroupStates(pid_t group) {
    std::string text;
    for (const pid_t pid : posix::ProcessesInGroup(group)) {
        // '-' marks a member that ended after the group was listed.
        text += std::to_string(pid) + ' ' + ProcessState(pid).value_or('-') + "; ";
    }
    return text;
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
    const std::string id = std::to_string(pid);
    // This file belongs to the main thread, whose id equals the process id; children forked by
    // other threads are listed under those threads.
    std::istringstream children(
        ReadProcFile("/proc/" + id + "/task/" + id + "/children").value_or(std::string()));
    std::vector<pid_t> result;
    pid_t child = 0;
    while (children >> child) {
        result.push_back(child);
    }
    return result;
}

int ZombieChildCount() {
    const pid_t self = ::getpid();
    int zombies = 0;
    std::error_code ignored;
    // Goes through all processes and matches the parent id, so it finds children whichever thread
    // started them.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process that ended since the listing gives no value and is skipped.
        const std::optional<ProcessStat> stat = StatOf(name);
        if (stat && stat->state == 'Z' && stat->parent == self) {
            ++zombies;
        }
    }
    return zombies;
}

std::string ProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // The fallback serves an unset PATH; one set to an empty string yields no directories and so
    // no program.
    std::istringstream directories(path ? path : "/usr/bin:/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(directory) / name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::istringstream words(text);
    std::vector<std::string> result;
    std::string word;
    // Runs of blanks count as one and quotes mean nothing: "-ab  48 " gives "-ab" and "48".
    while (words >> word) {
        result.push_back(word);
    }
    return result;
}

}  // namespace test_support
