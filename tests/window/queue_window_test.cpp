// Several files in the window: the choice, the drop, the queue panel and
// the end of the queue.
#include <sys/stat.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "queue/parallel_runs.h"
#include "window/existing_file_dialog.h"
#include "window/queue_panel.h"
#include "window/queue_rows.h"
#include "window_fixture.h"

namespace {

using window::QueuePanel;
using window::WindowState;

// Fixture for tests with several files. Its helpers work through the window's own controls and
// events, and the tests then compare the rows on screen with the queue behind them.
class QueueWindowTest : public WindowTest {
  protected:
    // Creates the files and returns their paths in the order of the names, so inputs[1] belongs to
    // row 1 of a fresh list.
    QStringList MakeInputs(const QStringList& names) {
        QStringList paths;
        for (const QString& name : names) {
            paths << MakeInputFile(name);
        }
        return paths;
    }
    void ChooseInputs(const QStringList& paths) {
        // One entry answers one file choice, and it must be queued before the button asks.
        desktop_.FileChoices << paths;
        Press(Controls().Command2);
    }
    // Lets go of every converter waiting for "go", including those that start later, since the
    // file stays.
    void Release() { QFile(InApp("go")).open(QIODevice::WriteOnly); }
    QueuePanel& Panel() { return *Form().QueuePanel1(); }
    QTreeWidget& Rows() { return *Panel().Rows(); }
    QString Cell(int row, int column) { return Rows().topLevelItem(row)->text(column); }
    // The state texts from the top row to the bottom, for comparison in one step.
    QStringList States() {
        QStringList states;
        for (int row = 0; row < Rows().topLevelItemCount(); ++row) {
            states << Cell(row, QueuePanel::StateColumn);
        }
        return states;
    }
    QString Status() const { return Controls().Label9->text(); }
    // Does not wait for anything: the caller sees the window as it is right after the press.
    void ConvertAs(const QString& preset) {
        Controls().Combo1->setCurrentText(preset);
        Press(Controls().Command1);
    }
    // Sends the enter event and then the drop, as in a real drag, at the middle of the folder
    // field. sendEvent() returns after handling, so the data and the events can live on the stack.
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
    // Taken before the choice, to show that a single file does not make the window grow.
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
    // The panel is added below: the height grows and the width stays.
    EXPECT_EQ(Form().width(), before.width());
    EXPECT_GT(Form().height(), before.height());
    EXPECT_EQ(Status(), "Loaded 3 files");
    ASSERT_EQ(Rows().topLevelItemCount(), 3);
    EXPECT_EQ(Cell(1, QueuePanel::NameColumn), "b.wav");
    EXPECT_EQ(States(), QStringList({"Waiting", "Waiting", "Waiting"}));
    // Only the start is compared, because the tooltip may hold more than the path.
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
    // The file loaded alone enters the queue first, the remote address is left out, and the two
    // local files follow: 1 + 2 = 3 items.
    Drop({QUrl::fromLocalFile(MakeInputFile("second.avi")),
          QUrl(QStringLiteral("https://example.test/remote.avi")),
          QUrl::fromLocalFile(MakeInputFile("third.avi"))});
    ASSERT_EQ(Form().Queue().Count(), 3);
    EXPECT_EQ(Form().Queue().Item(0).Request().input, InApp("first.avi"));
    EXPECT_EQ(Form().Queue().Item(2).Request().input, InApp("third.avi"));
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
    // The converters start asynchronously, so the test waits for both before it reads the rows.
    ASSERT_TRUE(WaitUntil([&] { return Form().Queue().Progress().running == 2; }));
    EXPECT_EQ(States(), QStringList({"Converting", "Converting", "Waiting"}));
    // Only the beginning is checked; what follows the dot depends on the progress.
    EXPECT_TRUE(Status().startsWith("Converting 2 of 3 \u00b7 ")) << Status().toStdString();
    EXPECT_TRUE(Controls().pb1->isVisible());
    EXPECT_FALSE(Controls().Command1->Enabled());

    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(States(), QStringList({"Done", "Done", "Done"}));
    EXPECT_EQ(Cell(2, QueuePanel::PercentColumn), "100%");
    EXPECT_EQ(Status(), "Conversion Complete: 3 files");
    EXPECT_EQ(Controls().pb1->Value(), 100);
    EXPECT_FALSE(Controls().pb1->isVisible());
    const QString folder = Controls().Text2->text();
    // The folder field ends in a slash and the tooltip does not, so one is added here and one is
    // cut off for the shown item below.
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
    EXPECT_EQ(Status(), "Conversion Failed: 2 of 2 \u00b7 a.wav, b.wav");
    EXPECT_EQ(States(), QStringList({"Failed", "Failed"}));
    // The reason comes from the queue instead of being written out, so the test checks that the
    // tooltip and the box both show it, not how it is worded.
    const QString reason = Form().Queue().Item(0).Reason();
    ASSERT_FALSE(reason.isEmpty());
    EXPECT_TRUE(Rows().topLevelItem(0)->toolTip(QueuePanel::StateColumn).endsWith(reason));

