/*
 * Carries signals from the handler to the event loop through a pipe: OnSignal writes the signal's
 * number as one byte, the notifier wakes on the read end, and ReadSignals emits Interrupted for
 * each byte. The write end is published before the handlers are installed and withdrawn after the
 * old ones are back.
 */
#include "platform/interrupt_watcher.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {
namespace {

constexpr std::array kWatchedSignals = {SIGINT, SIGTERM, SIGHUP};

// A signal handler can reach only plain data; one watcher exists at a time.
int signalPipeWriteEnd = -1;
std::array<struct sigaction, kWatchedSignals.size()> previousActions{};

// The interrupted code may be about to look at errno, so it is restored. A full pipe drops the
// byte, as the write end does not block.
void OnSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipeWriteEnd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

InterruptWatcher::InterruptWatcher(QObject* parent) : QObject(parent) {
    // On failure no handler is installed, and pipe_[0] stays -1, which tells the destructor to
    // restore nothing.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    signalPipeWriteEnd = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &InterruptWatcher::ReadSignals);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        ::sigaction(kWatchedSignals[i], &action, &previousActions[i]);
    }
}

InterruptWatcher::~InterruptWatcher() {
    if (pipe_[0] < 0) {
        return;
    }
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        ::sigaction(kWatchedSignals[i], &previousActions[i], nullptr);
    }
    signalPipeWriteEnd = -1;
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void InterruptWatcher::ReadSignals() {
    unsigned char byte = 0;
    while (::read(pipe_[0], &byte, 1) == 1) {
        emit Interrupted(byte);
    }
}

}  // namespace platform
