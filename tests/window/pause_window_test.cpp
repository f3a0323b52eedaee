// "Pause" beside "Cancel" and in a queue row's menu: the converters stop
// where they stand, the status line says how far they came, and "Cancel"
// still ends them at once.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSpinBox>
#include <QTreeWidget>

#include "tests/support/process_support.h"
#include "window/queue_panel.h"
#include "window_fixture.h"

namespace {

using window::QueuePanel;
using window::WindowState;

// 42% of a ten-second input done, as the converter tool reports it.
const QString kAt42 =
    "out quorvane-progress 1 out_us=4200000 total_us=10000000 speed=1.000 end=0\\n";

// Fixture for a single run whose converter has a helper process beside it. StartRun() fills both
// pids, RunIs() polls them, and TearDown() relies on helper_ staying -1 in tests that never call
// StartRun().
class PauseWindowTest : public WindowTest {
  protected:
    // A run with a helper of another name in its group, as the tool runs FFmpeg.
    void StartRun() {
        // The steps run in this order, so the two pid files are written before the progress line
        // appears. A status of 42% therefore means both files can be read; with the progress line
        // first, the reads below could come too early.
        InstallConverter(
            {"helper " + InApp("helper"), "pid " + InApp("pid"), kAt42, "waitfor " + InApp("go")});
        Start();
        Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
        ChooseInput(MakeInputFile("clip.avi"));
        Press(Controls().Command1);
        ASSERT_TRUE(WaitUntil([&] { return Status() == "Converting 42%"; }))
            << Status().toStdString();
        // A missing or empty file gives 0 here, not an error, because toInt() returns 0 for text
        // it cannot parse.
        converter_ = pid_t(QByteArray(ReadAll(InApp("pid"))).toInt());
        helper_ = pid_t(QByteArray(ReadAll(InApp("helper"))).toInt());
    }

    static QByteArray ReadAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Signals take effect some time after they are sent, so the state is polled instead of read
    // once. Both processes have to match: a pause that reached the converter alone would fail
    // here.
    bool RunIs(bool stopped) {
        return WaitUntil([&] {
            return test_support::ProcessesAre({converter_, helper_}, stopped);
        });
    }

    void TearDown() override {
        // kill() takes 0 as the caller's own process group and -1 as every process it may signal.
        // The check keeps an unset pid (-1) or an unreadable one (0) from killing the test run
        // itself.
        if (helper_ > 0) {
            ::kill(helper_, SIGKILL);
        }
    }

    QString Status() const { return Controls().Label9->text(); }
    Button& PauseButton() const { return *Controls().Command4; }

    pid_t converter_ = -1;
    pid_t helper_ = -1;
};

// Takes one run through pause, resume and completion. The window's own state is checked right
// after each press, the real processes by polling.
TEST_F(PauseWindowTest, PauseStopsTheRunAndResumeLetsItGoOn) {
    StartRun();
    EXPECT_EQ(PauseButton().Caption(), "&Pause");
    EXPECT_FALSE(Form().HasPausedConversion());
    Press(&PauseButton());
    EXPECT_EQ(Form().State(), WindowState::Paused);
    EXPECT_EQ(Status(), "Paused 42%");
    EXPECT_EQ(PauseButton().Caption(), "&Resume");
    EXPECT_TRUE(Controls().Command3->Enabled());
    EXPECT_TRUE(Form().HasPausedConversion());
    // A paused run counts both as paused and as under way, so code asking whether work is left
    // still gets yes.
    EXPECT_TRUE(Form().HasConversionUnderWay());
    EXPECT_TRUE(RunIs(true));

    Press(&PauseButton());
    EXPECT_EQ(Form().State(), WindowState::Converting);
    EXPECT_EQ(Status(), "Converting 42%");
    EXPECT_EQ(PauseButton().Caption(), "&Pause");
    EXPECT_TRUE(RunIs(false));

    // Opening the temporary QFile for writing creates the file, which ends the converter's
    // "waitfor". The helper does not wait for that file and is ended by its own signal.
    QFile(InApp("go")).open(QIODevice::WriteOnly);
    ::kill(helper_, SIGKILL);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Status(), "Conversion Complete");
    EXPECT_FALSE(PauseButton().isVisible());
    EXPECT_FALSE(Form().HasConversionUnderWay());
}

TEST_F(PauseWindowTest, AnUnknownPartIsPausedWithoutAFigureAndTheBarStands) {
    // No progress line is sent here, so the part done stays unknown and the status carries no
    // percentage.
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    ChooseInput(MakeInputFile("clip.avi"));
    Press(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    Press(&PauseButton());
    EXPECT_EQ(Status(), "Paused");
    // Timer3's cycle would say the paused run is busy.
    const int value = Controls().pb1->Value();
    // The timer's handler is called directly, so exactly one step of the cycle is tested without
    // waiting for real time. The same call has to leave the bar alone while paused and move it
    // after the resume.
    Form().Timer3_Timer();
    EXPECT_EQ(Controls().pb1->Value(), value);
    Press(&PauseButton());
    Form().Timer3_Timer();
    EXPECT_NE(Controls().pb1->Value(), value);
    // The "go" file is never created in this test, so cancelling is what ends the run.
    Press(Controls().Command3);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
}

TEST_F(PauseWindowTest, CancelWhilePausedEndsTheRun) {
    StartRun();
    Press(&PauseButton());
    // Cancel is pressed only once both processes are known to be stopped; otherwise the test could
    // pass by cancelling a run that was still going.
    ASSERT_TRUE(RunIs(true));
    Press(Controls().Command3);
    // Checked before the wait for Ready: the button is already off while the run is being ended.
    EXPECT_FALSE(PauseButton().Enabled());
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Status(), "Conversion Cancelled");
    EXPECT_FALSE(test_support::ProcessAlive(converter_));
    EXPECT_FALSE(Form().HasConversionUnderWay());
}

