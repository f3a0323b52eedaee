#include "platform/process_group.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <sstream>
#include <string>

namespace platform {
namespace {

// The kernel keeps at most this many characters of a process's name.
constexpr std::size_t kKernelNameLimit = 15;

std::string ProcPath(pid_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// The whole of a /proc entry, or empty. Processes end while the list is walked,
// and a read of an ended process's entry fails (ESRCH): that is no error here.
std::string ReadProcEntry(pid_t pid, const char* entry) {
    const int fd = ::open(ProcPath(pid, entry).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string content;
    char buffer[1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            content.clear();
        }
        if (count <= 0) {
            break;
        }
        content.append(buffer, std::size_t(count));
    }
    ::close(fd);
    return content;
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

QString ExecutableName(pid_t pid) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(ProcPath(pid, "exe").c_str(), target, sizeof target);
    if (length <= 0) {
        return {};
    }
    QString path = QFile::decodeName(QByteArray(target, int(length)));
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted)) {
        path.chop(deleted.size());
    }
    return QFileInfo(path).fileName();
}

// The kernel's copy of the name the process was started under, or empty when
// it may have been cut short.
QString KernelName(pid_t pid) {
    std::string name = ReadProcEntry(pid, "comm");
    if (const auto end = name.find('\n'); end != std::string::npos) {
        name.erase(end);
    }
    if (name.size() >= kKernelNameLimit) {
        return {};
    }
    return QFile::decodeName(QByteArray::fromStdString(name));
}

bool Matches(pid_t pid, const QString& name) {
    for (const QString& image : ImageNames(pid)) {
        if (ImageNameMatches(image, name)) {
            return true;
        }
    }
    return false;
}

// Through a process handle: once it is open, the process id cannot be
// handed to another process behind our back.
void SignalMember(pid_t pid, pid_t group, int signal) {
    const int handle = int(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) {
        if (errno == ENOSYS && GroupOf(pid) == group) {
            ::kill(pid, signal);
        }
        return;
    }
    if (GroupOf(pid) == group) {
        ::syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0);
    }
    ::close(handle);
}

}  // namespace

std::vector<pid_t> ProcessesInGroup(pid_t group) {
    std::vector<pid_t> members;
    if (group <= 0) {
        return members;
    }
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (numeric && pid > 0 && GroupOf(pid) == group) {
            members.push_back(pid);
        }
    }
    return members;
}

QStringList ImageNames(pid_t pid) {
    QStringList names;
    const QString executable = ExecutableName(pid);
    if (!executable.isEmpty()) {
        names << executable;
    }
    const QString kernelName = KernelName(pid);
    if (!kernelName.isEmpty() && kernelName != executable) {
        names << kernelName;
    }
    return names;
}

bool ImageNameMatches(const QString& imageName, const QString& name) {
    return imageName.toLower().endsWith(name.toLower());
}

int SignalByImageNameInGroup(pid_t group, const QString& name, int signal) {
    int signalled = 0;
    for (const pid_t pid : ProcessesInGroup(group)) {
        if (Matches(pid, name)) {
            SignalMember(pid, group, signal);
            ++signalled;
        }
    }
    return signalled;
}

int TerminateByImageNameInGroup(pid_t group, const QString& name) {
    return SignalByImageNameInGroup(group, name, SIGTERM);
}

void KillGroup(pid_t group) {
    if (group > 0) {
        ::killpg(group, SIGKILL);
    }
}

}  // namespace platform
