#pragma once

#include "platform/posix/child_process.h"

// For a program that runs one child in the foreground, as a shell runs a
// command: a stop request to the program is passed on to the child.
namespace posix {

// Holds SIGINT and SIGTERM back until WaitForwardingSignals waits for them.
// Called first thing, so that a request that comes early is not lost.
void HoldTerminationSignals();

struct ForwardedEnd {
    ChildStatus status;
    // The termination request passed on to the child, or 0.
    int forwardedSignal = 0;
};

// Waits for the end of child. The first SIGINT or SIGTERM is passed on to it
// once; later ones are only waited out. Call HoldTerminationSignals before
// the child is started.
ForwardedEnd WaitForwardingSignals(ChildProcess& child);

}  // namespace posix
