#pragma once

#include <sys/types.h>

#include "platform/posix/descriptor.h"

namespace converter {

// The requests that end a run early: SIGINT, SIGTERM, SIGHUP and SIGQUIT
// (SIGTERM is also what the tool gets when the program that started it dies).
// They are held from the tool's first moment, so that none is lost in any
// phase, and read from a descriptor that the tool's poll loop watches, along
// with SIGCHLD.
class TerminationWatch {
  public:
    // Holds the signals for the rest of the process: a request read here is
    // handled by the tool, never by the default action.
    TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    int Descriptor() const { return signals_.Get(); }
    // Takes what has come without waiting; true when a request stands.
    bool Requested();
    // The first request that came, or 0.
    int Request() const { return request_; }
    // The process that started the tool has ended: a request now (the
    // SIGTERM its death sends) is no one's stop, and the saved queue will run
    // the job again.
    bool OwnerGone() const;

  private:
    posix::Descriptor signals_;
    pid_t owner_ = 0;
    int request_ = 0;
};

}  // namespace converter
