// The flush and permission steps before and after a result replaces a file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "converter/durable_file.h"
#include "tests/support/process_support.h"

namespace {

using converter::FlushFile;
using converter::FlushFolderOf;
using converter::TakeOverMode;
using test_support::TemporaryDirectory;
using test_support::WriteFile;
namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Sets the umask for one test and puts the previous one back.
class Umask {
  public:
    explicit Umask(mode_t mask) : previous_(umask(mask)) {}
    ~Umask() { umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t previous_;
};

class DurableFile : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(Temporary(), "new result");
        // As the hidden temporary file is made: private.
        chmod(Temporary().c_str(), 0600);
    }
    fs::path Temporary() const { return dir_.Path() / ".clip.Ab12Cd.mp3"; }
    fs::path Destination() const { return dir_.Path() / "clip.mp3"; }

    TemporaryDirectory dir_;
};

TEST_F(DurableFile, AReplacedDestinationKeepsItsMode) {
    for (mode_t mode : {0600, 0640, 0664}) {
        WriteFile(Destination(), "old result");
        chmod(Destination().c_str(), mode);
        chmod(Temporary().c_str(), 0644);
        std::string error;
        ASSERT_TRUE(TakeOverMode(Temporary(), Destination(), error)) << error;
        EXPECT_EQ(ModeOf(Temporary()), mode);
    }
}

class NewFileMode : public DurableFile, public ::testing::WithParamInterface<mode_t> {};

TEST_P(NewFileMode, IsWhatFfmpegAloneWouldGive) {
    const Umask mask(GetParam());
    std::string error;
    ASSERT_TRUE(TakeOverMode(Temporary(), Destination(), error)) << error;
    EXPECT_EQ(ModeOf(Temporary()), 0666 & ~GetParam());
    EXPECT_EQ(umask(GetParam()), GetParam()) << "the umask itself is left as it was";
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewFileMode, ::testing::Values(022, 027, 077, 002));

TEST_F(DurableFile, FailuresNameTheFileAndTheSystemsReason) {
    const fs::path missing = dir_.Path() / "gone/clip.mp3";
    std::string error;
    EXPECT_FALSE(TakeOverMode(missing, Destination(), error));
    EXPECT_EQ(error,
              "cannot set the permissions of " + missing.string() + ": No such file or directory");
    EXPECT_FALSE(FlushFile(missing, error));
    EXPECT_EQ(error, "cannot open " + missing.string() + ": No such file or directory");
    EXPECT_FALSE(FlushFolderOf(missing, error));
    EXPECT_EQ(error, "cannot open the folder " + missing.parent_path().string() +
                         ": No such file or directory");
}

TEST_F(DurableFile, FlushesAResultAndItsFolder) {
    std::string error;
    EXPECT_TRUE(FlushFile(Temporary(), error)) << error;
    EXPECT_TRUE(FlushFolderOf(Destination(), error)) << error;
    EXPECT_TRUE(FlushFolderOf("clip.mp3", error)) << "a bare name is in the working folder";
}

}  // namespace
