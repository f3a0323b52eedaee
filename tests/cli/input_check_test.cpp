/*
 * Checks which reason cli::UnreadableReason gives for a path: none for a readable regular file,
 * the system's words where opening fails, and words of its own for a pipe or a device. Each test
 * gets a fresh directory from SetUp with an empty file, a folder and a link that leads nowhere.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "cli/input_check.h"
#include "tests/support/process_support.h"

namespace {

class UnreadableReasonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QFile file(Path("clip.avi"));
        // Opening for writing is enough to create the file; it stays empty and still counts as
        // readable.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
        // gone.avi is never created, so the link exists but its target does not.
        ASSERT_TRUE(QFile::link(Path("gone.avi"), Path("dangling.avi")));
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(UnreadableReasonTest, GivesTheSystemsReasonForWhatDoesNotOpen) {
    const struct {
        QString name;
        std::optional<QString> reason;
    } cases[] = {
        {"clip.avi", std::nullopt},
        {"nosuch.avi", "No such file or directory"},
        {"dangling.avi", "No such file or directory"},
        {"clip.avi/inner.avi", "Not a directory"},
        {"folder", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(cli::UnreadableReason(Path(c.name)), c.reason);
    }
}

// A named pipe or a terminal would hold the conversion for ever; the pipe is
// told without being opened, so whatever writes into it goes on.
TEST_F(UnreadableReasonTest, ANamedPipeIsRefusedAndItsWriterLives) {
    const QString pipe = Path("pipe.avi");
    test_support::PipeWithWriter writer(QFile::encodeName(pipe).toStdString());
    EXPECT_EQ(cli::UnreadableReason(pipe), QString("Not a regular file"));
    EXPECT_EQ(cli::UnreadableReason("/dev/null"), QString("Not a regular file"));
    // Opening and closing the pipe would take away the writer's only reader, and its next write
    // would end it with SIGPIPE instead of status 0.
    EXPECT_EQ(writer.WriterStatus(), 0);
}

TEST_F(UnreadableReasonTest, AFileWithoutReadPermission) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser reads any file";
    }
    ASSERT_TRUE(QFile::setPermissions(Path("clip.avi"), QFile::WriteOwner));
    EXPECT_EQ(cli::UnreadableReason(Path("clip.avi")), QString("Permission denied"));
}

}  // namespace
