// A file replaced as one step: killed at any point of the replace, the file
// holds the old content or the new one, whole.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/posix/atomic_file.h"
#include "platform/posix/child_process.h"
#include "platform/posix/descriptor.h"
#include "tests/support/process_support.h"

namespace {

using test_support::DirectoryEntries;
using test_support::ReadFile;
using test_support::TemporaryDirectory;
using test_support::WriteFile;
namespace fs = std::filesystem;

// Large enough that the new content takes several writes and a torn file
// would show.
constexpr std::size_t kOldSize = 1 << 20;
constexpr std::size_t kNewSize = (1 << 21) + 1;

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

struct KillCase {
    const char* name;
    const char* step;
    bool oldFileExists;
    // What the file holds after the kill: 'a' the old content, 'b' the new
    // one, 0 no file at all.
    char expected;
};

class KilledReplace : public ::testing::TestWithParam<KillCase> {
  protected:
    fs::path Target() const { return dir_.Path() / "state" / "queue.json"; }

    TemporaryDirectory dir_;
};

// The helper announces the step with a byte and then waits; it is killed
// right there, at no particular time.
TEST_P(KilledReplace, LeavesTheOldOrTheNewFileWhole) {
    const KillCase& killCase = GetParam();
    if (killCase.oldFileExists) {
        ASSERT_TRUE(posix::ReplaceFile(Target(), std::string(kOldSize, 'a')));
    }
    posix::ChildProcess helper;
    posix::ChildOptions options;
    options.output = posix::ChildOutput::OutputPipe;
    ASSERT_TRUE(helper.Start(
        {REPLACE_HELPER, Target(), std::to_string(kNewSize), "b", killCase.step}, options));
    std::string announced;
    while (announced.empty() &&
           helper.ReadWaiting([&announced](const char* data, std::size_t size) {
               announced.append(data, size);
           }) == posix::ChildProcess::Pipe::Open) {
    }
    ASSERT_EQ(announced, "!") << "the helper ended before " << killCase.step;
    helper.Signal(SIGKILL);
    const posix::ChildStatus status = helper.Reap();
    ASSERT_FALSE(status.exited);
    ASSERT_EQ(status.code, SIGKILL);

    switch (killCase.expected) {
        case 'a':
            EXPECT_EQ(ReadFile(Target()), std::string(kOldSize, 'a'));
            break;
        case 'b':
            EXPECT_EQ(ReadFile(Target()), std::string(kNewSize, 'b'));
            break;
        default:
            EXPECT_FALSE(fs::exists(Target()));
    }
    // The next replace takes away what the killed one left behind.
    ASSERT_TRUE(posix::ReplaceFile(Target(), "c"));
    EXPECT_EQ(ReadFile(Target()), "c");
    EXPECT_EQ(DirectoryEntries(Target().parent_path()), std::vector<std::string>{"queue.json"});
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, KilledReplace,
    ::testing::Values(KillCase{"AfterTheWrite", "written", true, 'a'},
                      KillCase{"AfterTheSync", "synced", true, 'a'},
                      KillCase{"AfterTheRename", "renamed", true, 'b'},
                      KillCase{"FirstSaveAfterTheWrite", "written", false, 0},
                      KillCase{"FirstSaveAfterTheRename", "renamed", false, 'b'}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return info.param.name; });

TEST(ReplaceFile, MakesItsFoldersAndTheFilePrivate) {
    const TemporaryDirectory dir;
    const fs::path target = dir.Path() / "state" / "quorvane" / "queue.json";
    ASSERT_TRUE(posix::ReplaceFile(target, "list"));
    EXPECT_EQ(ReadFile(target), "list");
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_EQ(ModeOf(target.parent_path()), 0700u);
    EXPECT_EQ(ModeOf(target.parent_path().parent_path()), 0700u);
}

TEST(ReplaceFile, ReplacesALinkItselfAndLeavesWhatItPointsTo) {
    const TemporaryDirectory dir;
    WriteFile(dir.Path() / "elsewhere", "kept");
    fs::create_symlink(dir.Path() / "elsewhere", dir.Path() / "queue.json");
    ASSERT_TRUE(posix::ReplaceFile(dir.Path() / "queue.json", "list"));
    EXPECT_FALSE(fs::is_symlink(dir.Path() / "queue.json"));
    EXPECT_EQ(ReadFile(dir.Path() / "queue.json"), "list");
    EXPECT_EQ(ReadFile(dir.Path() / "elsewhere"), "kept");
}

// Only a leftover of this file's own replaces goes, and only when no living
// replace holds it.
TEST(ReplaceFile, LeavesOtherFilesAndLockedTemporariesAlone) {
    const TemporaryDirectory dir;
    const std::vector<std::string> kept = {
        ".queue.json.Ab12C", ".queue.json.Ab12Cd7", ".queue.json.Ab-2Cd", ".other.json.Ab12Cd",
        "queue.json.Ab12Cd", ".queue.json.Xy34Zw",  ".queue.json.Lk56Mn",
    };
    for (const std::string& name : kept) {
        if (name != ".queue.json.Lk56Mn") {
            WriteFile(dir.Path() / name, "someone's");
        }
    }
    // A link of the right shape, pointing at a file of someone else's.
    WriteFile(dir.Path() / "target", "someone's");
    fs::create_symlink(dir.Path() / "target", dir.Path() / ".queue.json.Lk56Mn");
    // A replace still under way in another process holds its temporary locked.
    const posix::Descriptor held(
        open((dir.Path() / ".queue.json.Xy34Zw").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(held.Get(), LOCK_EX), 0);
    WriteFile(dir.Path() / ".queue.json.Gone12", "killed");

    ASSERT_TRUE(posix::ReplaceFile(dir.Path() / "queue.json", "list"));
    std::vector<std::string> expected = kept;
    expected.push_back("queue.json");
    expected.push_back("target");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DirectoryEntries(dir.Path()), expected);
}

TEST(ReplaceFile, AFolderThatIsAFileFailsAndNamesIt) {
    const TemporaryDirectory dir;
    WriteFile(dir.Path() / "state", "a file");
    const posix::Status replaced = posix::ReplaceFile(dir.Path() / "state" / "queue.json", "list");
    ASSERT_FALSE(replaced);
    EXPECT_NE(replaced.Error().find((dir.Path() / "state").string()), std::string::npos)
        << replaced.Error();
    EXPECT_EQ(ReadFile(dir.Path() / "state"), "a file");
}

}  // namespace
