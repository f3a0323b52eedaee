#include "converter/termination.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace converter {
namespace {

constexpr int kRequests[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void IgnoreChildSignal(int) {}

}  // namespace

TerminationWatch::TerminationWatch() : owner_(getppid()) {
    sigset_t held;
    sigemptyset(&held);
    for (const int request : kRequests) {
        sigaddset(&held, request);
    }
    sigaddset(&held, SIGCHLD);
    sigprocmask(SIG_BLOCK, &held, nullptr);
    // A handler of our own for SIGCHLD, since an inherited SIG_IGN would let
    // children be collected behind our back.
    struct sigaction onChild {};
    onChild.sa_handler = IgnoreChildSignal;
    onChild.sa_flags = SA_NOCLDSTOP;
    sigaction(SIGCHLD, &onChild, nullptr);
    // A program that stopped reading our output must not kill us before the
    // temporary file is gone.
    signal(SIGPIPE, SIG_IGN);
    signals_.Reset(signalfd(-1, &held, SFD_NONBLOCK | SFD_CLOEXEC));
}

// The kernel gives the tool its new parent before it sends the death's signal.
bool TerminationWatch::OwnerGone() const {
    return getppid() != owner_;
}

bool TerminationWatch::Requested() {
    signalfd_siginfo info{};
    while (signals_.IsOpen() && read(signals_.Get(), &info, sizeof info) == sizeof info) {
        if (info.ssi_signo != SIGCHLD && request_ == 0) {
            request_ = static_cast<int>(info.ssi_signo);
        }
    }
    return request_ != 0;
}

}  // namespace converter
