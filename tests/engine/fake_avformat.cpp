// A stand-in for the converter tool. It reads what to do from the file
// "behaviour" beside itself (the directory of argv[0]), one step per line:
//   args FILE      record the argument vector, NUL-separated
//   info FILE      record process group, session, descriptors, cwd and environment
//   pid FILE       record the process id
//   mark FILE      create FILE
//   temporary FILE create FILE and announce it as the tool's temporary file;
//                  "{temporary}" in FILE, here and in "say", is the file the tool
//                  would make for its destination (the last argument)
//   say TEXT       the tool's own message: on standard error for people, as
//                  a record on standard output
//   out TEXT       write TEXT to standard output (\n, \r, \xHH and \\ are decoded)
//   err TEXT       write TEXT to standard error
//   bytes N        write N bytes to standard output
//   sleep MS       sleep
//   waitfor FILE   wait until FILE exists (or its folder is removed)
//   child FILE     start a copy of this process that holds the output open
//                  until FILE exists, then go on
//   helper FILE    start "sleep" (another program) that holds the output open,
//                  record its process id in FILE
//   closeout       close standard output and standard error
//   ignoreterm     ignore SIGTERM
//   onterm TEXT    on SIGTERM write TEXT to standard error and exit with 255
//   signal N       raise signal N
//   exit N         exit with status N
// Without a "behaviour" file it exits with status 0 at once. Asked which codecs
// encode ("--encodable ...", as the window does at start-up) it answers
// nothing and exits 0, leaving the steps to the conversions.
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/temporary_name.h"
#include "protocol/tool_records.h"

namespace {

std::string termText;

std::string Decode(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            if (next == 'x' && i + 2 < text.size()) {
                result += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
                continue;
            }
            result += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            result += text[i];
        }
    }
    return result;
}

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) {
            return;
        }
        data += written;
        size -= std::size_t(written);
    }
}

void Publish(const std::string& file, const std::string& content) {
    const std::string temporary = file + ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << content;
    }
    std::rename(temporary.c_str(), file.c_str());
}

std::string Link(const std::string& path) {
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, std::size_t(length)) : std::string();
}

std::string Info() {
    std::string info = "pid " + std::to_string(getpid()) + "\n";
    info += "pgid " + std::to_string(getpgid(0)) + "\n";
    info += "sid " + std::to_string(getsid(0)) + "\n";
    info += "nice " + std::to_string(getpriority(PRIO_PROCESS, 0)) + "\n";
    info += "stdin " + Link("/proc/self/fd/0") + "\n";
    info += "stdout " + Link("/proc/self/fd/1") + "\n";
    info += "stderr " + Link("/proc/self/fd/2") + "\n";
    DIR* directory = ::opendir("/proc/self/fd");
    const int own = ::dirfd(directory);
    std::string descriptors;
    while (dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own) {
            descriptors += std::string(" ") + entry->d_name;
        }
    }
    ::closedir(directory);
    info += "fds" + descriptors + "\n";
    char cwd[4096];
    info += std::string("cwd ") + (getcwd(cwd, sizeof cwd) ? cwd : "") + "\n";
    const char* probe = std::getenv("QUORVANE_FAKE_PROBE");
    info += std::string("env ") + (probe ? probe : "") + "\n";
    int deathSignal = 0;
    ::prctl(PR_GET_PDEATHSIG, &deathSignal);
    info += "pdeathsig " + std::to_string(deathSignal) + "\n";
    info += std::string("tty ") + (::isatty(0) || ::isatty(1) ? "yes" : "no") + "\n";
    return info;
}

bool Exists(const std::string& file) {
    return ::access(file.c_str(), F_OK) == 0;
}

// Gives up when the file's folder is gone: the test that wanted it has ended,
// and a fake converter must never outlive its test.
void WaitFor(const std::string& file) {
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    while (!Exists(file)) {
        if (!folder.empty() && !Exists(folder)) {
            ::_exit(3);
        }
        ::usleep(5000);
    }
}

