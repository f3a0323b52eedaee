/*
 * Starts children in process groups of their own and checks that the group functions find, signal,
 * stop, continue and kill the right processes. The name-based functions are tested on a copy of
 * the helper stored under the name being searched for. Each child is reaped at the end, and its
 * status shows which signal ended it.
 */
#include "platform/posix/process_group.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "platform/posix/child_process.h"
#include "tests/support/process_support.h"

namespace posix {
namespace {

struct NameCase {
    const char* image;
    bool matches;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.image;
}

class ImageNameMatchTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ImageNameMatchTest, EndsWithTheNameIgnoringCase) {
    EXPECT_EQ(ImageNameMatches(GetParam().image, "avformat.dll"), GetParam().matches)
        << GetParam().image;
}

// The name has to stand at the very end: a prefix such as "lib" is accepted, a suffix such as
// ".bak" is not. An image shorter than the name, even an empty one, simply does not match.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageNameMatchTest,
    ::testing::Values(NameCase{"avformat.dll", true}, NameCase{"AVFORMAT.DLL", true},
                      NameCase{"libavformat.dll", true}, NameCase{"avformat.dll.bak", false},
                      NameCase{"avformat", false}, NameCase{"", false}, NameCase{"ffmpeg", false}));

TEST(ProcessGroupTest, FindsTheConverterByNameInItsOwnGroup) {
    test_support::TemporaryDirectory dir;
    const std::filesystem::path tool = dir.Path() / "avformat.dll";
    // The copy gives the running process the wanted image name without needing the real library.
    std::filesystem::copy_file(CHILD_HELPER, tool);
    ChildProcess child;
    ASSERT_TRUE(child.Start({tool, "waitfor", dir.Path() / "release"}));

    const std::vector<pid_t> members = ProcessesInGroup(child.ProcessGroup());
    EXPECT_NE(std::find(members.begin(), members.end(), child.Pid()), members.end());
    const std::vector<std::string> names = ImageNames(child.Pid());
    EXPECT_NE(std::find(names.begin(), names.end(), "avformat.dll"), names.end());
    EXPECT_GE(ProcessesInGroup(::getpgrp()).size(), 1u);
    // A name that no member has signals nothing and returns 0, and the child must still be running
    // afterwards.
    EXPECT_EQ(SignalByImageNameInGroup(child.ProcessGroup(), "ffmpeg", SIGTERM), 0);
    EXPECT_FALSE(child.HasExited());

    // The result counts the processes signalled. The different case repeats the rule of
    // ImageNameMatches on a live process.
    EXPECT_EQ(TerminateByImageNameInGroup(child.ProcessGroup(), "AVFORMAT.dll"), 1);
    ASSERT_TRUE(test_support::WaitFor([&] { return child.HasExited(); }));
    const ChildStatus status = child.Reap();
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.code, SIGTERM);
}

TEST(ProcessGroupTest, KillGroupEndsEveryMember) {
    test_support::TemporaryDirectory dir;
    ChildProcess child;
    ASSERT_TRUE(child.Start({CHILD_HELPER, "waitfor", dir.Path() / "release"}));
    // This depends on the default options giving the child its own group; in ours, the kill would
    // end the test program too.
    KillGroup(child.ProcessGroup());
    const ChildStatus status = child.Reap();
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.code, SIGKILL);
}

TEST(ProcessGroupTest, StopAndContinueReachEveryMember) {
    test_support::TemporaryDirectory dir;
    ChildProcess child;
    // A shell with a child of its own, as the converter tool runs FFmpeg.
    ASSERT_TRUE(child.Start({"/bin/sh", "-c", "sleep 60 & exec sleep 61"}));
    const pid_t group = child.ProcessGroup();
    // The exec turns the shell itself into the second sleep, so the group settles at exactly two
    // members. Waiting for both keeps the stop from coming before the background one exists.
    ASSERT_TRUE(test_support::WaitFor([&] { return ProcessesInGroup(group).size() == 2; }));

    StopGroup(group);
    // Signals take effect a moment after they are sent, so the state is polled instead of checked
    // once.
    EXPECT_TRUE(test_support::WaitFor([&] { return test_support::GroupIs(group, true); }));
    ContinueGroup(group);
    EXPECT_TRUE(test_support::WaitFor([&] { return test_support::GroupIs(group, false); }));

    KillGroup(group);
    EXPECT_EQ(child.Reap().code, SIGKILL);
}

TEST(ProcessGroupTest, AGoneProcessHasNoNames) {
    ChildProcess child;
    ASSERT_TRUE(child.Start({CHILD_HELPER, "exit", "0"}));
    // Saved before Reap, after which it names no process. Both lookups must then give empty lists.
    const pid_t pid = child.Pid();
    child.Reap();
    EXPECT_TRUE(ImageNames(pid).empty());
    EXPECT_TRUE(ProcessesInGroup(pid).empty());
}

}  // namespace
}  // namespace posix
