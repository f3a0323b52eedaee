// The window's pieces that stand on their own: the dialog filter, the status
// after a run and the default output directory.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "window/dialogs.h"
#include "window/output_directory.h"
#include "window/workflow.h"
#include "window_fixture.h"

namespace {

TEST(QtFileFilter, KeepsDescriptionsAndPatternsInOrder) {
    struct Case {
        const char* pairs;
        const char* filter;
    };
    const Case cases[] = {
        {"DVD (*.vob) | *.vob|FLV (*.flv)|*.flv", "DVD (*.vob);;FLV (*.flv)"},
        {"Videos|*.avi;*.mpg", "Videos (*.avi *.mpg)"},
        {"All Files (*.*)|*.*", "All Files (*)"},
        {"Odd pair|*.a|dangling", "Odd pair (*.a)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window::QtFileFilter(c.pairs), c.filter) << c.pairs;
    }
}

TEST(CompletionStatus, SaysHowTheRunEnded) {
    EXPECT_EQ(window::CompletionStatus(engine::ConversionState::Done, "muxing done"),
              "Conversion Complete");
    EXPECT_EQ(window::CompletionStatus(engine::ConversionState::Cancelled, "Exiting"),
              "Conversion Cancelled");
    EXPECT_EQ(window::CompletionStatus(engine::ConversionState::Failed, "No such file"),
              "Conversion Failed: No such file");
    EXPECT_EQ(window::CompletionStatus(engine::ConversionState::Failed, ""), "Conversion Failed");
}

// Points HOME and the XDG user directories at a directory of the test's own.
class UserDirectories : public ::testing::Test {
  protected:
    UserDirectories() : savedHome_(qgetenv("HOME")), savedConfig_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/.config").toUtf8());
    }
    ~UserDirectories() override {
        qputenv("HOME", savedHome_);
        if (savedConfig_.isEmpty()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", savedConfig_);
        }
    }
    void SetVideosDirectory(const QString& relative) {
        QDir(home_.path()).mkpath(".config");
        QFile dirs(home_.path() + "/.config/user-dirs.dirs");
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_VIDEOS_DIR=\"$HOME/" + relative.toUtf8() + "\"\n");
    }
    // A directory nobody can write to, whoever runs the test: its parent is a file.
    QString UnwritableAppDir() {
        QFile blocker(home_.path() + "/blocker");
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        return home_.path() + "/blocker/app";
    }

    QTemporaryDir home_;
    QByteArray savedHome_;
    QByteArray savedConfig_;
};

TEST_F(UserDirectories, AnUnwritableApplicationDirectoryFallsBackToTheUsersVideos) {
    SetVideosDirectory("Films");
    const QString expected = home_.path() + "/Films/Quorvane/Media/";
    EXPECT_EQ(window::DefaultOutputDirectory(UnwritableAppDir()), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST_F(UserDirectories, AWritableApplicationDirectoryIsUsed) {
    const QString app = home_.path() + "/app";
    ASSERT_TRUE(QDir().mkpath(app));
    EXPECT_EQ(window::DefaultOutputDirectory(app), app + "/Media/");
    EXPECT_TRUE(QFileInfo(app + "/Media").isDir());
    EXPECT_FALSE(QFileInfo(home_.path() + "/Videos/Quorvane").exists());
}

}  // namespace
