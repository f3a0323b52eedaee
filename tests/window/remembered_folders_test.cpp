// The folders a user works in come back at the next start: the output
// directory, and the folder the input dialog opens in. A new user's results
// go to "Quorvane" in the videos folder.
#include <QDir>
#include <QFileInfo>

#include "window_fixture.h"

namespace {

TEST_F(WindowTest, TheOutputAndInputFoldersComeBackAfterARestart) {
    Start();
    const QString output = InApp("results");
    ASSERT_TRUE(QDir().mkpath(output));
    desktop_.DirectoryReplies << output;
    Press(Controls().Button1);
    ASSERT_TRUE(QDir().mkpath(InApp("music")));
    ChooseInput(MakeInputFile("music/clip.wav"));
    Restart();
    EXPECT_EQ(StoredOption("OutputFolder"), output + "/");
    EXPECT_EQ(StoredOption("InputFolder"), InApp("music"));
    EXPECT_EQ(Controls().Text2->text(), output + "/");
    EXPECT_TRUE(Controls().Text1->text().isEmpty());

    desktop_.FileReplies << QString();  // looked at, then cancelled
    Press(Controls().Command2);
    EXPECT_EQ(desktop_.LastFiles.last(), InApp("music"));
}

// Until a file is chosen the dialog opens in the folder of the last one,
// afterwards at that file, as the design's dialog keeps its choice.
TEST_F(WindowTest, TheInputDialogOpensAtTheLastChoiceOnceThereIsOne) {
    StoreOptions({{"InputFolder", InApp("music")}});
    Start();
    ChooseInput(MakeInputFile("clip.wav"));
    desktop_.FileReplies << QString();
    Press(Controls().Command2);
    EXPECT_EQ(desktop_.LastFiles, (QStringList{InApp("music"), InApp("clip.wav")}));
}

TEST_F(WindowTest, ANewUsersResultsGoToQuorvaneInTheVideosFolderMadeAtTheFirstConversion) {
    ASSERT_TRUE(QDir(Home()).mkpath("Videos"));
    InstallConverter({});
    Start();
    const QString folder = Home() + "/Videos/Quorvane/";
    EXPECT_EQ(Controls().Text2->text(), folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(InApp("Media")));
    ChooseInput(MakeInputFile("clip.wav"));
    Controls().Combo1->setCurrentText(QStringLiteral("MP3 Sound (MP3)"));
    Press(Controls().Command1);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_TRUE(WaitForState(window::WindowState::Ready));
    Close();
    EXPECT_EQ(StoredOption("OutputFolder"), folder);
}

}  // namespace
