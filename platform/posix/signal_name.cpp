/*
 * Builds a readable description of a signal number by looking it up in a fixed table of names, so
 * that the text does not depend on the C library.
 */
#include "platform/posix/signal_name.h"

#include <signal.h>

#include <string_view>

namespace posix {
namespace {

struct SignalName {
    int signal;
    std::string_view name;
};

// Keyed by the macros, since some signals have other numbers on other architectures. Each signal
// may stand here once: the lookup does not stop at a match, so a second entry would append a
// second name.
constexpr SignalName kSignalNames[] = {
    {SIGHUP, "Hangup"},
    {SIGINT, "Interrupt"},
    {SIGQUIT, "Quit"},
    {SIGILL, "Illegal instruction"},
    {SIGTRAP, "Trace/breakpoint trap"},
    {SIGABRT, "Aborted"},
    {SIGBUS, "Bus error"},
    {SIGFPE, "Floating point exception"},
    {SIGKILL, "Killed"},
    {SIGUSR1, "User defined signal 1"},
    {SIGSEGV, "Segmentation fault"},
    {SIGUSR2, "User defined signal 2"},
    {SIGPIPE, "Broken pipe"},
    {SIGALRM, "Alarm clock"},
    {SIGTERM, "Terminated"},
    {SIGXCPU, "CPU time limit exceeded"},
    {SIGXFSZ, "File size limit exceeded"},
    {SIGVTALRM, "Virtual timer expired"},
    {SIGPROF, "Profiling timer expired"},
    {SIGSYS, "Bad system call"},
};

}  // namespace

// SIGSEGV, 11 on Linux, gives "signal 11 (Segmentation fault)".
std::string SignalDescription(int signal) {
    std::string text = "signal " + std::to_string(signal);
    for (const SignalName& known : kSignalNames) {
        if (known.signal == signal) {
            text += " (";
            text += known.name;
            text += ")";
        }
    }
    return text;
}

}  // namespace posix
