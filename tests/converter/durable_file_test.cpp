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

// A failed stat is reported but does not stop the test: gtest's fatal ASSERT macros need a
// function that returns void, and this one returns the mode.
mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    // The mask drops the file type bits, so a regular file whose st_mode is 0100640 gives 0640 and
    // compares directly with a value passed to chmod.
    return status.st_mode & 07777;
}

// Sets the umask for one test and puts the previous one back.
class Umask {
  public:
    // umask() has no read-only form: setting the new mask is also what returns the old one for the
    // destructor. Copies are deleted because each copy would put the mask back once more, perhaps
    // too early.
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
        // Each round starts from 0644, which is none of the three modes tried, so a TakeOverMode
        // that changed nothing would fail in every round.
        chmod(Temporary().c_str(), 0644);
        const posix::Status taken = TakeOverMode(Temporary(), Destination());
        ASSERT_TRUE(taken) << taken.Error();
        EXPECT_EQ(ModeOf(Temporary()), mode);
    }
}

class NewFileMode : public DurableFile, public ::testing::WithParamInterface<mode_t> {};

TEST_P(NewFileMode, IsWhatFfmpegAloneWouldGive) {
    const Umask mask(GetParam());
    const posix::Status taken = TakeOverMode(Temporary(), Destination());
    ASSERT_TRUE(taken) << taken.Error();
    // The destination does not exist in this test, so the mode comes from the umask: 027 gives
    // 0666 & ~027 = 0640.
    EXPECT_EQ(ModeOf(Temporary()), 0666 & ~GetParam());
    EXPECT_EQ(umask(GetParam()), GetParam()) << "the umask itself is left as it was";
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewFileMode, ::testing::Values(022, 027, 077, 002));

TEST_F(DurableFile, FailuresNameTheFileAndTheSystemsReason) {
    const fs::path missing = dir_.Path() / "gone/clip.mp3";
    EXPECT_EQ(TakeOverMode(missing, Destination()).Error(),
              "cannot set the permissions of " + missing.string() + ": No such file or directory");
    EXPECT_EQ(FlushFile(missing).Error(),
              "cannot open " + missing.string() + ": No such file or directory");
    EXPECT_EQ(
        FlushFolderOf(missing).Error(),
        "cannot open the folder " + missing.parent_path().string() + ": No such file or directory");
}

TEST_F(DurableFile, FlushesAResultAndItsFolder) {
    EXPECT_EQ(FlushFile(Temporary()).Error(), "");
    EXPECT_EQ(FlushFolderOf(Destination()).Error(), "");
    // The parent path of a bare name is empty and cannot be opened as it stands.
    EXPECT_TRUE(FlushFolderOf("clip.mp3")) << "a bare name is in the working folder";
}

}  // namespace
