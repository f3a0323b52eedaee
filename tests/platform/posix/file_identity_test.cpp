/*
 * Checks IsSameFile, which compares existing files, against IsSamePathOrFile, which also accepts
 * two spellings of one path when no file is there.
 */
#include "platform/posix/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/process_support.h"

namespace posix {
namespace {

namespace fs = std::filesystem;

class FileIdentityTest : public ::testing::Test {
  protected:
    // The other file has the same content as the source, so a check that compared contents would
    // fail here.
    FileIdentityTest() {
        test_support::WriteFile(source_, "media");
        fs::create_symlink(source_, dir_.Path() / "link.avi");
        fs::create_hard_link(source_, dir_.Path() / "hard.avi");
        test_support::WriteFile(dir_.Path() / "other.avi", "media");
    }

    test_support::TemporaryDirectory dir_;
    // Declared after dir_ because members are initialized in order and this one needs the
    // directory's path.
    const fs::path source_ = dir_.Path() / "clip.avi";
};

TEST_F(FileIdentityTest, OtherSpellingsAndLinksAreTheSameFile) {
    for (const fs::path& same : {source_, dir_.Path() / "./clip.avi", dir_.Path() / "link.avi",
                                 dir_.Path() / "hard.avi"}) {
        EXPECT_TRUE(IsSameFile(source_, same)) << same;
        EXPECT_TRUE(IsSamePathOrFile(source_, same)) << same;
    }
    EXPECT_FALSE(IsSameFile(source_, dir_.Path() / "other.avi"));
    EXPECT_FALSE(IsSameFile(source_, dir_.Path() / "new.avi"));
    EXPECT_FALSE(IsSamePathOrFile(source_, dir_.Path() / "other.avi"));
}

TEST_F(FileIdentityTest, OnlyThePathCheckKnowsAFileNotYetMade) {
    const fs::path missing = dir_.Path() / "new.avi";
    // There is no directory "sub", so the file system cannot resolve this path. Only normalizing
    // the text turns "sub/../new.avi" into "new.avi".
    const fs::path spelled = dir_.Path() / "sub/../new.avi";
    EXPECT_FALSE(IsSameFile(missing, spelled));
    EXPECT_TRUE(IsSamePathOrFile(missing, spelled));
    EXPECT_FALSE(IsSamePathOrFile(missing, dir_.Path() / "newer.avi"));
}

}  // namespace
}  // namespace posix