    QTest::mouseClick(Controls().Label9, Qt::LeftButton);
    ASSERT_FALSE(desktop_.Failures.isEmpty());
    // The box puts its own title before a status that begins with the same words, so they appear
    // twice.
    EXPECT_EQ(desktop_.Failures.front(),
              "Conversion Failed: Conversion Failed: 2 of 2 \u00b7 a.wav, b.wav");
    EXPECT_TRUE(desktop_.Failures.contains("a.wav: " + reason));
    EXPECT_TRUE(desktop_.Failures.contains("b.wav: " + reason));
}

TEST_F(QueueWindowTest, CancelStopsTheRunningAndTheWaitingFiles) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav", "c.wav"}));
    // With one run at a time, the cancel meets one running and two waiting files, and both kinds
    // must end as cancelled.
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
    // With one common folder both inputs would become song.mp3. The first in the list keeps the
    // name and the second is refused.
    Controls().Text2->setText(AppDir() + "/");
    ChooseInputs(inputs);
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(States(), QStringList({"Done", "Refused"}));
    EXPECT_EQ(Status(), "Conversion Failed: 1 of 2 \u00b7 song.avi");
}

TEST_F(QueueWindowTest, TheRowMenuOpensTheFolderAndRemovesTheRow) {
    InstallConverter({});
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav"}));
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    const QString result = Form().Queue().Item(0).Destination();
    ASSERT_TRUE(QFile(result).open(QIODevice::WriteOnly));  // the stand-in writes nothing

    std::unique_ptr<QMenu> menu = Panel().RowMenu(0);
    // The actions belong to the menu, so it has to stay alive until the last trigger below.
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Open Containing Folder");
    EXPECT_EQ(actions[1]->text(), "Remove");
    actions[0]->trigger();
    EXPECT_EQ(desktop_.ShownItems, QStringList{result});

    // A double-click on a finished row opens the result itself.
    QTreeWidgetItem* row = Rows().topLevelItem(0);
    // Emitted directly, which avoids working out mouse positions for the row.
    emit Rows().itemDoubleClicked(row, 0);
    EXPECT_EQ(desktop_.OpenedLinks, QStringList{QUrl::fromLocalFile(result).toString()});

    actions[1]->trigger();
    ASSERT_EQ(Rows().topLevelItemCount(), 1);
    EXPECT_EQ(Cell(0, QueuePanel::NameColumn), "b.wav");
    // b.wav has moved up to row 0, so a new menu is needed. Removing the last file also hides the
    // panel and empties the input field.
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

TEST_F(QueueWindowTest, AFileAlreadyInTheListIsNotAddedAgain) {
    Start();
    const QStringList inputs = MakeInputs({"a.wav", "b.wav", "c.wav"});
    ChooseInputs(inputs.mid(0, 2));
    // b.wav is a repeat and c.wav is new: 2 + 1 = 3 files, with one named as already in the list.
    ChooseInputs({inputs[1], inputs[2]});
    EXPECT_EQ(Form().Queue().Count(), 3);
    EXPECT_EQ(Status(), "Loaded 3 files \u00b7 1 already in the list");
    EXPECT_EQ(Controls().Text1->text(), "3 files");
    Drop({QUrl::fromLocalFile(inputs[0])});
    EXPECT_EQ(Form().Queue().Count(), 3);
    // When nothing at all was added, the status names the file instead of giving a total.
    EXPECT_EQ(Status(), "Already in the list: a.wav");
    // Twice in one choice counts once.
    ChooseInputs({MakeInputFile("d.wav"), InApp("d.wav")});
    EXPECT_EQ(Form().Queue().Count(), 4);
}

TEST_F(QueueWindowTest, TheFileLoadedAloneIsNotAddedAgain) {
    Start();
    ChooseInputs(MakeInputs({"only.avi"}));
    // The file is not in the queue yet, so it has to be compared with the one in the input field.
    // The queue stays empty and the panel closed.
    Drop({QUrl::fromLocalFile(InApp("only.avi"))});
    EXPECT_EQ(Form().Queue().Count(), 0);
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_EQ(Controls().Text1->text(), InApp("only.avi"));
    EXPECT_EQ(Status(), "Already in the list: only.avi");
}

// Converted with one preset, a file may be added again for another.
TEST_F(QueueWindowTest, AFinishedFileIsAddedAgainForAnotherPreset) {
    InstallConverter({});
    Start();
    const QStringList inputs = MakeInputs({"a.wav", "b.wav"});
    ChooseInputs(inputs);
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    // With the preset unchanged, both finished files count as repeats.
    ChooseInputs(inputs);
    EXPECT_EQ(Status(), "Already in the list: 2 files");
    Controls().Combo1->setCurrentText("FLAC Sound (FLAC)");
    // The other format makes it a new conversion, so a.wav gets a second row: 2 + 1 = 3.
    ChooseInputs({inputs[0]});
    EXPECT_EQ(Form().Queue().Count(), 3);
}

// A file waiting in a run keeps the preset the run started with: the same
// file for another preset is a conversion of its own.
TEST_F(QueueWindowTest, AFileWaitingInARunIsAddedAgainForAnotherPreset) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    // One run at a time keeps b.wav waiting while the drops are made.
    Panel().RunsField()->setValue(1);
    const QStringList inputs = MakeInputs({"a.wav", "b.wav"});
    ChooseInputs(inputs);
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitUntil([&] { return Form().Queue().Progress().running == 1; }));
    // The preset is still the one the run started with, so this is a repeat and the count stays at
    // 2.
    Drop({QUrl::fromLocalFile(inputs[1])});
    EXPECT_EQ(Form().Queue().Count(), 2);
    Controls().Combo1->setCurrentText("FLAC Sound (FLAC)");
    Drop({QUrl::fromLocalFile(inputs[1])});
    ASSERT_EQ(Form().Queue().Count(), 3);
    // The added item takes the preset chosen now, while the waiting b.wav keeps its own.
    EXPECT_TRUE(Form().Queue().Item(2).Destination().endsWith("/b.flac"));
    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    // The file added during the run belongs to that run and is counted in its summary.
    EXPECT_EQ(Status(), "Conversion Complete: 3 files");
}

