#include "platform/posix/signal_forwarding.h"

#include <signal.h>

namespace posix {
namespace {

sigset_t TerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void IgnoreChildSignal(int) {}

}  // namespace

void HoldTerminationSignals() {
    const sigset_t set = TerminationSignals();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    // SIGCHLD is held too and taken by sigwaitinfo, so that a child's end and
    // a request that come together are never missed. A handler of our own,
    // since an inherited SIG_IGN would drop it and let children be collected
    // behind our back.
    struct sigaction onChild {};
    onChild.sa_handler = IgnoreChildSignal;
    onChild.sa_flags = SA_NOCLDSTOP;
    ::sigaction(SIGCHLD, &onChild, nullptr);
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &child, nullptr);
}

ForwardedEnd WaitForwardingSignals(ChildProcess& child) {
    sigset_t waitFor = TerminationSignals();
    sigaddset(&waitFor, SIGCHLD);
    ForwardedEnd end;
    for (;;) {
        if (const std::optional<ChildStatus> status = child.ReapIfEnded()) {
            end.status = *status;
            return end;
        }
        siginfo_t info{};
        const int signal = ::sigwaitinfo(&waitFor, &info);
        if ((signal == SIGINT || signal == SIGTERM) && end.forwardedSignal == 0) {
            child.Signal(signal);
            end.forwardedSignal = signal;
        }
    }
}

}  // namespace posix
