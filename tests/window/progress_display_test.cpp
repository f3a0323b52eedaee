// The bar and the status line of a single run, fed with the engine's
// progress, and the way from its end to the result.
#include <QApplication>
#include <QFile>
#include <QTest>

#include "window/picture_resources.h"
#include "window_fixture.h"

namespace {

using window::WindowState;

// Progress of a 20-second input: Part(0.42) stands for 8.4 of 20 seconds done. Without the second
// argument the time left is unknown and the status shows none.
engine::ConversionProgress Part(double fraction, std::optional<double> left = std::nullopt) {
    return {.reported = true,
            .totalKnown = true,
            .fraction = fraction,
            .processedSeconds = fraction * 20,
            .totalSeconds = 20,
            .speed = 1,
            .secondsLeft = left};
}

// Fixture for one run of clip.avi as MP3. The tests let the converter wait and hand progress to
// the window themselves, so the figures do not depend on a process.
class ProgressDisplayTest : public WindowTest {
  protected:
    // Returns right after the press; the caller waits for the state it needs.
    void StartRun(const QStringList& behaviour) {
        InstallConverter(behaviour);
        Start();
        Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
        ChooseInput(MakeInputFile("clip.avi"));
        Press(Controls().Command1);
    }
    // Creates the file that "waitfor" is waiting for. A test that neither calls this nor cancels
    // leaves its converter running.
    void Release() { QFile(InApp("go")).open(QIODevice::WriteOnly); }
    // Relies on the folder field ending in a slash.
    QString Destination() const { return Controls().Text2->text() + "clip.mp3"; }
    QString Status() const { return Controls().Label9->text(); }
};

TEST_F(ProgressDisplayTest, TheBarShowsTheRealPartAndTheCycleLeavesItAlone) {
    StartRun({"waitfor " + InApp("go")});
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    XP_ProgressBar* bar = Controls().pb1;

    Form().ShowRunProgress(Part(0.42));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->Value(), 42);
    EXPECT_EQ(Status(), "Converting 42%");
    // A step of the cycle must not move a bar that shows a real figure.
    Form().Timer3_Timer();
    EXPECT_EQ(bar->Value(), 42);

    // 35 seconds left are written as 0:35.
    Form().ShowRunProgress(Part(0.5, 35));
    EXPECT_EQ(bar->Value(), 50);
    EXPECT_EQ(Status(), "Converting 50% \u00b7 0:35 left");

    // A part that is not known hands the bar back to the cycle.
    Form().ShowRunProgress({.reported = true, .processedSeconds = 3, .secondsLeft = std::nullopt});
    EXPECT_EQ(Status(), "Converting");
    Form().Timer3_Timer();
    // The cycle goes on from the 50 shown last, one step of ten further.
    EXPECT_EQ(bar->Value(), 60);
    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
}

TEST_F(ProgressDisplayTest, ALongStatusIsShortenedAndShownWholeInItsTooltip) {
    StartRun({"waitfor " + InApp("go")});
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    // 3723 seconds are 3600 + 2 * 60 + 3, hence 1:02:03 in the tooltip.
    Form().ShowRunProgress(Part(0.42, 3723));
    // 40 pixels are too narrow for the text, which forces the shortening; the tooltip must still
    // hold the whole of it.
    Controls().Label9->resize(40, Controls().Label9->height());
    EXPECT_TRUE(Controls().Label9->IsElided());
    EXPECT_EQ(Controls().Label9->toolTip(), "Converting 42% \u00b7 1:02:03 left");
    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
}

TEST_F(ProgressDisplayTest, ASuccessFillsTheBarAndLinksToTheResult) {
    StartRun({"waitfor " + InApp("go")});
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    // Stopping at 70% shows that the 100 checked below comes from the successful end and not from
    // the last report.
    Form().ShowRunProgress(Part(0.7));
    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));

    window::LinkLabel* status = Controls().Label9;
    // The bar is filled even though it is hidden at the same moment.
    EXPECT_EQ(Controls().pb1->Value(), 100);
    EXPECT_FALSE(Controls().pb1->isVisible());
    EXPECT_EQ(status->text(), "Conversion Complete");
    EXPECT_TRUE(status->font().underline());
    // Cursors are compared through their images, since two pixmaps made separately have no
    // equality of content.
    EXPECT_EQ(status->cursor().pixmap().toImage(), window::LinkCursor().pixmap().toImage());
    EXPECT_EQ(status->toolTip(), Destination());
    QTest::mouseClick(status, Qt::LeftButton);
    EXPECT_EQ(desktop_.ShownItems, QStringList{Destination()});

    // A new choice takes the link away.
    ChooseInput(MakeInputFile("next.avi"));
    EXPECT_FALSE(status->font().underline());
    QTest::mouseClick(status, Qt::LeftButton);
    // Still one entry: the second click added nothing.
    EXPECT_EQ(desktop_.ShownItems.size(), 1);
}

TEST_F(ProgressDisplayTest, AFailureOpensTheBoxWithTheConverterLastLines) {
    // This converter ends by itself with code 1, so the test waits for Ready directly and needs no
    // Release().
    StartRun({"err first line\\n", "say the input is damaged", "exit 1"});
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    ASSERT_TRUE(Status().startsWith("Conversion Failed: ")) << Status().toStdString();
    EXPECT_TRUE(Controls().Label9->font().underline());
    QTest::mouseClick(Controls().Label9, Qt::LeftButton);
    ASSERT_FALSE(desktop_.Failures.isEmpty());
    // The box's title stands before the status, which begins with the same words, so "Conversion
    // Failed: " appears twice in the expected text.
    EXPECT_EQ(desktop_.Failures.front(), "Conversion Failed: " + Status());
    // Everything after that first entry has to be the engine's last lines, in their order.
    EXPECT_EQ(desktop_.Failures.mid(1), Form().AVC1()->LastLines());
}

TEST_F(ProgressDisplayTest, ACancelledRunIsNoLink) {
    StartRun({"waitfor " + InApp("go")});
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    Press(Controls().Command3);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Status(), "Conversion Cancelled");
    // A click after a cancel must lead neither to a result nor to the failure box.
    QTest::mouseClick(Controls().Label9, Qt::LeftButton);
    EXPECT_TRUE(desktop_.ShownItems.isEmpty());
    EXPECT_TRUE(desktop_.Failures.isEmpty());
    EXPECT_TRUE(desktop_.Notifications.isEmpty());
}

// The desktop hears of the end only while the user is looking elsewhere.
TEST_F(ProgressDisplayTest, TheEndIsNotifiedWhenTheWindowIsNotActive) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    // A second window takes the focus. Activation is asynchronous, so it is awaited before the run
    // starts; otherwise the main window might still be active at the end.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    ChooseInput(MakeInputFile("clip.avi"));
    Press(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    // The recorded text joins the message, the result and the file to show with bars; for a single
    // file the last two are the same path.
    EXPECT_EQ(desktop_.Notifications, QStringList{"Conversion Complete: clip.mp3 | " +
                                                  Destination() + " | " + Destination()});
}

TEST_F(ProgressDisplayTest, NoNotificationWhileTheWindowIsActive) {
    StartRun({"waitfor " + InApp("go")});
    Form().activateWindow();
    // The window has to be active before Release(), because the run may end at any moment after
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_TRUE(desktop_.Notifications.isEmpty());
}

}  // namespace