TEST_F(QueueWindowTest, ARunsSummaryCountsOnlyItsOwnFiles) {
    InstallConverter({});
    Start();
    // One common folder is what lets song.wav and song.avi collide further down.
    Controls().Text2->setText(AppDir() + "/");
    ChooseInputs(MakeInputs({"a.wav", "b.wav", "c.wav"}));
    ChooseInputs({InApp("b.wav")});  // refused as a repeat, never counted as a failure
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Status(), "Conversion Complete: 3 files");

    // song.avi would overwrite song.wav's result: the one failure of this run.
    ChooseInputs(MakeInputs({"song.wav", "song.avi", "d.wav"}));
    Press(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    // The list holds six rows by now, but the three finished earlier are left out: one failure of
    // three.
    EXPECT_EQ(Status(), "Conversion Failed: 1 of 3 \u00b7 song.avi");
    QTest::mouseClick(Controls().Label9, Qt::LeftButton);
    ASSERT_FALSE(desktop_.Failures.isEmpty());
    // The box may not mention files that succeeded, neither from this run nor from the one before.
    EXPECT_EQ(desktop_.Failures.filter(".wav: ").size(), 0);
    EXPECT_EQ(desktop_.Failures.filter("song.avi: ").size(), 1);
}

TEST_F(QueueWindowTest, ConvertOnAFinishedListRedoesItWithAnotherChoiceOnly) {
    // Unlike an empty behaviour, this one leaves a file behind, so the second round meets results
    // of the first.
    InstallConverter({"mark {temporary}"});
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav"}));
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    ConvertAs("MP3 Sound (MP3)");
    // Read without waiting: no run starts, and the window is ready again at once.
    EXPECT_EQ(Status(), "All converted: change format or folder");
    EXPECT_EQ(Form().State(), WindowState::Ready);
    EXPECT_TRUE(Controls().Command1->Enabled());

    ConvertAs("FLAC Sound (FLAC)");
    // Another format makes the finished files eligible again. They are converted in their own
    // rows, so the list still has two.
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Status(), "Conversion Complete: 2 files");
    EXPECT_EQ(States(), QStringList({"Done", "Done"}));
    EXPECT_TRUE(Form().Queue().Item(1).Destination().endsWith("/b.flac"));
}

