/*
 * Checks how a converted file gets from a temporary name to its destination, working on real files
 * in a fresh folder for each case. A test makes a TemporaryOutput, writes to its path as a
 * converter would, then commits it, discards it or lets it go out of scope. What remains is judged
 * by file contents, modes and the full folder listing, so a leftover temporary file fails a test
 * as surely as a lost user file. The Replace value given to Commit decides what happens when the
 * destination name is taken.
 */
#include "converter/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <gtest/gtest.h>

#include "platform/posix/descriptor.h"
#include "tests/support/process_support.h"

namespace {

using converter::TemporaryOutput;
using Replace = converter::TemporaryOutput::Replace;
using test_support::DirectoryEntries;
using test_support::ReadFile;
using test_support::TemporaryDirectory;
using test_support::WriteFile;
namespace fs = std::filesystem;

// The tests vary only the destination, so the other two arguments are fixed here.
posix::Result<TemporaryOutput> Create(const fs::path& destination) {
    return TemporaryOutput::Create(destination, "", converter::TemporaryRegistry(""));
}

TEST(TemporaryOutput, IsAHiddenFileBesideTheDestinationWithItsExtension) {
    TemporaryDirectory dir;
    const fs::path destination = dir.Path() / "My Clip.MP4";
    posix::Result<TemporaryOutput> output = Create(destination);
    ASSERT_TRUE(output) << output.Error();
    const fs::path path = output->Path();
    EXPECT_EQ(path.parent_path(), dir.Path());
    // A search allowed to match only at position 0 is a prefix test. The leading dot hides the
    // file, and the dot after the stem leaves room for more text before the extension.
    EXPECT_EQ(path.filename().string().rfind(".My Clip.", 0), 0u) << path;
    EXPECT_EQ(path.extension(), ".MP4");
    EXPECT_TRUE(fs::is_regular_file(path));
    // Making the temporary file must not claim the destination name, or a conversion that fails
    // later would leave an empty result behind.
    EXPECT_FALSE(fs::exists(destination));
}

TEST(TemporaryOutput, CommitReplacesTheDestination) {
    TemporaryDirectory dir;
    const fs::path destination = dir.Path() / "clip.avi";
    WriteFile(destination, "old");
    posix::Result<TemporaryOutput> output = Create(destination);
    ASSERT_TRUE(output);
    WriteFile(output->Path(), "new");
    const posix::Status committed = output->Commit(Replace::Yes);
    ASSERT_TRUE(committed) << committed.Error();
    EXPECT_EQ(ReadFile(destination), "new");
    // The listing must hold one name: the commit leaves neither the temporary file nor a copy of
    // the old one.
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"clip.avi"});
}

// The cheapest stand-in for a file made between the check and the move.
TEST(TemporaryOutput, WithoutReplaceCommitKeepsADestinationThatAppeared) {
    TemporaryDirectory dir;
    const fs::path destination = dir.Path() / "clip.avi";
    posix::Result<TemporaryOutput> output = Create(destination);
    ASSERT_TRUE(output);
    WriteFile(output->Path(), "new");
    // Written after Create, so only the commit itself can notice it.
    WriteFile(destination, "the user's");
    const posix::Status committed = output->Commit(Replace::No);
    EXPECT_FALSE(committed);
    EXPECT_TRUE(output->DestinationKept());
    EXPECT_NE(committed.Error().find(destination.string()), std::string::npos) << committed.Error();
    EXPECT_EQ(ReadFile(destination), "the user's");
    // Discard must still succeed after a refused commit, and the listing then shows only the
    // user's file.
    ASSERT_TRUE(output->Discard());
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"clip.avi"});
}

TEST(TemporaryOutput, WithoutReplaceCommitStillMovesOntoNoFile) {
    TemporaryDirectory dir;
    const fs::path destination = dir.Path() / "clip.avi";
    posix::Result<TemporaryOutput> output = Create(destination);
    ASSERT_TRUE(output);
    WriteFile(output->Path(), "new");
    ASSERT_TRUE(output->Commit(Replace::No));
    EXPECT_EQ(ReadFile(destination), "new");
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"clip.avi"});
}

// "Keep both": the first name the move finds free, whatever is there already.
struct KeepBothCase {
    const char* destination;
    // A trailing slash asks for a folder instead of a file.
    std::vector<std::string> existing;
    const char* taken;
};

