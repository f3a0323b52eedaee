#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "cli/input_check.h"

namespace {

class UnreadableReasonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QFile file(Path("clip.avi"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
        ASSERT_TRUE(QFile::link(Path("gone.avi"), Path("dangling.avi")));
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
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
        // Opening it must not wait for a writer.
        {"pipe", std::nullopt},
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

TEST_F(UnreadableReasonTest, AFileWithoutReadPermission) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser reads any file";
    }
    ASSERT_TRUE(QFile::setPermissions(Path("clip.avi"), QFile::WriteOwner));
    EXPECT_EQ(cli::UnreadableReason(Path("clip.avi")), QString("Permission denied"));
}

}  // namespace
