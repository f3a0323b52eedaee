#include "converter/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using converter::TemporaryOutput;
using converter_test::DirectoryEntries;
using converter_test::ReadFile;
using converter_test::TemporaryDirectory;
using converter_test::WriteFile;
namespace fs = std::filesystem;

TEST(TemporaryOutput, IsAHiddenFileBesideTheDestinationWithItsExtension) {
    TemporaryDirectory dir;
    const fs::path destination = dir.Path() / "My Clip.MP4";
    std::string error;
    std::optional<TemporaryOutput> output = TemporaryOutput::Create(destination, error);
    ASSERT_TRUE(output) << error;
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
    std::string error;
    std::optional<TemporaryOutput> output = TemporaryOutput::Create(destination, error);
    ASSERT_TRUE(output);
    WriteFile(output->Path(), "new");
    ASSERT_TRUE(output->Commit(error)) << error;
    EXPECT_EQ(ReadFile(destination), "new");
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"clip.avi"});
}

TEST(TemporaryOutput, WithoutCommitItGoesAndTheDestinationStays) {
    TemporaryDirectory dir;
    const fs::path destination = dir.Path() / "clip.avi";
    WriteFile(destination, "old");
    {
        std::string error;
        std::optional<TemporaryOutput> output = TemporaryOutput::Create(destination, error);
        ASSERT_TRUE(output);
        WriteFile(output->Path(), "half");
    }
    EXPECT_EQ(ReadFile(destination), "old");
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"clip.avi"});
}

TEST(TemporaryOutput, GetsTheUsualModeForNewFiles) {
    TemporaryDirectory dir;
    const mode_t previous = umask(022);
    std::string error;
    std::optional<TemporaryOutput> output = TemporaryOutput::Create(dir.Path() / "a.wav", error);
    umask(previous);
    ASSERT_TRUE(output);
    struct stat status {};
    ASSERT_EQ(stat(output->Path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(TemporaryOutput, ALongNameIsShortenedToFitTheFileSystem) {
    TemporaryDirectory dir;
    const std::string name = std::string(NAME_MAX - 4, 'x') + ".avi";
    std::string error;
    std::optional<TemporaryOutput> output = TemporaryOutput::Create(dir.Path() / name, error);
    ASSERT_TRUE(output) << error;
    EXPECT_EQ(fs::path(output->Path()).extension(), ".avi");
    EXPECT_LE(fs::path(output->Path()).filename().string().size(), std::size_t{NAME_MAX});
}

TEST(TemporaryOutput, AMissingFolderIsReported) {
    TemporaryDirectory dir;
    std::string error;
    EXPECT_FALSE(TemporaryOutput::Create(dir.Path() / "gone/clip.avi", error));
    EXPECT_NE(error.find("gone"), std::string::npos) << error;
}

TEST(SameFile, OtherSpellingsAndLinksAreTheSameFile) {
    TemporaryDirectory dir;
    const fs::path source = dir.Path() / "clip.avi";
    WriteFile(source, "media");
    fs::create_symlink(source, dir.Path() / "link.avi");
    fs::create_hard_link(source, dir.Path() / "hard.avi");
    WriteFile(dir.Path() / "other.avi", "media");

    for (const fs::path& same :
         {source, dir.Path() / "./clip.avi", dir.Path() / "link.avi", dir.Path() / "hard.avi"}) {
        EXPECT_TRUE(converter::IsSameFile(source, same)) << same;
    }
    EXPECT_FALSE(converter::IsSameFile(source, dir.Path() / "other.avi"));
    EXPECT_FALSE(converter::IsSameFile(source, dir.Path() / "new.avi"));
}

}  // namespace
