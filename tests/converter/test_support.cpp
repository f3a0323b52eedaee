/*
 * Starts programs for the tests, collects their status and output, and offers small helpers for
 * files, processes and waiting. A ChildProgram spawns its process in the constructor with both
 * output streams going to a log file; Wait reaps the process and reads that log back, and the
 * destructor kills and reaps whatever was not waited for. RunProgram joins these steps for a
 * program that ends by itself. The process queries read /proc, so they need Linux.
 */
#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace converter_test {
namespace {

// An override replaces the inherited entry with the same text before the "=": given "PATH=/a", the
// inherited "PATH=/usr/bin" is skipped and "PATH=/a" is added at the end. Dropping the old entry
// matters because a name listed twice leaves it open which value the program sees.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& override : overrides) {
            replaced = replaced || override.substr(0, override.find('=')) == name;
        }
        if (!replaced) {
            merged.push_back(text);
        }
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

// The pointers lead into the given strings, so these must outlive the result and stay unchanged.
// The closing null is how the spawned program finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

TemporaryDirectory::TemporaryDirectory() {
    // mkdtemp writes the final name over the X's in place, so the pattern must be a modifiable
    // string and afterwards holds the path.
    std::string pattern = (std::filesystem::temp_directory_path() / "converter-test-XXXXXX");
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // With an error code remove_all does not throw for file system errors, which would end the
    // program if it escaped a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment,
                           const std::filesystem::path& log, bool ownGroup)
    : log_(log) {
    // By convention the first argument is the program itself. posix_spawn does not search PATH, so
    // the program has to be given as a path.
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = MergedEnvironment(environment);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envpPointers = Pointers(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading standard input gives end of file at once instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // This has to follow the opening of the log, since the actions run in order; stderr then
    // shares the log's offset and the two streams do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The test's own blocked signals must not reach the tool.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (ownGroup) {
        // Group 0 means a new group whose id is the child's own pid, which SignalGroup relies on.
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);
    const int error = posix_spawn(&pid_, program.c_str(), &actions, &attributes,
                                  argvPointers.data(), envpPointers.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error instead of setting errno. The spawn objects are already
    // released here, because a throwing constructor gets no destructor call.
    if (error != 0) {
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
    }
}

ChildProgram::~ChildProgram() {
    // Wait sets pid_ to -1, so a process already reaped is not signalled again; its pid may belong
    // to another by then.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
}

void ChildProgram::Signal(int signal) const {
    kill(pid_, signal);
}

void ChildProgram::SignalGroup(int signal) const {
    // A negative pid addresses the whole group, which exists only if the child was started with
    // ownGroup.
    kill(-pid_, signal);
}

ProcessResult ChildProgram::Wait() {
    ProcessResult result;
    int status = 0;
    // A signal handled by the test can interrupt the wait, which then simply starts again.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // An exit code is passed on as it is; death by a signal becomes 128 plus its number, as in a
    // shell, so SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.output = ReadFile(log_);
    return result;
}

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment,
                         const std::filesystem::path& log) {
    ChildProgram child(program, arguments, environment, log);
    return child.Wait();
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of zero. The steady clock keeps changes of the system time out of it.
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

// A file that cannot be opened gives an empty string, the same as an empty file.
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
    // The directory iterator promises no order, so sorting makes the result comparable with a
    // fixed list.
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
    // A zombie (Z) has ended but keeps its pid until it is reaped, so looking for the pid alone
    // would call it alive.
    return state != 'Z' && state != 'X';
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
    const std::string id = std::to_string(pid);
    // The list is kept per thread; the main thread's id equals the pid, so this gives the children
    // that thread started. If the file cannot be read, the result is empty.
    std::ifstream children("/proc/" + id + "/task/" + id + "/children");
    std::vector<pid_t> result;
    pid_t child = 0;
    while (children >> child) {
        result.push_back(child);
    }
    return result;
}

// The first executable match in PATH order wins, and an empty result means there is none.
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

// Splits at white space only; quotes have no meaning here.
std::vector<std::string> SplitWords(const std::string& text) {
    std::istringstream words(text);
    std::vector<std::string> result;
    std::string word;
    while (words >> word) {
        result.push_back(word);
    }
    return result;
}

}  // namespace converter_test
