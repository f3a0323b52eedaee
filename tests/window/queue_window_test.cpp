// Several files in the window: the choice, the drop, the queue panel and
// the end of the queue.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "queue/parallel_runs.h"
#include "window/queue_panel.h"
#include "window_fixture.h"

namespace {

using window::QueuePanel;
using window::WindowState;

class QueueWindowTest : public WindowTest {
  protected:
    QStringList MakeInputs(const QStringList& names) {
        QStringList paths;
        for (const QString& name : names) {
            paths << MakeInputFile(name);
        }
        return paths;
    }
    void ChooseInputs(const QStringList& paths) {
        desktop_.FileChoices << paths;
        Press(Controls().Command2);
    }
    void Release() { QFile(InApp("go")).open(QIODevice::WriteOnly); }
    QueuePanel& Panel() { return *Form().QueuePanel1(); }
    QTreeWidget& Rows() { return *Panel().Rows(); }
    QString Cell(int row, int column) { return Rows().topLevelItem(row)->text(column); }
    QStringList States() {
        QStringList states;
        for (int row = 0; row < Rows().topLevelItemCount(); ++row) {
            states << Cell(row, QueuePanel::StateColumn);
        }
        return states;
    }
    QString Status() const { return Controls().Label9->text(); }
    void ConvertAs(const QString& preset) {
        Controls().Combo1->setCurrentText(preset);
        Press(Controls().Command1);
    }
    void Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = Controls().Text2->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Form(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Form(), &drop);
    }
};

TEST_F(QueueWindowTest, OneChosenFileKeepsTheDesignsFlow) {
    Start();
    const QSize before = Form().size();
    ChooseInputs(MakeInputs({"clip.avi"}));
    EXPECT_EQ(Controls().Text1->text(), InApp("clip.avi"));
    EXPECT_EQ(Status(), "Loaded clip.avi");
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_EQ(Form().Queue().Count(), 0);
    EXPECT_EQ(Form().size(), before);
}

TEST_F(QueueWindowTest, SeveralChosenFilesOpenThePanelWithARowEach) {
    Start();
    const QSize before = Form().size();
    const QStringList inputs = MakeInputs({"a.wav", "b.wav", "c.wav"});
    ChooseInputs(inputs);
    EXPECT_TRUE(Panel().isVisible());
    EXPECT_EQ(Form().width(), before.width());
    EXPECT_GT(Form().height(), before.height());
    EXPECT_EQ(Status(), "Loaded 3 files");
    ASSERT_EQ(Rows().topLevelItemCount(), 3);
    EXPECT_EQ(Cell(1, QueuePanel::NameColumn), "b.wav");
    EXPECT_EQ(States(), QStringList({"Waiting", "Waiting", "Waiting"}));
    EXPECT_TRUE(Rows().topLevelItem(1)->toolTip(QueuePanel::NameColumn).startsWith(inputs[1]));

    // Custom mode widens the tall window as well.
    Controls().Combo1->setCurrentText("Custom Format");
    EXPECT_GT(Form().width(), before.width());
    EXPECT_GT(Form().height(), before.height());
}

TEST_F(QueueWindowTest, DroppedFilesJoinTheFileLoadedAlone) {
    Start();
    ChooseInputs(MakeInputs({"first.avi"}));
    // A text box under the pointer lets the drop through to the window.
    EXPECT_FALSE(Controls().Text2->acceptDrops());
    Drop({QUrl::fromLocalFile(MakeInputFile("second.avi")),
          QUrl(QStringLiteral("https://example.test/remote.avi")),
          QUrl::fromLocalFile(MakeInputFile("third.avi"))});
    ASSERT_EQ(Form().Queue().Count(), 3);
    EXPECT_EQ(Form().Queue().Item(0).input, InApp("first.avi"));
    EXPECT_EQ(Form().Queue().Item(2).input, InApp("third.avi"));
    EXPECT_TRUE(Panel().isVisible());
}

TEST_F(QueueWindowTest, ADropOfOneFileOnAnEmptyWindowLoadsIt) {
    Start();
    Drop({QUrl::fromLocalFile(MakeInputFile("only.avi"))});
    EXPECT_EQ(Controls().Text1->text(), InApp("only.avi"));
    EXPECT_EQ(Form().Queue().Count(), 0);
}

TEST_F(QueueWindowTest, RunsTheFilesTwoAtATimeAndEndsWithTheLinkToTheResults) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav", "c.wav"}));
    Panel().RunsField()->setValue(2);
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitUntil([&] { return Form().Queue().Progress().running == 2; }));
    EXPECT_EQ(States(), QStringList({"Converting", "Converting", "Waiting"}));
    EXPECT_TRUE(Status().startsWith("Converting 2 of 3 \u00b7 ")) << Status().toStdString();
    EXPECT_TRUE(Controls().pb1->isVisible());
    EXPECT_FALSE(Controls().Command1->Enabled());

    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(States(), QStringList({"Done", "Done", "Done"}));
    EXPECT_EQ(Cell(2, QueuePanel::PercentColumn), "100%");
    EXPECT_EQ(Status(), "Conversion Complete");
    EXPECT_EQ(Controls().pb1->Value(), 100);
    EXPECT_FALSE(Controls().pb1->isVisible());
    const QString folder = Controls().Text2->text();
    EXPECT_EQ(Controls().Label9->toolTip() + "/", folder);
    QTest::mouseClick(Controls().Label9, Qt::LeftButton);
    EXPECT_EQ(desktop_.ShownItems, QStringList{folder.chopped(1)});
}

