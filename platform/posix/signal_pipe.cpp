/*
 * Carries signals out of their handlers: OnSignal writes the signal number as one byte to a
 * non-blocking pipe, and TakeSignals later reads the bytes in order and calls ordinary code with
 * them. The write end and the replaced actions are file-wide state, shared by the constructor, the
 * handler and the destructor.
 */
#include "platform/posix/signal_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace posix {
namespace {

constexpr std::array kWatchedSignals = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT};

int signalPipeWriteEnd = -1;
std::array<struct sigaction, kWatchedSignals.size()> previousActions{};

void OnSignal(int signalNumber) {
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipeWriteEnd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

SignalPipe::SignalPipe() {
    if (::pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0) {
        ends_[0] = ends_[1] = -1;
        return;
    }
    // Set before the handlers are installed, since a signal can arrive right after the first
    // sigaction.
    signalPipeWriteEnd = ends_[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        ::sigaction(kWatchedSignals[i], &action, &previousActions[i]);
    }
}

SignalPipe::~SignalPipe() {
    if (ends_[0] < 0) {
        return;
    }
    // The old actions return first, so that OnSignal no longer runs once the descriptor is closed.
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        ::sigaction(kWatchedSignals[i], &previousActions[i], nullptr);
    }
    signalPipeWriteEnd = -1;
    ::close(ends_[0]);
    ::close(ends_[1]);
}

void SignalPipe::TakeSignals(const std::function<void(int signalNumber)>& handler) {
    unsigned char byte = 0;
    // The read end does not block, so an empty pipe ends the loop.
    while (ends_[0] >= 0 && ::read(ends_[0], &byte, 1) == 1) {
        handler(byte);
    }
}

void StopAsTheTerminalAsked() {
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &stop, &ours);
    ::raise(SIGTSTP);
    ::sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace posix
