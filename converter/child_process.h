#pragma once

#include <optional>
#include <string>
#include <vector>

// Runs FFmpeg as the tool's child: argument vectors only, never a shell.
namespace converter {

struct ChildResult {
    // The child's exit status, or 128 + the signal that killed it.
    int status = 0;
    // The termination request passed on to the child, or 0.
    int forwardedSignal = 0;
};

// Holds SIGINT and SIGTERM back until RunForwardingSignals waits for them.
// Called first thing, so that a request that comes early is not lost.
void HoldTerminationSignals();

// Starts argv[0] with argv, standard input from /dev/null and this process's
// standard output and error, and waits for its end. The first SIGINT or
// SIGTERM is passed on to the child once; later ones are only waited out.
// The child is killed if this process dies first. Empty, with `error` set,
// when the child could not be started.
std::optional<ChildResult> RunForwardingSignals(const std::vector<std::string>& argv,
                                                std::string& error);

// Runs argv and returns what it wrote to standard output, or nothing when it
// could not be run or did not exit with status 0.
std::optional<std::string> CaptureOutput(const std::vector<std::string>& argv);

}  // namespace converter