TEST_F(QueueWindowTest, FailuresAreCountedAndTheirReasonsShown) {
    InstallConverter({"out avformat.dll: the input is damaged", "exit 1"});
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav"}));
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Status(), "Conversion Failed: 2 of 2");
    EXPECT_EQ(States(), QStringList({"Failed", "Failed"}));
    const QString reason = Form().Queue().Item(0).reason;
    ASSERT_FALSE(reason.isEmpty());
    EXPECT_TRUE(Rows().topLevelItem(0)->toolTip(QueuePanel::StateColumn).endsWith(reason));

    QTest::mouseClick(Controls().Label9, Qt::LeftButton);
    ASSERT_FALSE(desktop_.Failures.isEmpty());
    EXPECT_EQ(desktop_.Failures.front(), "Conversion Failed: Conversion Failed: 2 of 2");
    EXPECT_TRUE(desktop_.Failures.contains("a.wav: " + reason));
    EXPECT_TRUE(desktop_.Failures.contains("b.wav: " + reason));
}

TEST_F(QueueWindowTest, CancelStopsTheRunningAndTheWaitingFiles) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav", "c.wav"}));
    Panel().RunsField()->setValue(1);
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitUntil([&] { return Form().Queue().Progress().running == 1; }));
    Press(Controls().Command3);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(States(), QStringList({"Cancelled", "Cancelled", "Cancelled"}));
    EXPECT_EQ(Status(), "Conversion Cancelled");
}

// An item whose result would overwrite another's is refused before anything
// starts; the rest convert.
TEST_F(QueueWindowTest, ACollisionIsRefusedByName) {
    InstallConverter({});
    Start();
    const QStringList inputs = MakeInputs({"song.wav", "song.avi"});
    Controls().Text2->setText(AppDir() + "/");
    ChooseInputs(inputs);
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(States(), QStringList({"Done", "Refused"}));
    EXPECT_EQ(Status(), "Conversion Failed: 1 of 2");
}

TEST_F(QueueWindowTest, TheRowMenuOpensTheFolderAndRemovesTheRow) {
    InstallConverter({});
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav"}));
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    const QString result = Form().Queue().Item(0).destination;
    ASSERT_TRUE(QFile(result).open(QIODevice::WriteOnly));  // the stand-in writes nothing

    std::unique_ptr<QMenu> menu = Panel().RowMenu(0);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Open Containing Folder");
    EXPECT_EQ(actions[1]->text(), "Remove");
    actions[0]->trigger();
    EXPECT_EQ(desktop_.ShownItems, QStringList{result});

    // A double-click on a finished row opens the result itself.
    QTreeWidgetItem* row = Rows().topLevelItem(0);
    emit Rows().itemDoubleClicked(row, 0);
    EXPECT_EQ(desktop_.OpenedLinks, QStringList{QUrl::fromLocalFile(result).toString()});

    actions[1]->trigger();
    ASSERT_EQ(Rows().topLevelItemCount(), 1);
    EXPECT_EQ(Cell(0, QueuePanel::NameColumn), "b.wav");
    Panel().RowMenu(0)->actions()[1]->trigger();
    EXPECT_EQ(Form().Queue().Count(), 0);
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_TRUE(Controls().Text1->text().isEmpty());
}

TEST_F(QueueWindowTest, AWaitingRowIsNotOpenedByADoubleClick) {
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav"}));
    emit Rows().itemDoubleClicked(Rows().topLevelItem(0), 0);
    EXPECT_TRUE(desktop_.OpenedLinks.isEmpty());
}

TEST_F(QueueWindowTest, TheParallelRunsAreStoredAndRestored) {
    Start();
    EXPECT_EQ(Panel().ParallelRuns(), queue::kFollowTheWork);
    EXPECT_EQ(Panel().RunsField()->text(), "Auto");
    Panel().RunsField()->setValue(3);
    Restart();
    EXPECT_EQ(StoredOption("Op14"), "3");
    EXPECT_EQ(Panel().ParallelRuns(), 3);
    EXPECT_EQ(Form().Queue().ParallelRuns(), 3);
}

TEST_F(QueueWindowTest, AStoredParallelRunsThatIsNoCountTakesTheDefault) {
    StoreOptions({{"Op14", "none"}});
    Start();
    EXPECT_EQ(Panel().ParallelRuns(), queue::kFollowTheWork);
}

TEST_F(QueueWindowTest, AFifoAtTheSettingsPathDoesNotHangTheWindow) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(OptionsFile()).constData(), 0600), 0);
    testing::internal::CaptureStderr();
    Start();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("is a FIFO"), std::string::npos) << said;
    EXPECT_NE(said.find("defaults"), std::string::npos) << said;
    EXPECT_EQ(Controls().Combo1->currentText(), "AVI (MPEG4-XviD-Best Quality)");
    Close();
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(OptionsFile()).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// Thousands of files are checked for collisions off the window's event loop:
// "Convert" returns before the check has answered, and "Cancel" meanwhile
// ends the queue with nothing converted.
TEST_F(QueueWindowTest, ALargeBatchIsCheckedWhileTheWindowGoesOnAndCanBeCancelled) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    QStringList names;
    for (int i = 0; i < 2000; ++i) {
        names << QStringLiteral("%1.wav").arg(i);
    }
    ChooseInputs(MakeInputs(names));
    ConvertAs("MP3 Sound (MP3)");
    EXPECT_EQ(Form().State(), WindowState::Starting);
    EXPECT_EQ(Form().Queue().Progress().waiting, 2000);
    Press(Controls().Command3);
    EXPECT_EQ(Form().State(), WindowState::Ready);
    // An answer on its way meanwhile starts nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(Form().Queue().Progress().cancelled, 2000);
    EXPECT_EQ(States(), QStringList(2000, "Cancelled"));
}

}  // namespace
