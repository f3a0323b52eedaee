/*
 * Checks how processes are found by image name and signalled within one process group. The name
 * match is first tested on plain strings. Then a real child process is started, looked up in its
 * own group and ended by a signal sent to its name. The child waits for a file that this test does
 * not create, so it is still there when the signal comes.
 */
#include "platform/process_group.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <ostream>

#include <QTemporaryDir>
#include <algorithm>

#include "engine_fixture.h"
#include "platform/child_process.h"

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
    EXPECT_EQ(platform::ImageNameMatches(GetParam().image, "avformat.dll"), GetParam().matches)
        << GetParam().image;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageNameMatchTest,
    ::testing::Values(NameCase{"avformat.dll", true}, NameCase{"AVFORMAT.DLL", true},
                      NameCase{"libavformat.dll", true}, NameCase{"avformat.dll.bak", false},
                      NameCase{"avformat", false}, NameCase{"", false}, NameCase{"ffmpeg", false}));

TEST(ProcessGroupTest, FindsTheConverterByNameInItsOwnGroup) {
    QTemporaryDir dir;
    InstallFakeConverter(dir.path(), {"waitfor " + dir.filePath("release")});
    platform::ChildProcess child;
    ASSERT_EQ(child.Start({dir.filePath("avformat.dll")}), 0);

    const auto members = platform::ProcessesInGroup(child.ProcessGroup());
    EXPECT_NE(std::find(members.begin(), members.end(), child.Pid()), members.end());
    EXPECT_TRUE(platform::ImageNames(child.Pid()).contains("avformat.dll"));
    EXPECT_TRUE(platform::ProcessesInGroup(getpgrp()).size() >= 1);
    // The result counts the processes signalled: a name that nobody in the group bears gives 0 and
    // leaves the child running, while the right name in another case gives 1 below.
    EXPECT_EQ(platform::SignalByImageNameInGroup(child.ProcessGroup(), "ffmpeg", SIGTERM), 0);
    EXPECT_FALSE(child.HasExited());

    EXPECT_EQ(platform::SignalByImageNameInGroup(child.ProcessGroup(), "AVFORMAT.dll", SIGTERM), 1);
    ASSERT_TRUE(WaitUntil([&] { return child.HasExited(); }));
    const platform::ExitStatus status = child.Reap();
    // After a death by signal exited is false, and code holds the signal's number instead of an
    // exit code.
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.code, SIGTERM);
}

}  // namespace
