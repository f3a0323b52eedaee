// The words a reason gives for a process that a signal ended.
#include "platform/posix/signal_name.h"

#include <signal.h>

#include <gtest/gtest.h>

namespace {

// The expected text is written out in full, so a change in the wording fails here.
struct SignalCase {
    int signal;
    const char* description;
};

class SignalName : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalName, IsTheNumberWithItsUsualName) {
    EXPECT_EQ(posix::SignalDescription(GetParam().signal), GetParam().description);
}

// Signal 64 is a real-time signal on Linux and has no usual name, so its description is the number
// alone, without empty parentheses.
INSTANTIATE_TEST_SUITE_P(Signals, SignalName,
                         ::testing::Values(SignalCase{SIGKILL, "signal 9 (Killed)"},
                                           SignalCase{SIGTERM, "signal 15 (Terminated)"},
                                           SignalCase{SIGSEGV, "signal 11 (Segmentation fault)"},
                                           SignalCase{SIGINT, "signal 2 (Interrupt)"},
                                           SignalCase{64, "signal 64"}));

}  // namespace