TEST_F(PauseWindowTest, ARowPausesAloneAndTheButtonPausesAndCancelsTheQueue) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    QStringList inputs;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        inputs << MakeInputFile(name);
    }
    // The answer to the file choice is queued before the button that asks for it is pressed.
    desktop_.FileChoices << inputs;
    Press(Controls().Command2);
    QueuePanel& panel = *Form().QueuePanel1();
    // Two runs for three files leave rows 0 and 1 converting and row 2 waiting, so one list holds
    // both kinds of row.
    panel.RunsField()->setValue(2);
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    Press(Controls().Command1);
    ASSERT_TRUE(WaitUntil([&] { return Form().Queue().Progress().running == 2; }));
    // Looks the row up anew at each call, so it reads the present text and not one from before a
    // pause.
    const auto state = [&](int row) {
        return panel.Rows()->topLevelItem(row)->text(QueuePanel::StateColumn);
    };

    std::unique_ptr<QMenu> menu = panel.RowMenu(0);
    ASSERT_EQ(menu->actions().front()->text(), "Pause");
    menu->actions().front()->trigger();
    EXPECT_EQ(state(0), "Paused");
    // The other file goes on, and with it the window.
    EXPECT_EQ(Form().State(), WindowState::Converting);
    EXPECT_TRUE(Status().startsWith("Converting")) << Status().toStdString();
    // A waiting file has no process to stop, so its menu does not begin with "Pause".
    EXPECT_EQ(panel.RowMenu(2)->actions().front()->text(), "Open Containing Folder");

    // Row 0 is paused already, so the button has row 1 left to stop. Row 2 must not move up into a
    // free place, and the window counts as paused now that no file is running.
    Press(&PauseButton());
    EXPECT_EQ(state(1), "Paused");
    EXPECT_EQ(state(2), "Waiting");
    EXPECT_EQ(Form().State(), WindowState::Paused);
    // A queue shows a figure even when no converter has reported one: nothing done of three files
    // gives 0%, where a single unknown run shows plain "Paused".
    EXPECT_EQ(Status(), "Paused 0%");
    ASSERT_EQ(panel.RowMenu(0)->actions().front()->text(), "Resume");
    // The menu is built again because its first entry follows the row's state. The temporary menu
    // lives until the end of the statement, so the action still exists while it is triggered.
    panel.RowMenu(0)->actions().front()->trigger();
    EXPECT_EQ(state(0), "Converting");
    // One resumed row is enough to bring the window back to converting.
    EXPECT_EQ(Form().State(), WindowState::Converting);

    Press(&PauseButton());
    EXPECT_EQ(Form().State(), WindowState::Paused);
    Press(Controls().Command3);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Status(), "Conversion Cancelled");
    EXPECT_FALSE(Form().HasConversionUnderWay());
}

// Closing while paused asks as while converting; kept running, the queue goes
// on behind the hidden window, which could resume nothing.
TEST_F(PauseWindowTest, ClosingWhilePausedAndKeepingTheConversionsResumesThem) {
    // The placeholder gives each converter files of its own: for a.wav they are a.wav.pid and
    // a.wav.go, so two runs do not overwrite each other's pid.
    InstallConverter({"pid {input}.pid", "waitfor {input}.go"});
    Start();
    QStringList inputs;
    for (const char* name : {"a.wav", "b.wav"}) {
        inputs << MakeInputFile(name);
    }
    desktop_.FileChoices << inputs;
    Press(Controls().Command2);
    Form().QueuePanel1()->RunsField()->setValue(2);
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    Press(Controls().Command1);
    ASSERT_TRUE(WaitUntil([&] {
        // A running count of 2 does not yet mean that the converters have written their pids, so
        // the files are awaited as well.
        return Form().Queue().Progress().running == 2 && QFile::exists(inputs[0] + ".pid") &&
               QFile::exists(inputs[1] + ".pid");
    }));
    std::vector<pid_t> converters;
    for (const QString& input : inputs) {
        converters.push_back(pid_t(ReadAll(input + ".pid").toInt()));
    }
    Press(&PauseButton());
    ASSERT_TRUE(WaitUntil([&] { return test_support::ProcessesAre(converters, true); }));

    // Queued before close(), which asks its question during the call.
    desktop_.CloseChoices << window::CloseChoice::KeepRunning;
    Form().close();
    EXPECT_EQ(desktop_.CloseFolders.size(), 1);
    // The queue's count is checked as soon as close() returns; the processes are polled after it,
    // since SIGCONT needs time to show.
    EXPECT_EQ(Form().Queue().Progress().paused, 0);
    EXPECT_TRUE(WaitUntil([&] { return test_support::ProcessesAre(converters, false); }));
    for (const QString& input : inputs) {
        QFile(input + ".go").open(QIODevice::WriteOnly);
    }
    // Both "go" files are needed to get here: the hidden window's queue ends once both converters
    // have finished.
    ASSERT_TRUE(WaitUntil([&] { return !Form().Queue().IsActive(); }));
    EXPECT_EQ(Form().Queue().Progress().done, 2);
}

TEST_F(PauseWindowTest, ClosingWhilePausedAndStayingLeavesThemPaused) {
    StartRun();
    Press(&PauseButton());
    ASSERT_TRUE(RunIs(true));
    desktop_.CloseChoices << window::CloseChoice::Stay;
    Form().close();
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(Form().State(), WindowState::Paused);
    EXPECT_TRUE(RunIs(true));
    // Ends the stopped run, which would otherwise outlast the test.
    Press(Controls().Command3);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
}

}  // namespace
