#include "tests/support/process_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/posix/descriptor.h"

namespace test_support {

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a directory like " << pattern;
        return;
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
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
    if (geteuid() != 0) {
        return chmod(folder.c_str(), 0555) == 0;
    }
    const posix::Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    if (ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) != 0) {
        return false;
    }
    flags |= FS_IMMUTABLE_FL;
    return ioctl(fd.Get(), FS_IOC_SETFLAGS, &flags) == 0;
}

void MakeFolderWritable(const std::filesystem::path& folder) {
    chmod(folder.c_str(), 0755);
    const posix::Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    if (ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd.Get(), FS_IOC_SETFLAGS, &flags);
    }
}
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::vector<std::string> DirectoryEntries(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool ProcessAlive(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField;
    std::string name;
    char state = 0;
    if (!(status >> pidField >> name >> state)) {
        return false;
    }
    return state != 'Z' && state != 'X';
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
    const std::string id = std::to_string(pid);
    std::ifstream children("/proc/" + id + "/task/" + id + "/children");
    std::vector<pid_t> result;
    pid_t child = 0;
    while (children >> child) {
        result.push_back(child);
    }
    return result;
}

std::string ProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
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
    while (words >> word) {
        result.push_back(word);
    }
    return result;
}

}  // namespace test_support