// The temporary file the tool would make for destination.
std::string TemporaryFor(const std::string& destination) {
    const auto slash = destination.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : destination.substr(0, slash);
    const protocol::TemporaryNameParts parts = protocol::TemporaryNamePartsFor(
        slash == std::string::npos ? destination : destination.substr(slash + 1));
    return folder + "/" + parts.prefix + "Ab12Cd34Ef56Gh78" + parts.extension;
}

std::string WithTemporary(std::string text, const std::string& destination) {
    const std::string placeholder = "{temporary}";
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
        text.replace(at, placeholder.size(), TemporaryFor(destination));
    }
    return text;
}

void OnTerm(int) {
    WriteAll(2, termText.data(), termText.size());
    ::_exit(255);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--encodable") == 0) {
        return 0;
    }
    std::string self = argv[0];
    const auto slash = self.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : self.substr(0, slash);
    std::vector<std::string> steps;
    {
        std::ifstream behaviour(directory + "/behaviour");
        for (std::string step; std::getline(behaviour, step);) {
            steps.push_back(step);
        }
    }
    const std::string destination = argc > 1 ? argv[argc - 1] : "";
    for (const std::string& line : steps) {
        const auto blank = line.find(' ');
        const std::string verb = line.substr(0, blank);
        const std::string rest =
            blank == std::string::npos ? "" : WithTemporary(line.substr(blank + 1), destination);
        if (verb == "args") {
            std::string recorded;
            for (int i = 0; i < argc; ++i) {
                recorded += argv[i];
                recorded += '\0';
            }
            Publish(rest, recorded);
        } else if (verb == "info") {
            Publish(rest, Info());
        } else if (verb == "pid") {
            Publish(rest, std::to_string(getpid()));
        } else if (verb == "mark") {
            Publish(rest, "");
        } else if (verb == "temporary") {
            Publish(rest, "partial result");
            const std::string line = protocol::TemporaryRecord(rest);
            WriteAll(1, line.data(), line.size());
        } else if (verb == "say") {
            const std::string text = std::string(protocol::kToolName) + ": " + rest + "\n";
            WriteAll(2, text.data(), text.size());
            const std::string record = protocol::MessageRecord(rest);
            WriteAll(1, record.data(), record.size());
        } else if (verb == "out" || verb == "err") {
            const std::string text = Decode(rest);
            WriteAll(verb == "out" ? 1 : 2, text.data(), text.size());
        } else if (verb == "bytes") {
            static char block[65536];
            std::memset(block, 'x', sizeof block);
            for (long long left = std::atoll(rest.c_str()); left > 0;) {
                const std::size_t piece = std::size_t(std::min<long long>(left, sizeof block));
                WriteAll(1, block, piece);
                left -= (long long)piece;
            }
        } else if (verb == "sleep") {
            ::usleep(useconds_t(std::atoi(rest.c_str())) * 1000);
        } else if (verb == "waitfor") {
            WaitFor(rest);
        } else if (verb == "child") {
            if (::fork() == 0) {
                WaitFor(rest);
                ::_exit(0);
            }
        } else if (verb == "helper") {
            const pid_t helper = ::fork();
            if (helper == 0) {
                ::execlp("sleep", "sleep", "1000", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            Publish(rest, std::to_string(helper));
        } else if (verb == "closeout") {
            ::close(1);
            ::close(2);
        } else if (verb == "ignoreterm") {
            ::signal(SIGTERM, SIG_IGN);
        } else if (verb == "onterm") {
            termText = Decode(rest);
            ::signal(SIGTERM, OnTerm);
        } else if (verb == "signal") {
            ::signal(std::atoi(rest.c_str()), SIG_DFL);
            ::raise(std::atoi(rest.c_str()));
        } else if (verb == "exit") {
            return std::atoi(rest.c_str());
        }
    }
    return 0;
}