// Clear takes what has finished; with nothing converting, the whole list.
TEST_F(QueueWindowTest, ClearRemovesTheFinishedFilesOrEveryFileWhenIdle) {
    InstallConverter({});
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav"}));
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    // The converter is exchanged between the runs: the first batch finishes by itself, the second
    // is held until Release().
    InstallConverter({"waitfor " + InApp("go")});
    Panel().RunsField()->setValue(1);
    ChooseInputs(MakeInputs({"c.wav", "d.wav"}));
    Press(Controls().Command1);
    ASSERT_TRUE(WaitUntil([&] { return Form().Queue().Progress().running == 1; }));
    Press(Panel().ClearButton());
    // a.wav and b.wav are done and go; the converting file and the one still waiting in the run
    // stay.
    EXPECT_EQ(States(), QStringList({"Converting", "Waiting"}));
    EXPECT_EQ(Controls().Text1->text(), "2 files");

    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Status(), "Conversion Complete: 2 files");
    ChooseInputs(MakeInputs({"e.wav"}));
    // Nothing converts any more, so the waiting e.wav is removed together with the finished files.
    Press(Panel().ClearButton());
    EXPECT_EQ(Form().Queue().Count(), 0);
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_TRUE(Controls().Text1->text().isEmpty());
}

TEST_F(QueueWindowTest, TheDeleteKeyAndRemoveTakeTheCurrentFileAway) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav", "c.wav", "d.wav"}));
    EXPECT_FALSE(Panel().RemoveButton()->Enabled());  // no file chosen yet
    Rows().setCurrentItem(Rows().topLevelItem(1));
    QTest::keyClick(&Rows(), Qt::Key_Delete);
    // b.wav is gone and c.wav has moved into its row. The list is now a, c, d, so row 2 below is
    // d.wav.
    EXPECT_EQ(Cell(1, QueuePanel::NameColumn), "c.wav");
    EXPECT_EQ(Controls().Text1->text(), "3 files");
    Rows().setCurrentItem(Rows().topLevelItem(2));
    Press(Panel().RemoveButton());
    EXPECT_EQ(Form().Queue().Count(), 2);
    EXPECT_EQ(Controls().Text1->text(), "2 files");

    // A file that converts stays; Cancel is the way to stop it.
    Panel().RunsField()->setValue(1);
    Press(Controls().Command1);
    ASSERT_TRUE(WaitUntil([&] { return Form().Queue().Progress().running == 1; }));
    // The current row is the one converting. Button and key must both refuse it, so the count
    // stays at 2.
    Rows().setCurrentItem(Rows().topLevelItem(0));
    EXPECT_FALSE(Panel().RemoveButton()->Enabled());
    QTest::keyClick(&Rows(), Qt::Key_Delete);
    EXPECT_EQ(Form().Queue().Count(), 2);
    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    // The same row can be removed once its run has ended, without being chosen again.
    EXPECT_TRUE(Panel().RemoveButton()->Enabled());
}

