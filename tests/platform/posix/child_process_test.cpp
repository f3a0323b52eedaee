/*
 * Runs real child processes through ChildProcess and checks how they start, what they inherit,
 * where their output goes and how they end. Steps builds an argument vector from the CHILD_HELPER
 * program and a list of words for it to act on. RunToEnd takes such a vector, starts the child,
 * reads its pipe to the end and then reaps it. Tests that must act while the child is alive hold a
 * ChildProcess themselves and usually keep the child waiting for a file in a temporary directory.
 * Creating that file releases the child; a file that is never created leaves only a signal to end
 * it.
 */
#include "platform/posix/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/support/process_support.h"

namespace posix {
namespace {

using test_support::ReadFile;
using test_support::TemporaryDirectory;

// The helper's path goes first because Start runs the first element. Steps({"say", "out"}) gives
// {CHILD_HELPER, "say", "out"}.
std::vector<std::string> Steps(std::initializer_list<std::string> steps) {
    std::vector<std::string> argv = {CHILD_HELPER};
    argv.insert(argv.end(), steps);
    return argv;
}

// Sorting makes a comparison independent of the order in which the child lists its descriptors.
// The final newline adds no empty line: "2\n0\n1\n" gives {"0", "1", "2"}, and empty text gives no
// lines.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What a child wrote into its pipe, and how it ended.
struct ChildRun {
    std::string output;
    ChildStatus status;
};

// Reads before it reaps. A child with more output than the pipe holds blocks in its write, so
// waiting for its end first would hang both sides. A failed start is recorded without leaving the
// function, because the fatal gtest assertions need a function that returns void.
ChildRun RunToEnd(const std::vector<std::string>& argv, const ChildOptions& options = {}) {
    ChildProcess child;
    const Status started = child.Start(argv, options);
    EXPECT_TRUE(started) << started.Error();
    ChildRun run;
    run.output = child.ReadToEnd();
    run.status = child.Reap();
    return run;
}

// The program is given as a function because the temporary directory exists only once the test
// body runs. The error is the errno value whose strerror text Start must report.
struct StartFailureCase {
    const char* name;
    std::string (*program)(const std::filesystem::path& dir);
    int error;
};

void PrintTo(const StartFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class StartFailureTest : public ::testing::TestWithParam<StartFailureCase> {};

TEST_P(StartFailureTest, GivesTheSystemsReasonAndNoChild) {
    TemporaryDirectory dir;
    // This file exists but has no execute permission, so running it gives EACCES where a missing
    // file gives ENOENT.
    test_support::WriteFile(dir.Path() / "plain", "not a program\n");
    ChildProcess child;
    // The reason has to come from Start itself, not from the exit code of a child that started and
    // then failed. Afterwards the object is as if never started, with -1 for its descriptor.
    const Status started = child.Start({GetParam().program(dir.Path())});
    ASSERT_FALSE(started);
    EXPECT_EQ(started.Error(), std::strerror(GetParam().error));
    EXPECT_FALSE(child.IsStarted());
    EXPECT_EQ(child.OutputDescriptor(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailureTest,
    ::testing::Values(
        StartFailureCase{"Missing", [](const auto& dir) { return (dir / "gone").string(); },
                         ENOENT},
        StartFailureCase{"Directory", [](const auto& dir) { return dir.string(); }, EACCES},
        StartFailureCase{"NotExecutable", [](const auto& dir) { return (dir / "plain").string(); },
                         EACCES}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a first element there is no program to run, so Start has to refuse before there is a
// child.
TEST(ChildProcessTest, AnEmptyArgumentVectorIsRefused) {
    ChildProcess child;
    EXPECT_FALSE(child.Start({}));
    EXPECT_FALSE(child.IsStarted());
}

// The code in status is an exit code when exited is true and a signal number when it is false.
// shellCode is the same end as a shell reports it, with 128 added for a signal: SIGTERM, 15, gives
// 143.
struct EndCase {
    const char* name;
    std::vector<std::string> steps;
    ChildStatus status;
    int shellCode;
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class ExitStatusTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ExitStatusTest, TellsAnExitFromASignal) {
    std::vector<std::string> argv = {CHILD_HELPER};
    argv.insert(argv.end(), GetParam().steps.begin(), GetParam().steps.end());
    const ChildStatus status = RunToEnd(argv).status;
    EXPECT_EQ(status.exited, GetParam().status.exited);
    EXPECT_EQ(status.code, GetParam().status.code);
    EXPECT_EQ(status.ShellCode(), GetParam().shellCode);
}

// HighCode shows why exited is checked on its own: 200 is above 128 and still a plain exit.
// ShellCode cannot separate the two ends, since exit code 143 and SIGTERM both give 143.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatusTest,
    ::testing::Values(EndCase{"Success", {"exit", "0"}, {true, 0}, 0},
                      EndCase{"Failure", {"exit", "3"}, {true, 3}, 3},
                      EndCase{"HighCode", {"exit", "200"}, {true, 200}, 200},
                      EndCase{"Terminated", {"raise", "15"}, {false, SIGTERM}, 128 + SIGTERM},
                      EndCase{"Killed", {"raise", "9"}, {false, SIGKILL}, 128 + SIGKILL}),
    [](const auto& info) { return std::string(info.param.name); });

class OutputTest : public ::testing::TestWithParam<ChildOutput> {
  protected:
    // What the child wrote, wherever it went.
    std::string Output(const std::vector<std::string>& argv) {
        ChildOptions options;
        options.output = GetParam();
        options.outputFile = dir_.Path() / "log";
        // With a file as the target nothing may arrive in the pipe. The log is read only after
        // RunToEnd has reaped the child, when its writes are complete.
        if (GetParam() == ChildOutput::File) {
            const ChildRun run = RunToEnd(argv, options);
            EXPECT_TRUE(run.output.empty());
            return ReadFile(options.outputFile);
        }
        return RunToEnd(argv, options).output;
    }

    TemporaryDirectory dir_;
};

TEST_P(OutputTest, OnlyTheStandardStreamsAreInherited) {
    // Opened without close-on-exec, as a careless library might.
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    const std::string output = Output(Steps({"descriptors"}));
    ::close(stray);
    // The helper prints one open descriptor a line. The stray one has a number of its own, so
    // inheriting it would add a line to these three.
    EXPECT_EQ(SortedLines(output), (std::vector<std::string>{"0", "1", "2"}));
}

// SharedPipe and File send both streams to one place, so the two lines appear in the order they
// were written.
TEST_P(OutputTest, StandardErrorIsDroppedOnlyForTheOutputPipe) {
    const std::string output = Output(Steps({"say", "out", "complain", "err"}));
    if (GetParam() == ChildOutput::OutputPipe) {
        EXPECT_EQ(output, "out\n");
    } else {
        EXPECT_EQ(output, "out\nerr\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputTest,
                         ::testing::Values(ChildOutput::SharedPipe, ChildOutput::OutputPipe,
                                           ChildOutput::File));

// Both ends of a pipe, closed at the end of the test.
struct TestPipe {
    // Close-on-exec keeps the original numbers out of the child, so that only the copies made for
    // it show up there.
    TestPipe() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0); }
    ~TestPipe() {
        ::close(ends[0]);
        CloseWriteEnd();
    }
    // Leaves -1 behind, so the destructor's call after Read does nothing instead of closing a
    // number that may by then belong to another file.
    void CloseWriteEnd() {
        if (ends[1] >= 0) {
            ::close(std::exchange(ends[1], -1));
        }
    }
    // Our write end has to go first: read returns 0 only when no write end is open in any process,
    // so the loop would otherwise wait for ever. It also waits for a child that still holds a
    // copy, which is why the tests call it after RunToEnd.
    std::string Read() {
        CloseWriteEnd();
        std::string content;
        char piece[256];
        for (ssize_t count; (count = ::read(ends[0], piece, sizeof piece)) > 0;) {
            content.append(piece, std::size_t(count));
        }
        return content;
    }
    int ends[2] = {-1, -1};
};

TEST(ChildProcessTest, PassedDescriptorsArriveUnderTheirNewNumbers) {
    TestPipe first;
    TestPipe second;
    TestPipe errors;
    ChildOptions options;
    options.output = ChildOutput::OutputPipe;
    // The pipes' own numbers are low too, so a target may well be the number
    // of the other pipe; standard error is replaced after it was dropped.
    options.passed = {{first.ends[1], 4}, {second.ends[1], 3}, {errors.ends[1], 2}};
    // If second's write end happened to be 4, copying first onto 4 straight away would destroy it
    // before it reached 3. If first's write end is 4 already, dup2 onto the same number does
    // nothing and leaves close-on-exec set, so the child would lose it.
    const ChildRun run = RunToEnd(
        Steps({"descriptors", "tell", "3", "three", "tell", "4", "four", "complain", "err"}),
        options);
    // The list must stop at 4: the pipes' other numbers may not leak into the child.
    EXPECT_EQ(SortedLines(run.output), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    // The pipe passed as 4 receives what the helper wrote to 4, so the results are crossed against
    // the order of declaration.
    EXPECT_EQ(first.Read(), "four\n");
    EXPECT_EQ(second.Read(), "three\n");
    EXPECT_EQ(errors.Read(), "err\n");
}

TEST(ChildProcessTest, EnvironmentEntriesReplaceOrAddToOurs) {
    ::setenv("QUORVANE_REPLACED", "old", 1);
    ::setenv("QUORVANE_KEPT", "kept", 1);
    ChildOptions options;
    // One name is in both environments and must show the new value, one is only in ours and must
    // survive, and one is only in this list.
    options.environment = {"QUORVANE_REPLACED=new", "QUORVANE_ADDED=added"};
    const ChildRun run = RunToEnd(
        Steps({"env", "QUORVANE_REPLACED", "env", "QUORVANE_KEPT", "env", "QUORVANE_ADDED"}),
        options);
    EXPECT_EQ(run.output, "new\nkept\nadded\n");
}

// A session leader also leads a process group, so ownSession without ownGroup is not a possible
// case.
struct GroupCase {
    ChildGroup group;
    bool ownSession;
    bool ownGroup;
};

class ChildGroupTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(ChildGroupTest, LeadsWhatItWasAskedToLead) {
    ChildOptions options;
    options.group = GetParam().group;
    const std::string output = RunToEnd(Steps({"group"}), options).output;
    int session = 0;
    int group = 0;
    int pid = 0;
    ASSERT_EQ(std::sscanf(output.c_str(), "session=%d group=%d pid=%d", &session, &group, &pid), 3)
        << output;
    // A leader's session or group number equals its own process number, which makes these
    // comparisons enough.
    EXPECT_EQ(session == pid, GetParam().ownSession);
    EXPECT_EQ(group == pid, GetParam().ownGroup);
    // A child that leads no group has to be in ours, not in some third one.
    if (!GetParam().ownGroup) {
        EXPECT_EQ(group, int(::getpgrp()));
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, ChildGroupTest,
                         ::testing::Values(GroupCase{ChildGroup::Inherited, false, false},
                                           GroupCase{ChildGroup::OwnGroup, false, true},
                                           GroupCase{ChildGroup::OwnSession, true, true}));

// A signal we block or ignore still reaches the child with its default action.
class ChildSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(ChildSignalTest, StartsWithDefaultActionsAndNothingBlocked) {
    const int signal = GetParam();
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, signal);
    sigset_t previousMask;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
    // Blocking and ignoring are both set up because both survive an exec, unlike a handler, which
    // is reset to the default.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousAction {};
    ::sigaction(signal, &ignore, &previousAction);

    TemporaryDirectory dir;
    ChildProcess child;
    // The file "never" is not created, so the signal is the only thing that ends this child.
    ASSERT_TRUE(child.Start(Steps({"say", "ready", "waitfor", dir.Path() / "never"})));
    std::string output;
    // Waits until the helper itself has written, so the signal meets the running program.
    // ReadAvailable returns even when there is no data yet, hence the short sleep between tries; a
    // pipe that is no longer open ends the loop too.
    while (output.empty() && child.ReadAvailable([&](const char* data, std::size_t size) {
        output.append(data, size);
    }) == ChildProcess::Pipe::Open) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(child.Signal(signal));
    // The two calls after this put back our own mask and action, which later tests in this process
    // would otherwise run with.
    const ChildStatus status = child.Reap();

    ::sigaction(signal, &previousAction, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.code, signal);
}

INSTANTIATE_TEST_SUITE_P(Signals, ChildSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

// Destroying a ChildProcess that was not reaped must neither end the child nor wait for it. Its
// end still has to be collected, or a zombie would stay for as long as we run.
TEST(ChildProcessTest, AnAbandonedChildRunsOnAndIsCollected) {
    TemporaryDirectory dir;
    pid_t pid = -1;
    {
        ChildProcess child;
        ASSERT_TRUE(child.Start(Steps({"waitfor", dir.Path() / "release", "say", "done"})));
        // Kept outside the block because the object that knows the number is gone when the checks
        // run.
        pid = child.Pid();
    }
    EXPECT_TRUE(test_support::ProcessAlive(pid));
    test_support::WriteFile(dir.Path() / "release", "");
    // Collected, not merely ended: no /proc entry, not even a zombie's.
    EXPECT_TRUE(test_support::WaitFor([pid] { return test_support::ProcessCollected(pid); }));
}

// HasExited only looks. The ended process stays a zombie, its number still reserved and its exit
// code still available, until ReapIfEnded collects it.
TEST(ChildProcessTest, HasExitedLeavesTheChildToReap) {
    ChildProcess child;
    ASSERT_TRUE(child.Start(Steps({"exit", "4"})));
    ASSERT_TRUE(test_support::WaitFor([&] { return child.HasExited(); }));
    EXPECT_FALSE(test_support::ProcessCollected(child.Pid()));
    const std::optional<ChildStatus> status = child.ReapIfEnded();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 4);
    EXPECT_FALSE(child.IsStarted());
}

struct DeathSignalCase {
    const char* name;
    bool endsWithUs;
    std::optional<int> signal;  // empty: the default
    int expected;               // what the child reports; 0 for none
};

void PrintTo(const DeathSignalCase& c, std::ostream* out) {
    *out << c.name;
}

class DeathSignalTest : public ::testing::TestWithParam<DeathSignalCase> {
  protected:
    // The signal is written only when the case names one, so the other cases test the default that
    // ChildOptions brings itself.
    ChildOptions Options() const {
        ChildOptions options;
        options.endsWithUs = GetParam().endsWithUs;
        if (GetParam().signal) {
            options.endsWithUsSignal = *GetParam().signal;
        }
        return options;
    }
};

// The helper prints the signal number it finds set, "9" for SIGKILL, or "0" for none. Naming a
// signal without setting endsWithUs must still give 0.
TEST_P(DeathSignalTest, IsSetOnlyWhenAskedFor) {
    const ChildRun run = RunToEnd(Steps({"deathsignal"}), Options());
    EXPECT_EQ(run.output, std::to_string(GetParam().expected) + "\n");
}

// A child that outlives us when not asked is shown by AnAbandonedChildRunsOnAndIsCollected.
class DeathSignalDeliveryTest : public DeathSignalTest {};

// Linux sends the parent death signal when the thread that created the child ends, not only when
// the whole process does. A short-lived thread can therefore play our end while the test goes on
// to reap the child.
TEST_P(DeathSignalDeliveryTest, ArrivesWhenTheStartingThreadEnds) {
    TemporaryDirectory dir;
    ChildProcess child;
    std::thread([&] {
        ASSERT_TRUE(child.Start(Steps({"waitfor", dir.Path() / "never"}), Options()));
    }).join();
    const ChildStatus status = child.Reap();
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.code, GetParam().expected);
}

// Kept apart from the cases that do not ask, because the delivery test would wait for ever in Reap
// for a child that no signal ends.
const DeathSignalCase kAskedCases[] = {
    {"KilledByDefault", true, std::nullopt, SIGKILL},
    {"ChosenSignal", true, SIGTERM, SIGTERM},
};
const DeathSignalCase kNotAskedCases[] = {
    {"NotAsked", false, std::nullopt, 0},
    {"NotAskedThoughASignalIsNamed", false, SIGTERM, 0},
};

const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Asked, DeathSignalTest, ::testing::ValuesIn(kAskedCases), kCaseName);
INSTANTIATE_TEST_SUITE_P(NotAsked, DeathSignalTest, ::testing::ValuesIn(kNotAskedCases), kCaseName);
INSTANTIATE_TEST_SUITE_P(Asked, DeathSignalDeliveryTest, ::testing::ValuesIn(kAskedCases),
                         kCaseName);

// A timeout of 0 makes poll answer at once. The event is checked as well as the count, because
// poll also returns 1 for an error: a closed descriptor gives POLLNVAL.
bool Readable(int descriptor) {
    pollfd ready{descriptor, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
}

TEST(ChildProcessTest, ExitDescriptorTellsTheEndWhileOthersHoldThePipe) {
    TemporaryDirectory dir;
    const std::string release = dir.Path() / "release";
    // A grandchild keeps the pipe open after the child itself has ended.
    ChildProcess child;
    // In the script $0 is the helper, $1 is release and $2 is release.go. The background helper
    // waits for the first file and the foreground one for the second, so creating release.go ends
    // the child while the grandchild lives on.
    ASSERT_TRUE(child.Start({"/bin/sh", "-c", "\"$0\" waitfor \"$1\" & \"$0\" waitfor \"$2\"",
                             CHILD_HELPER, release, release + ".go"}));
    const int exitWatch = child.ExitDescriptor();
    ASSERT_GE(exitWatch, 0);
    EXPECT_FALSE(Readable(exitWatch));
    test_support::WriteFile(release + ".go", "");
    ASSERT_TRUE(test_support::WaitFor([&] { return Readable(exitWatch); }));
    EXPECT_TRUE(child.HasExited());
    // The grandchild still holds the write end, so the state of the pipe cannot stand for the end
    // of the child.
    EXPECT_EQ(child.ReadAvailable([](const char*, std::size_t) {}), ChildProcess::Pipe::Open);
    // Lets the grandchild finish too, so that it does not outlive the test.
    test_support::WriteFile(release, "");
    EXPECT_EQ(child.Reap().code, 0);
    EXPECT_EQ(child.ExitDescriptor(), -1);
    EXPECT_EQ(::fcntl(exitWatch, F_GETFD), -1);  // closed with the reap
}

}  // namespace
}  // namespace posix
