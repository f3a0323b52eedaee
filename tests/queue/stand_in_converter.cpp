// A stand-in for the converter tool whose behaviour comes from its input
// file, so each item of a queue can behave on its own. Steps, one a line:
//   hold           wait until INPUT.go exists (or the folder is gone)
//   sleep MS       sleep
//   fail TEXT      write TEXT to standard error and exit with status 1
//   exit N         exit with status N without writing the destination
// After the last step it writes the destination and exits with status 0;
// asked "-keep_both", it writes beside an existing destination as the tool
// does and reports the name it took.
// Every run appends "start NAME PID" and "end NAME" to runs.log beside
// itself; a SIGTERM ends it with status 255 after its "end" line.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/numbered_name.h"
#include "protocol/tool_records.h"

namespace {

int logFile = -1;
std::string endLine;

void Log(const std::string& line) {
    // One write with O_APPEND: lines of parallel runs never interleave.
    if (::write(logFile, line.data(), line.size()) < 0) {
        ::_exit(4);
    }
}

void OnTerm(int) {
    Log(endLine);
    ::_exit(255);
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Gives up when the folder is gone: a stand-in never outlives its test.
void Hold(const std::string& input) {
    while (!Exists(input + ".go")) {
        if (!Exists(FolderOf(input))) {
            ::_exit(3);
        }
        ::usleep(5000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    const std::string input = argv[2];  // after "-i"
    const std::string destination = argv[argc - 1];
    const std::string name = input.substr(input.rfind('/') + 1);
    logFile = ::open((FolderOf(argv[0]) + "/runs.log").c_str(),
                     O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    endLine = "end " + name + "\n";
    ::signal(SIGTERM, OnTerm);
    Log("start " + name + " " + std::to_string(::getpid()) + "\n");

    std::vector<std::string> steps;
    {
        std::ifstream script(input);
        for (std::string step; std::getline(script, step);) {
            steps.push_back(step);
        }
    }
    for (const std::string& step : steps) {
        const auto blank = step.find(' ');
        const std::string verb = step.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : step.substr(blank + 1);
        if (verb == "hold") {
            Hold(input);
        } else if (verb == "sleep") {
            ::usleep(useconds_t(std::atoi(rest.c_str())) * 1000);
        } else if (verb == "fail") {
            const std::string text = rest + "\n";
            (void)!::write(2, text.data(), text.size());
            Log(endLine);
            return 1;
        } else if (verb == "exit") {
            Log(endLine);
            return std::atoi(rest.c_str());
        }
    }
    std::string written = destination;
    const bool keepBoth = std::find(argv, argv + argc, std::string("-keep_both")) != argv + argc;
    for (int number = 1; keepBoth && Exists(written); ++number) {
        written = FolderOf(destination) + "/" +
                  protocol::NumberedName(destination.substr(destination.rfind('/') + 1), number);
    }
    std::ofstream(written) << "converted " << name << "\n";
    const std::string record = protocol::DestinationRecord(written);
    (void)!::write(1, record.data(), record.size());
    Log(endLine);
    return 0;
}
