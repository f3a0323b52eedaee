#include "platform/posix/process_group.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "platform/posix/descriptor.h"

namespace posix {
namespace {

// The kernel keeps at most this many characters of a process's name.
constexpr std::size_t kKernelNameLimit = 15;

std::string ProcPath(pid_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// The whole of a /proc entry, or empty. Processes end while the list is walked,
// and a read of an ended process's entry fails (ESRCH): that is no error here.
std::string ReadProcEntry(pid_t pid, const char* entry) {
    const Descriptor file(::open(ProcPath(pid, entry).c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen()) {
        return {};
    }
    std::string content;
    char buffer[1024];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            content.clear();
        }
        if (count <= 0) {
            return content;
        }
        content.append(buffer, std::size_t(count));
    }
}

// The group id from /proc/<pid>/stat, or -1. The name field may hold blanks
// and parentheses, so the fields after it are found from its last ')'.
pid_t GroupOf(pid_t pid) {
    const std::string stat = ReadProcEntry(pid, "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    long parent = 0;
    long group = -1;
    fields >> state >> parent >> group;
    return fields ? pid_t(group) : -1;
}

std::string ExecutableName(pid_t pid) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(ProcPath(pid, "exe").c_str(), target, sizeof target);
    if (length <= 0) {
        return {};
    }
    std::string path(target, std::size_t(length));
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) {
        path.resize(path.size() - kDeleted.size());
    }
    return path.substr(path.find_last_of('/') + 1);
}

// The kernel's copy of the name the process was started under, or empty when
// it may have been cut short.
std::string KernelName(pid_t pid) {
    std::string name = ReadProcEntry(pid, "comm");
    if (const auto end = name.find('\n'); end != std::string::npos) {
        name.erase(end);
    }
    return name.size() < kKernelNameLimit ? name : std::string();
}

bool Matches(pid_t pid, std::string_view name) {
    const std::vector<std::string> images = ImageNames(pid);
    return std::any_of(images.begin(), images.end(),
                       [name](const std::string& image) { return ImageNameMatches(image, name); });
}

// Through a process handle: once it is open, the process id cannot be
// handed to another process behind our back.
void SignalMember(pid_t pid, pid_t group, int signal) {
    const Descriptor handle(int(::syscall(SYS_pidfd_open, pid, 0)));
    if (!handle.IsOpen()) {
        if (errno == ENOSYS && GroupOf(pid) == group) {
            ::kill(pid, signal);
        }
        return;
    }
    if (GroupOf(pid) == group) {
        ::syscall(SYS_pidfd_send_signal, handle.Get(), signal, nullptr, 0);
    }
}

char Lower(char c) {
    return char(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

std::vector<pid_t> ProcessesInGroup(pid_t group) {
    std::vector<pid_t> members;
    DIR* const proc = group > 0 ? ::opendir("/proc") : nullptr;
    if (proc == nullptr) {
        return members;
    }
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && pid > 0 && GroupOf(pid_t(pid)) == group) {
            members.push_back(pid_t(pid));
        }
    }
    ::closedir(proc);
    return members;
}

std::vector<std::string> ImageNames(pid_t pid) {
    std::vector<std::string> names;
    const std::string executable = ExecutableName(pid);
    if (!executable.empty()) {
        names.push_back(executable);
    }
    const std::string kernelName = KernelName(pid);
    if (!kernelName.empty() && kernelName != executable) {
        names.push_back(kernelName);
    }
    return names;
}

bool ImageNameMatches(std::string_view imageName, std::string_view name) {
    return imageName.size() >= name.size() &&
           std::equal(name.begin(), name.end(), imageName.end() - std::ptrdiff_t(name.size()),
                      [](char a, char b) { return Lower(a) == Lower(b); });
}

int SignalByImageNameInGroup(pid_t group, std::string_view name, int signal) {
    int signalled = 0;
    for (const pid_t pid : ProcessesInGroup(group)) {
        if (Matches(pid, name)) {
            SignalMember(pid, group, signal);
            ++signalled;
        }
    }
    return signalled;
}

int TerminateByImageNameInGroup(pid_t group, std::string_view name) {
    return SignalByImageNameInGroup(group, name, SIGTERM);
}

void KillGroup(pid_t group) {
    if (group > 0) {
        ::killpg(group, SIGKILL);
    }
}

void StopGroup(pid_t group) {
    if (group > 0) {
        ::killpg(group, SIGSTOP);
    }
}

void ContinueGroup(pid_t group) {
    if (group > 0) {
        ::killpg(group, SIGCONT);
    }
}

}  // namespace posix