TEST_F(QueueWindowTest, ARowDraggedOntoAnotherMovesItsFile) {
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav", "c.wav"}));
    // The panel hands out its list by the base type; the cast is needed to reach DropRow(), which
    // QTreeWidget does not have.
    auto& rows = static_cast<window::QueueRows&>(Rows());
    // The first row dropped on the lower half of the last goes after it.
    QTreeWidgetItem* first = Rows().topLevelItem(0);
    // mimeData() gives the object to the caller, so the pointer owns it and reset() below frees
    // the first one.
    std::unique_ptr<QMimeData> data(
        Rows().model()->mimeData({Rows().model()->index(0, QueuePanel::NameColumn)}));
    const QRect last = Rows().visualItemRect(Rows().topLevelItem(2));
    // One pixel above the bottom edge lies in the lower half, which means "after this row": a, b,
    // c becomes b, c, a.
    ASSERT_TRUE(rows.DropRow(*data, {last.center().x(), last.bottom() - 1}));
    EXPECT_EQ(QFileInfo(Form().Queue().Item(2).Request().input).fileName(), "a.wav");
    EXPECT_EQ(QFileInfo(Form().Queue().Item(0).Request().input).fileName(), "b.wav");
    ASSERT_EQ(Rows().topLevelItemCount(), 3);
    // The very same item must have moved. An item made anew would lose its place as the current
    // row.
    EXPECT_EQ(Rows().topLevelItem(2), first);
    EXPECT_EQ(Rows().currentItem(), first);

    // Back onto the upper half of the first row: before it.
    data.reset(Rows().model()->mimeData({Rows().model()->index(2, QueuePanel::NameColumn)}));
    const QRect top = Rows().visualItemRect(Rows().topLevelItem(0));
    ASSERT_TRUE(rows.DropRow(*data, {top.center().x(), top.top() + 1}));
    EXPECT_EQ(QFileInfo(Form().Queue().Item(0).Request().input).fileName(), "a.wav");
    EXPECT_EQ(Rows().topLevelItem(0), first);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(InApp("a.wav"))});
    // Data that carries files and no row is turned down here, which leaves it to the handling that
    // adds files to the list.
    EXPECT_FALSE(rows.DropRow(files, top.center()));
}

TEST_F(QueueWindowTest, FilesDroppedOnTheRowsJoinTheList) {
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav"}));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(MakeInputFile("c.wav"))});
    const QPoint at = Rows().viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // A scroll area gets its drag events through the viewport, so they are sent there and not to
    // the list itself.
    QApplication::sendEvent(Rows().viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Rows().viewport(), &drop);
    EXPECT_EQ(Form().Queue().Count(), 3);
    EXPECT_EQ(Rows().topLevelItemCount(), 3);
}