TEST(TemporaryOutput, KeepBothTakesTheFirstFreeNumberedName) {
    // The number goes before the last extension. A name whose only dot is the first has no
    // extension, so ".mp3" becomes ".mp3 (1)". A number already in the name is part of the stem
    // and is not counted on from: "clip (3).mp3" gives "clip (3) (1).mp3", not "clip (5).mp3".
    const KeepBothCase cases[] = {
        {"clip.mp3", {}, "clip.mp3"},
        {"clip.mp3", {"clip.mp3"}, "clip (1).mp3"},
        {"clip.mp3", {"clip.mp3", "clip (1).mp3", "clip (2).mp3"}, "clip (3).mp3"},
        // A gap is filled.
        {"clip.mp3", {"clip.mp3", "clip (2).mp3"}, "clip (1).mp3"},
        {"notes", {"notes"}, "notes (1)"},
        {".mp3", {".mp3"}, ".mp3 (1)"},
        {".hidden.mp3", {".hidden.mp3"}, ".hidden (1).mp3"},
        {"clip (3).mp3", {"clip (3).mp3", "clip (4).mp3"}, "clip (3) (1).mp3"},
        // A folder of that name is not replaced either.
        {"clip.mp3", {"clip.mp3", "clip (1).mp3/"}, "clip (2).mp3"},
    };
    for (const KeepBothCase& c : cases) {
        TemporaryDirectory dir;
        for (const std::string& name : c.existing) {
            if (name.ends_with('/')) {
                fs::create_directory(dir.Path() / name.substr(0, name.size() - 1));
            } else {
                // The text includes the file's own name, so the later check also catches two
                // existing files that changed places.
                WriteFile(dir.Path() / name, "the user's " + name);
            }
        }
        posix::Result<TemporaryOutput> output = Create(dir.Path() / c.destination);
        ASSERT_TRUE(output) << output.Error();
        WriteFile(output->Path(), "new");
        const posix::Status committed = output->Commit(Replace::KeepBoth);
        ASSERT_TRUE(committed) << c.destination << ": " << committed.Error();
        // The path taken can differ from the one asked for, so callers have to read it back after
        // the commit.
        EXPECT_EQ(output->CommittedPath(), (dir.Path() / c.taken).string());
        EXPECT_EQ(ReadFile(dir.Path() / c.taken), "new") << c.taken;
        for (const std::string& name : c.existing) {
            if (!name.ends_with('/')) {
                EXPECT_EQ(ReadFile(dir.Path() / name), "the user's " + name);
            }
        }
        // One more entry than before, no matter how many names were tried. With "clip.mp3" and a
        // folder "clip (1).mp3" there must be three; a fourth would be a leftover.
        EXPECT_EQ(DirectoryEntries(dir.Path()).size(), c.existing.size() + 1) << c.destination;
    }
}

TEST(TemporaryOutput, KeepBothGivesTheResultANewFilesMode) {
    TemporaryDirectory dir;
    WriteFile(dir.Path() / "clip.mp3", "the user's");
    // Mode 0400 on the existing file makes a copied mode visible, since the result would then not
    // be 0644.
    fs::permissions(dir.Path() / "clip.mp3", fs::perms::owner_read);
    // A fixed mask makes the expected mode independent of the shell that runs the tests: 0666
    // without 022 is 0644.
    const mode_t previous = umask(022);
    posix::Result<TemporaryOutput> output = Create(dir.Path() / "clip.mp3");
    ASSERT_TRUE(output);
    WriteFile(output->Path(), "new");
    const posix::Status committed = output->Commit(Replace::KeepBoth);
    umask(previous);
    ASSERT_TRUE(committed) << committed.Error();
    struct stat status {};
    ASSERT_EQ(stat((dir.Path() / "clip (1).mp3").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(TemporaryOutput, AFileThatCannotBeRemovedIsNamed) {
    TemporaryDirectory dir;
    // A folder inside the temporary one, so that only this inner folder loses its write
    // permission.
    fs::create_directory(dir.Path() / "out");
    posix::Result<TemporaryOutput> output = Create(dir.Path() / "out/clip.avi");
    ASSERT_TRUE(output);
    const std::string path = output->Path();
    // Removing a file needs write permission on its folder, not on the file, so this is what makes
    // Discard fail.
    if (!test_support::MakeFolderUnwritable(dir.Path() / "out")) {
        GTEST_SKIP() << "no way to make a folder unwritable here";
    }
    const posix::Status discarded = output->Discard();
    // Given back before the checks, so that the folder can be cleaned up however they turn out.
    test_support::MakeFolderWritable(dir.Path() / "out");
    EXPECT_FALSE(discarded);
    EXPECT_NE(discarded.Error().find(path), std::string::npos) << discarded.Error();
    EXPECT_NE(discarded.Error().find("remove it yourself"), std::string::npos);
}

TEST(TemporaryOutput, WithoutCommitItGoesAndTheDestinationStays) {
    TemporaryDirectory dir;
    const fs::path destination = dir.Path() / "clip.avi";
    WriteFile(destination, "old");
    {
        // The inner scope ends the object's life without Commit or Discard, which leaves the
        // removal to its destructor.
        posix::Result<TemporaryOutput> output = Create(destination);
        ASSERT_TRUE(output);
        WriteFile(output->Path(), "half");
    }
    EXPECT_EQ(ReadFile(destination), "old");
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"clip.avi"});
}

TEST(TemporaryOutput, GetsTheUsualModeForNewFiles) {
    TemporaryDirectory dir;
    const mode_t previous = umask(022);
    posix::Result<TemporaryOutput> output = Create(dir.Path() / "a.wav");
    // Put back before the first assertion: the mask belongs to the whole process, and a failed
    // ASSERT_TRUE returns at once.
    umask(previous);
    ASSERT_TRUE(output);
    struct stat status {};
    ASSERT_EQ(stat(output->Path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(TemporaryOutput, ALongNameIsShortenedToFitTheFileSystem) {
    TemporaryDirectory dir;
    // Exactly NAME_MAX bytes with the extension, so the destination is still a legal name but one
    // added dot would make it too long. The stem has to give way, not the extension.
    const std::string name = std::string(NAME_MAX - 4, 'x') + ".avi";
    posix::Result<TemporaryOutput> output = Create(dir.Path() / name);
    ASSERT_TRUE(output) << output.Error();
    EXPECT_EQ(fs::path(output->Path()).extension(), ".avi");
    EXPECT_LE(fs::path(output->Path()).filename().string().size(), std::size_t{NAME_MAX});
}

TEST(TemporaryOutput, AMissingFolderIsReported) {
    TemporaryDirectory dir;
    // Nothing makes the folder "gone", so Create itself has to fail, and its message must say
    // where.
    const posix::Result<TemporaryOutput> output = Create(dir.Path() / "gone/clip.avi");
    EXPECT_FALSE(output);
    EXPECT_NE(output.Error().find("gone"), std::string::npos) << output.Error();
}

}  // namespace
