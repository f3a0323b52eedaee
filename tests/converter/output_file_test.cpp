#include "converter/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <gtest/gtest.h>

#include "tests/support/process_support.h"

namespace {

using converter::TemporaryOutput;
using test_support::DirectoryEntries;
using test_support::ReadFile;
using test_support::TemporaryDirectory;
using test_support::WriteFile;
namespace fs = std::filesystem;

TEST(TemporaryOutput, IsAHiddenFileBesideTheDestinationWithItsExtension) {
    TemporaryDirectory dir;
    const fs::path destination = dir.Path() / "My Clip.MP4";
    posix::Result<TemporaryOutput> output = TemporaryOutput::Create(destination);
    ASSERT_TRUE(output) << output.Error();
    const fs::path path = output->Path();
    EXPECT_EQ(path.parent_path(), dir.Path());
    EXPECT_EQ(path.filename().string().rfind(".My Clip.", 0), 0u) << path;
    EXPECT_EQ(path.extension(), ".MP4");
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_FALSE(fs::exists(destination));
}

TEST(TemporaryOutput, CommitReplacesTheDestination) {
    TemporaryDirectory dir;
    const fs::path destination = dir.Path() / "clip.avi";
    WriteFile(destination, "old");
    posix::Result<TemporaryOutput> output = TemporaryOutput::Create(destination);
    ASSERT_TRUE(output);
    WriteFile(output->Path(), "new");
    const posix::Status committed = output->Commit();
    ASSERT_TRUE(committed) << committed.Error();
    EXPECT_EQ(ReadFile(destination), "new");
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"clip.avi"});
}

TEST(TemporaryOutput, WithoutCommitItGoesAndTheDestinationStays) {
    TemporaryDirectory dir;
    const fs::path destination = dir.Path() / "clip.avi";
    WriteFile(destination, "old");
    {
        posix::Result<TemporaryOutput> output = TemporaryOutput::Create(destination);
        ASSERT_TRUE(output);
        WriteFile(output->Path(), "half");
    }
    EXPECT_EQ(ReadFile(destination), "old");
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"clip.avi"});
}

TEST(TemporaryOutput, GetsTheUsualModeForNewFiles) {
    TemporaryDirectory dir;
    const mode_t previous = umask(022);
    posix::Result<TemporaryOutput> output = TemporaryOutput::Create(dir.Path() / "a.wav");
    umask(previous);
    ASSERT_TRUE(output);
    struct stat status {};
    ASSERT_EQ(stat(output->Path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(TemporaryOutput, ALongNameIsShortenedToFitTheFileSystem) {
    TemporaryDirectory dir;
    const std::string name = std::string(NAME_MAX - 4, 'x') + ".avi";
    posix::Result<TemporaryOutput> output = TemporaryOutput::Create(dir.Path() / name);
    ASSERT_TRUE(output) << output.Error();
    EXPECT_EQ(fs::path(output->Path()).extension(), ".avi");
    EXPECT_LE(fs::path(output->Path()).filename().string().size(), std::size_t{NAME_MAX});
}

TEST(TemporaryOutput, AMissingFolderIsReported) {
    TemporaryDirectory dir;
    const posix::Result<TemporaryOutput> output =
        TemporaryOutput::Create(dir.Path() / "gone/clip.avi");
    EXPECT_FALSE(output);
    EXPECT_NE(output.Error().find("gone"), std::string::npos) << output.Error();
}

}  // namespace
