#pragma once

#include <functional>

namespace posix {

// Turns SIGINT, SIGTERM and SIGHUP, and the job control signals SIGTSTP and
// SIGCONT, into bytes on a pipe, so that an event loop can watch
// ReadDescriptor and handle them outside the signal handler. The previous handlers come back when
// the pipe goes; one exists at a time, since a signal handler can reach only plain data.
class SignalPipe {
  public:
    SignalPipe();
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // -1 when no pipe could be made; the signals then keep their handlers.
    int ReadDescriptor() const { return ends_[0]; }
    // Hands each signal that came since the last call to handler.
    void TakeSignals(const std::function<void(int signalNumber)>& handler);

  private:
    int ends_[2] = {-1, -1};
};

// Stops this process as the terminal's stop key would (the default action of
// SIGTSTP, which a SignalPipe takes over) and returns once it is continued;
// at once when the system keeps a stop from a process nobody can continue
// (one whose group has no parent in its session).
void StopAsTheTerminalAsked();

}  // namespace posix