TEST_F(QueueWindowTest, TheQueuesButtonsFollowItsRowsInTheTabChain) {
    Start();
    ChooseInputs(MakeInputs({"a.wav", "b.wav"}));
    QList<QWidget*> seen;
    // Follows the focus chain from the rows up to Label21 and notes the two buttons in the order
    // met. The chain is a ring, so Label21 has to be part of it for the loop to end.
    for (QWidget* w = &Rows(); w != Controls().Label21; w = w->nextInFocusChain()) {
        if (w == Panel().RemoveButton() || w == Panel().ClearButton()) {
            seen << w;
        }
    }
    EXPECT_EQ(seen, (QList<QWidget*>{Panel().RemoveButton(), Panel().ClearButton()}));
}

TEST_F(QueueWindowTest, EveryControlSaysWhatItIsFor) {
    Start();
    // Custom mode and a filled list bring the window into its largest form before the controls are
    // searched.
    Controls().Combo1->setCurrentText("Custom Format");
    ChooseInputs(MakeInputs({"a.wav", "b.wav"}));
    QStringList silent;
    for (QWidget* control : Form().findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QAbstractButton*>(control) != nullptr ||
                               qobject_cast<QComboBox*>(control) != nullptr ||
                               qobject_cast<QLineEdit*>(control) != nullptr ||
                               qobject_cast<QAbstractSpinBox*>(control) != nullptr ||
                               qobject_cast<QTreeWidget*>(control) != nullptr ||
                               qobject_cast<Button*>(control) != nullptr ||
                               qobject_cast<XP_ProgressBar*>(control) != nullptr;
        // The editable lists' line edits and the spin box's are parts of their control.
        const bool part = qobject_cast<QComboBox*>(control->parentWidget()) != nullptr ||
                          qobject_cast<QAbstractSpinBox*>(control->parentWidget()) != nullptr;
        // The names are collected first, so a failure lists all silent controls at once instead of
        // stopping at the first.
        if (isControl && !part && control->toolTip().isEmpty()) {
            silent << control->objectName();
        }
    }
    EXPECT_TRUE(silent.isEmpty()) << silent.join(", ").toStdString();
    EXPECT_EQ(Panel().RunsField()->toolTip(), "How many files convert at once");
    EXPECT_EQ(Controls().Text2->toolTip(), Controls().Text2->text());
}

// A file alone runs as a queue of one behind the design's face: no panel,
// its path in Step 1, the design's texts, and an empty list afterwards.
TEST_F(QueueWindowTest, AFileAloneIsAQueueOfOneThatShowsAsOneRun) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    const QSize before = Form().size();
    ChooseInputs(MakeInputs({"clip.avi"}));
    ConvertAs("MP3 Sound (MP3)");
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    ASSERT_EQ(Form().Queue().Count(), 1);
    EXPECT_EQ(Form().Queue().Item(0).State(), queue::ItemState::Running);
    EXPECT_EQ(Status(), "Converting");
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_EQ(Form().size(), before);
    EXPECT_EQ(Controls().Text1->text(), InApp("clip.avi"));
    // Files dropped meanwhile wait for the run to end, as the input button does.
    Drop({QUrl::fromLocalFile(MakeInputFile("other.avi"))});
    EXPECT_EQ(Form().Queue().Count(), 1);

    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Status(), "Conversion Complete");
    // The single item is taken out again after the run, while the input field keeps its path for
    // another conversion.
    EXPECT_EQ(Form().Queue().Count(), 0);
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_EQ(Controls().Text1->text(), InApp("clip.avi"));
    EXPECT_FALSE(Form().Timer1().isActive());
}

