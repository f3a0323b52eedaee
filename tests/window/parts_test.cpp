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

struct DefaultFolderCase {
    const char* name;
    const char* videos;  // XDG_VIDEOS_DIR below the home, or none: ~/Videos
    bool videosExists;
    bool applicationWritable;
    const char* expected;  // below the home; "<app>" for the program's folder
};

class DefaultOutputFolder : public UserDirectories,
                            public ::testing::WithParamInterface<DefaultFolderCase> {};

// A new user's results go to "Quorvane" in the videos folder, made only when
// the first result goes there; the program's own "Media" only where the user
// has no videos folder and the program's folder can be written.
TEST_P(DefaultOutputFolder, IsTheUsersVideosQuorvaneBeforeTheProgramsMedia) {
    const DefaultFolderCase& c = GetParam();
    const QString videos = QString::fromLatin1(c.videos);
    if (!videos.isEmpty()) {
        SetVideosDirectory(videos);
    }
    if (c.videosExists) {
        ASSERT_TRUE(QDir(home_.path()).mkpath(videos.isEmpty() ? "Videos" : videos));
    }
    QString app = home_.path() + "/app";
    if (c.applicationWritable) {
        ASSERT_TRUE(QDir().mkpath(app));
    } else {
        app = UnwritableAppDir();
    }
    const QString expected = QString::fromLatin1(c.expected).replace("<app>", app);
    const QString chosen = window::DefaultOutputDirectory(app);
    EXPECT_EQ(chosen, expected.startsWith(app) ? expected : home_.path() + expected);
    EXPECT_EQ(QFileInfo(app + "/Media").isDir(), chosen == app + "/Media/");
    if (chosen != app + "/Media/") {
        EXPECT_FALSE(QFileInfo::exists(chosen)) << "made before it is used";
        window::PrepareOutputDirectory(home_.path() + "/elsewhere/");
        EXPECT_FALSE(QFileInfo::exists(home_.path() + "/elsewhere"));
        window::PrepareOutputDirectory(chosen);
        EXPECT_TRUE(QFileInfo(chosen).isDir());
    }
}

INSTANTIATE_TEST_SUITE_P(
    UserDirectories, DefaultOutputFolder,
    ::testing::Values(
        DefaultFolderCase{"VideosFolderOfTheUser", "", true, true, "/Videos/Quorvane/"},
        DefaultFolderCase{"NamedVideosFolder", "Films", true, false, "/Films/Quorvane/"},
        DefaultFolderCase{"NoVideosFolderAndAWritableProgramFolder", "", false, true,
                          "<app>/Media/"},
        DefaultFolderCase{"NoVideosFolderAndAnUnwritableProgramFolder", "Films", false, false,
                          "/Films/Quorvane/"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
