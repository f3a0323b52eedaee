// A stand-in for the converter tool, for the engine's, the queue's, the
// window's and the terminal front end's tests. Its steps are the lines of the
// file "behaviour" beside itself (the directory of argv[0]) or, without one,
// of its input file (the argument after "-i"), so that each file of a queue
// can behave on its own. One step a line:
//   args FILE      record the argument vector, NUL-separated
//   info FILE      record process group, session, descriptors, cwd, environment
//                  and the processors it was given
//   pid FILE       record the process id
//   mark FILE      create FILE
//   temporary FILE create FILE and announce it as the tool's temporary file
//   say TEXT       the tool's own message: on standard error for people, as
//                  a record on standard output
//   out TEXT       write TEXT to standard output (\n, \r, \xHH and \\ are decoded)
//   err TEXT       write TEXT to standard error
//   result TEXT    write TEXT (decoded likewise) to the destination; asked
//                  "-keep_both", beside an existing one under the next free
//                  numbered name, as the tool does, and report the name taken
//   bytes N        write N bytes to standard output
//   sleep MS       sleep
//   waitfor FILE   wait until FILE exists (or its folder is removed)
//   child FILE     start a copy of this process that holds the output open
//                  until FILE exists, then go on
//   helper FILE    start "sleep" (another program) that holds the output open,
//                  record its process id in FILE
//   meet FILE N    wait until N lines of FILE begin with "start" (at most 20 s):
//                  runs that meet there ran at the same time
//   hardlink FROM TO  give the file FROM the second name TO
//   runlog FILE    append "start NAME PID" to FILE (NAME: the input's file
//                  name), and "end NAME" whenever the run ends from then on;
//                  a SIGTERM then ends it with status 255
//   closeout       close standard output and standard error
//   ignoreterm     ignore SIGTERM
//   onterm TEXT    on SIGTERM write TEXT to standard error and exit with 255
//   termmark FILE  on SIGTERM write "terminated" to FILE and exit with 255
//   signal N       raise signal N
//   exit N         exit with status N
// In any step "{temporary}" stands for the file the tool would make for its
// destination (the last argument), "{input}" for the input and "{tool}" for
// the stand-in's own folder. After the last
// step it exits with status 0; without steps at once. Empty lines are left
// out; any other line that is no step ends it with status 97. Asked which
// codecs encode ("--encodable ...", as the window does at start-up) or what a
// file is ("--describe FILE", as the window does once a file is picked), it
// takes its steps from the file "encodable" or "describe" beside itself, and
// answers nothing, with status 0, without one.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/numbered_name.h"
#include "protocol/temporary_name.h"
#include "protocol/tool_records.h"

namespace {

constexpr int kUnknownStep = 97;

std::string termText;
int runLog = -1;
std::string endLine;
std::string termMark;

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
    const char* processors = std::getenv("QUORVANE_PROCESSORS");
    info += std::string("processors ") + (processors ? processors : "unset") + "\n";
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
// and a stand-in must never outlive its test.
void WaitFor(const std::string& file) {
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    while (!Exists(file)) {
        if (!folder.empty() && !Exists(folder)) {
            ::_exit(3);
        }
        ::usleep(5000);
    }
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The temporary file the tool would make for destination.
std::string TemporaryFor(const std::string& destination) {
    const protocol::TemporaryNameParts parts = protocol::TemporaryNamePartsFor(NameOf(destination));
    return FolderOf(destination) + "/" + parts.prefix + "Ab12Cd34Ef56Gh78" + parts.extension;
}

std::string Replaced(std::string text, const std::string& placeholder, const std::string& by) {
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + by.size())) {
        text.replace(at, placeholder.size(), by);
    }
    return text;
}

// One write with O_APPEND: the lines of parallel runs never interleave.
void LogEnd() {
    if (runLog >= 0) {
        WriteAll(runLog, endLine.data(), endLine.size());
    }
}

