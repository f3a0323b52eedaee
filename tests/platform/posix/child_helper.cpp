// A child for the process layer's tests. It runs its arguments as a list of
// steps, so that each test states what the child does:
//   say TEXT       writes TEXT and a newline to standard output
//   complain TEXT  writes TEXT and a newline to standard error
//   tell FD TEXT   writes TEXT and a newline to descriptor FD
//   env NAME       writes the value of NAME (or "unset") to standard output
//   descriptors    writes its open descriptors, one a line, to standard output
//   group          writes "session=<sid> group=<pgid> pid=<pid>" to standard output
//   deathsignal    writes the signal it gets when its parent ends (0: none)
//   waitfor FILE   waits until FILE exists (or its folder is gone)
//   raise SIGNAL   sends itself signal number SIGNAL
//   exit CODE      ends with CODE
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Descriptors() {
    DIR* const list = ::opendir("/proc/self/fd");
    if (list == nullptr) {
        return;
    }
    const int own = ::dirfd(list);
    while (const dirent* entry = ::readdir(list)) {
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own) {
            std::printf("%s\n", entry->d_name);
        }
    }
    ::closedir(list);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        if (step == "descriptors") {
            Descriptors();
            continue;
        }
        if (step == "group") {
            std::printf("session=%d group=%d pid=%d\n", int(::getsid(0)), int(::getpgrp()),
                        int(::getpid()));
            continue;
        }
        if (step == "deathsignal") {
            int signal = 0;
            ::prctl(PR_GET_PDEATHSIG, &signal);
            std::printf("%d\n", signal);
            continue;
        }
        if (i + 1 == argc) {
            return 2;
        }
        const char* const value = argv[++i];
        if (step == "say") {
            std::printf("%s\n", value);
        } else if (step == "tell" && i + 1 < argc) {
            const std::string line = std::string(argv[++i]) + "\n";
            if (::write(std::atoi(value), line.data(), line.size()) < 0) {
                return 3;
            }
        } else if (step == "complain") {
            std::fprintf(stderr, "%s\n", value);
        } else if (step == "env") {
            const char* const found = std::getenv(value);
            std::printf("%s\n", found != nullptr ? found : "unset");
        } else if (step == "waitfor") {
            // Gives up once the test's folder is gone, so no helper outlives its test.
            const std::string file = value;
            const std::string folder = file.substr(0, file.find_last_of('/') + 1) + ".";
            while (::access(file.c_str(), F_OK) != 0 && ::access(folder.c_str(), F_OK) == 0) {
                ::usleep(5000);
            }
        } else if (step == "raise") {
            std::fflush(nullptr);
            ::raise(std::atoi(value));
        } else if (step == "exit") {
            std::fflush(nullptr);
            return std::atoi(value);
        }
        std::fflush(nullptr);
    }
    return 0;
}