// Converted into its own folder with its own extension, a file would be
// written onto itself: refused before anything starts, the reason in Label9.
TEST_F(QueueWindowTest, AFileAloneThatWouldOverwriteItselfIsRefused) {
    // The converter would leave this file as soon as it ran, so its absence below proves that it
    // was never started.
    InstallConverter({"mark " + InApp("started")});
    Start();
    Controls().Text2->setText(AppDir() + "/");
    ChooseInputs(MakeInputs({"song.mp3"}));
    ConvertAs("MP3 Sound (MP3)");
    // Its destination exists, being the file itself: asked first.
    window::ExistingFileDialog* question = nullptr;
    // The question appears after the press, so it is awaited. The pointer is set inside the
    // condition and is valid once the wait has succeeded.
    ASSERT_TRUE(WaitUntil([&] {
        question = Form().ExistingFiles().Dialog();
        return question != nullptr && question->isVisible();
    }));
    // Even a clear "Replace" must not let the file be written onto itself.
    Press(question->ChoiceButton(window::ExistingChoice::Replace));
    EXPECT_EQ(Form().State(), WindowState::Ready);
    EXPECT_EQ(Status(), InApp("song.mp3") + " would be converted onto itself");
    EXPECT_FALSE(Controls().pb1->isVisible());
    EXPECT_FALSE(QFile::exists(InApp("started")));
    EXPECT_EQ(Form().Queue().Count(), 0);
}

TEST_F(QueueWindowTest, TheParallelRunsAreStoredAndRestored) {
    Start();
    EXPECT_EQ(Panel().ParallelRuns(), queue::kFollowTheWork);
    EXPECT_EQ(Panel().RunsField()->text(), "Auto");
    Panel().RunsField()->setValue(3);
    // The value goes through the settings file: it is stored when the window closes and read by
    // the new one, which passes it to both the panel and the queue.
    Restart();
    EXPECT_EQ(StoredOption("Op14"), "3");
    EXPECT_EQ(Panel().ParallelRuns(), 3);
    EXPECT_EQ(Form().Queue().ParallelRuns(), 3);
}

TEST_F(QueueWindowTest, AStoredParallelRunsThatIsNoCountTakesTheDefault) {
    // Text that is not a number must act like a missing option, not like a count of 0.
    StoreOptions({{"Op14", "none"}});
    Start();
    EXPECT_EQ(Panel().ParallelRuns(), queue::kFollowTheWork);
}

TEST_F(QueueWindowTest, AFifoAtTheSettingsPathDoesNotHangTheWindow) {
    // Opening a FIFO normally blocks until another process opens its other end, so a plain read of
    // the settings would never return.
    ASSERT_EQ(::mkfifo(QFile::encodeName(OptionsFile()).constData(), 0600), 0);
    // Has to begin before the window starts, since the message is written while the settings are
    // loaded.
    testing::internal::CaptureStderr();
    Start();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("is a FIFO"), std::string::npos) << said;
    EXPECT_NE(said.find("defaults"), std::string::npos) << said;
    EXPECT_EQ(Controls().Combo1->currentText(), "AVI (MPEG4-XviD-Best Quality)");
    Close();
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(OptionsFile()).constData(), &status), 0);
    // Closing stores the options, and this must not replace the FIFO with a regular file.
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// Thousands of files are checked for collisions off the window's event loop:
// "Convert" returns before the check has answered, and "Cancel" meanwhile
// ends the queue with nothing converted.
TEST_F(QueueWindowTest, ALargeBatchIsCheckedWhileTheWindowGoesOnAndCanBeCancelled) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    QStringList names;
    // 2000 files make the collision check long enough to be still open when the cancel comes.
    for (int i = 0; i < 2000; ++i) {
        names << QStringLiteral("%1.wav").arg(i);
    }
    ChooseInputs(MakeInputs(names));
    ConvertAs("MP3 Sound (MP3)");
    // Read directly after the press: the window has not yet gone on to converting, and all files
    // are still waiting.
    EXPECT_EQ(Form().State(), WindowState::Starting);
    EXPECT_EQ(Form().Queue().Progress().waiting, 2000);
    Press(Controls().Command3);
    // No wait is needed, because no converter has been started that would have to end first.
    EXPECT_EQ(Form().State(), WindowState::Ready);
    // An answer on its way meanwhile starts nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(Form().Queue().Progress().cancelled, 2000);
    EXPECT_EQ(States(), QStringList(2000, "Cancelled"));
}

}  // namespace