int Ended(int status) {
    LogEnd();
    return status;
}

void OnTerm(int) {
    WriteAll(2, termText.data(), termText.size());
    if (!termMark.empty()) {
        const int mark = ::open(termMark.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        WriteAll(mark, "terminated\n", 11);
        ::close(mark);
    }
    LogEnd();
    ::_exit(255);
}

std::string InputOf(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-i") == 0) {
            return argv[i + 1];
        }
    }
    return "";
}

std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

int StartLines(const std::string& file) {
    int count = 0;
    for (const std::string& line : Lines(file)) {
        count += line.rfind("start", 0) == 0 ? 1 : 0;
    }
    return count;
}

// The file whose lines are the steps of this call.
std::string StepsFile(const std::string& directory, int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--encodable") == 0) {
        return directory + "/encodable";
    }
    if (argc > 1 && std::strcmp(argv[1], "--describe") == 0) {
        return directory + "/describe";
    }
    const std::string behaviour = directory + "/behaviour";
    return Exists(behaviour) ? behaviour : InputOf(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    std::string self = argv[0];
    const auto slash = self.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : self.substr(0, slash);
    const std::string input = InputOf(argc, argv);
    const std::string destination = argc > 1 ? argv[argc - 1] : "";
    const std::vector<std::string> steps = Lines(StepsFile(directory, argc, argv));
    for (const std::string& line : steps) {
        const auto blank = line.find(' ');
        const std::string verb = line.substr(0, blank);
        const std::string rest =
            blank == std::string::npos
                ? ""
                : Replaced(Replaced(Replaced(line.substr(blank + 1), "{temporary}",
                                             TemporaryFor(destination)),
                                    "{input}", input),
                           "{tool}", directory);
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
        } else if (verb == "result") {
            const bool keepBoth =
                std::find(argv, argv + argc, std::string("-keep_both")) != argv + argc;
            std::string written = destination;
            for (int number = 1; keepBoth && Exists(written); ++number) {
                written = FolderOf(destination) + "/" +
                          protocol::NumberedName(NameOf(destination), number);
            }
            std::ofstream(written, std::ios::binary) << Decode(rest);
            if (keepBoth) {
                const std::string record = protocol::DestinationRecord(written);
                WriteAll(1, record.data(), record.size());
            }
        } else if (verb == "runlog") {
            runLog = ::open(rest.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            const std::string name = NameOf(input);
            endLine = "end " + name + "\n";
            ::signal(SIGTERM, OnTerm);
            const std::string startLine = "start " + name + " " + std::to_string(getpid()) + "\n";
            WriteAll(runLog, startLine.data(), startLine.size());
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
        } else if (verb == "termmark") {
            termMark = rest;
            ::signal(SIGTERM, OnTerm);
        } else if (verb == "meet") {
            const auto last = rest.rfind(' ');
            const std::string file = rest.substr(0, last);
            const int count = std::atoi(rest.c_str() + last + 1);
            for (int tries = 0; tries < 2000 && StartLines(file) < count; ++tries) {
                ::usleep(10000);
            }
        } else if (verb == "hardlink") {
            const auto middle = rest.find(' ');
            ::link(rest.substr(0, middle).c_str(), rest.substr(middle + 1).c_str());
        } else if (verb == "onterm") {
            termText = Decode(rest);
            ::signal(SIGTERM, OnTerm);
        } else if (verb == "signal") {
            ::signal(std::atoi(rest.c_str()), SIG_DFL);
            ::raise(std::atoi(rest.c_str()));
        } else if (verb == "exit") {
            return Ended(std::atoi(rest.c_str()));
        } else if (!line.empty()) {
            // A misspelt step must fail its test, never pass it without acting.
            const std::string text = "stand-in: unknown step: " + line + "\n";
            WriteAll(2, text.data(), text.size());
            return Ended(kUnknownStep);
        }
    }
    return Ended(0);
}
