// A conversion from the input dialog to its end, and the ways it can go.
#include <QDir>
#include <QFile>
#include <QTest>

#include "window_fixture.h"

namespace {

using window::WindowState;

// The buttons and the bar as the user sees them.
struct Look {
    // Seen() fills these by position, so a new field has to go into the k constants below in the
    // same place.
    bool convert;
    bool input;
    bool cancelShown;
    bool cancelEnabled;
    bool bar;
    // Memberwise equality lets a single EXPECT_EQ compare the whole look at once.
    bool operator==(const Look&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as Look; without it a failed comparison would not name the values.
void PrintTo(const Look& look, std::ostream* out) {
    *out << "{convert " << look.convert << ", input " << look.input << ", cancel shown "
         << look.cancelShown << ", cancel enabled " << look.cancelEnabled << ", bar " << look.bar
         << "}";
}

// "Cancel" is hidden here but still enabled, so the fourth value is true although nobody can press
// the button.
constexpr Look kReady{true, true, false, true, false};
// Differs from kConverting in the bar alone: "Convert" and the input button are already off and
// "Cancel" can be pressed.
constexpr Look kStarting{false, false, true, true, false};
constexpr Look kConverting{false, false, true, true, true};
// The bar stays in sight until the cancelled run has ended.
constexpr Look kCancelling{false, false, true, false, true};

class ConversionTest : public WindowTest {
  protected:
    // isVisible() also needs every ancestor to be shown, so the two visibility values mean
    // something only after Start() has shown the window.
    Look Seen() const {
        const auto& c = Controls();
        return {c.Command1->Enabled(), c.Command2->Enabled(), c.Command3->isVisible(),
                c.Command3->Enabled(), c.pb1->isVisible()};
    }
    QString Status() const { return Controls().Label9->text(); }
    // Opening for writing creates the empty file "go", which a converter with the step "waitfor"
    // on that path is held for.
    void Release() { QFile(InApp("go")).open(QIODevice::WriteOnly); }

    // Input chosen, the preset picked, "Convert" pressed, the first poll seen.
    void StartConverting(const QString& preset = "MP3 Sound (MP3)") {
        // Callers first install a converter held by a "waitfor" step, so that the run cannot end
        // before Converting has been seen.
        Start();
        Controls().Combo1->setCurrentText(preset);
        ChooseInput(MakeInputFile("clip.avi"));
        Press(Controls().Command1);
        // A failing ASSERT leaves this helper only; the calling test goes on after it.
        ASSERT_TRUE(WaitForState(WindowState::Converting));
    }
};

TEST_F(ConversionTest, RunsFromTheInputDialogToConversionComplete) {
    // The converter is held at "go", which gives the test time to check Starting and Converting
    // before Release() lets the run end.
    InstallConverter({"args " + InApp("args"), "out encoding", "waitfor " + InApp("go")});
    Start();
    EXPECT_EQ(Seen(), kReady);

    const QString input = MakeInputFile("clip.avi");
    ChooseInput(input);
    EXPECT_EQ(Controls().Text1->text(), input);
    EXPECT_EQ(Status(), "Loaded clip.avi");

    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    Press(Controls().Command1);
    // Nothing waits between the press and this check, so the state must already be Starting when
    // Press returns.
    EXPECT_EQ(Form().State(), WindowState::Starting);
    EXPECT_EQ(Seen(), kStarting);
    // Starting does not touch the status text; "Converting" appears with the next state.
    EXPECT_EQ(Status(), "Loaded clip.avi");

    ASSERT_TRUE(WaitForState(WindowState::Converting));
    EXPECT_EQ(Seen(), kConverting);
    EXPECT_EQ(Status(), "Converting");
    EXPECT_EQ(Controls().pb1->Min(), 0);
    EXPECT_EQ(Controls().pb1->Max(), 100);
    const QStringList arguments = Form().AVC1()->Arguments();
    EXPECT_TRUE(arguments.contains(input));
    // The output path joins the directory, the input's base name and the preset's extension:
    // clip.avi with the MP3 preset gives Media/clip.mp3.
    EXPECT_TRUE(arguments.contains(AppDir() + "/Media/clip.mp3"));

    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Seen(), kReady);
    EXPECT_EQ(Status(), "Conversion Complete");
    // The timer must not be left running once the run has ended.
    EXPECT_FALSE(Form().Timer1().isActive());
}

TEST_F(ConversionTest, ConvertPressedWithTheMouseStartsTheRun) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    ChooseInput(MakeInputFile("clip.avi"));
    QTest::mouseClick(Controls().Command1, Qt::LeftButton);
    // Any state but Ready proves that the click began a run; how far it has come does not matter
    // here.
    EXPECT_NE(Form().State(), WindowState::Ready);
    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
}

TEST_F(ConversionTest, AFailingConverterIsReportedWithItsLastMessage) {
    InstallConverter({"waitfor " + InApp("go"),
                      "err clip.avi: Invalid data found when processing input", "exit 1"});
    StartConverting();
    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    // The status is "Conversion Failed: " followed by the text of the "err" step.
    EXPECT_EQ(Status(), "Conversion Failed: clip.avi: Invalid data found when processing input");
    EXPECT_EQ(Seen(), kReady);
}

TEST_F(ConversionTest, CancelEndsWithConversionCancelled) {
    // Nothing creates "never", so the converter does not end by itself and the return to Ready has
    // to come from the cancelling.
    InstallConverter({"waitfor " + InApp("never")});
    StartConverting();
    Press(Controls().Command3);
    // Until the run has ended, "Cancel" stays in sight but cannot be pressed again.
    EXPECT_EQ(Form().State(), WindowState::Cancelling);
    EXPECT_EQ(Seen(), kCancelling);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Status(), "Conversion Cancelled");
    EXPECT_EQ(Seen(), kReady);
}

// No converter is installed, and the window must be back in Ready as soon as Press returns,
// without a wait.
TEST_F(ConversionTest, AMissingConverterIsReportedAndTheBarNeverShows) {
    Start();
    ChooseInput(MakeInputFile("clip.avi"));
    Press(Controls().Command1);
    EXPECT_EQ(Status(), "Unable to locate avformat.dll");
    EXPECT_EQ(Form().State(), WindowState::Ready);
    EXPECT_EQ(Seen(), kReady);
    EXPECT_FALSE(Form().Timer1().isActive());
}

TEST_F(ConversionTest, ASecondRunFollowsTheFirst) {
    InstallConverter({});
    Start();
    ChooseInput(MakeInputFile("clip.avi"));
    for (const char* preset : {"iPOD Nano (MP3)", "WAVE Sound (WAV)"}) {
        Controls().Combo1->setCurrentText(preset);
        Press(Controls().Command1);
        // Press has already left Ready when it returns, so this waits for the end of the present
        // run and is not satisfied by the one before.
        ASSERT_TRUE(WaitForState(WindowState::Ready)) << preset;
        EXPECT_EQ(Status(), "Conversion Complete") << preset;
    }
    // The arguments belong to the latest run: the WAV preset names clip.wav, which the MP3 preset
    // before it would not.
    EXPECT_TRUE(Form().AVC1()->Arguments().contains(AppDir() + "/Media/clip.wav"));
}

TEST_F(ConversionTest, ConvertWithoutAnInputFileOnlyOpensTheInputDialog) {
    InstallConverter({});
    Start();
    // No reply is prepared for the dialog, so the press has to end there; the empty argument list
    // below shows that no run was begun.
    Press(Controls().Command1);
    EXPECT_EQ(desktop_.FileTitles.size(), 1);
    EXPECT_EQ(Form().State(), WindowState::Ready);
    EXPECT_EQ(Seen(), kReady);
    EXPECT_TRUE(Form().AVC1()->Arguments().isEmpty());
}

TEST_F(ConversionTest, ConvertWithoutAnOutputDirectoryOnlyOpensTheDirectoryDialog) {
    InstallConverter({});
    Start();
    ChooseInput(MakeInputFile("clip.avi"));
    // The box holds a directory from the start, so it must be emptied to reach the dialog.
    Controls().Text2->clear();
    Press(Controls().Command1);
    EXPECT_EQ(desktop_.DirectoryDialogs, 1);
    EXPECT_EQ(Form().State(), WindowState::Ready);
    EXPECT_TRUE(Form().AVC1()->Arguments().isEmpty());
}

TEST_F(ConversionTest, TheInputDialogAsksWithItsTitleAndFilters) {
    Start();
    ChooseInput(MakeInputFile("clip.avi"));
    ASSERT_EQ(desktop_.FileTitles.size(), 1);
    EXPECT_EQ(desktop_.FileTitles[0], "Select File To Convert");
    // The order of the entries counts as well, since a Qt file dialog begins with the first one.
    EXPECT_EQ(desktop_.FileFilters[0],
              "Media files (*.mp4 *.mkv *.webm *.mov *.avi *.mpg *.mpeg *.vob *.flv *.wmv *.ts "
              "*.m2ts *.3gp *.mp3 *.m4a *.aac *.ogg *.opus *.flac *.wav *.wma);;"
              "DVD (*.vob);;FLV (*.flv);;MPG (*.mpg);;AVI (*.avi);;MPEG (*.mpeg);;MOV (*.mov);;"
              "WAVE (*.wav);;MP3 (*.mp3);;All Files (*)");
}

TEST_F(ConversionTest, CancellingTheInputDialogRepeatsTheLastChoice) {
    Start();
    // An empty path stands for a cancelled dialog. With no earlier choice to repeat, both texts
    // stay empty.
    ChooseInput(QString());
    EXPECT_TRUE(Controls().Text1->text().isEmpty());
    EXPECT_TRUE(Status().isEmpty());

    const QString first = MakeInputFile("first.avi");
    ChooseInput(first);
    // Overwritten so that the status check below passes only if the cancelled dialog writes the
    // text anew.
    Controls().Label9->setText("something else");
    ChooseInput(QString());
    EXPECT_EQ(Controls().Text1->text(), first);
    EXPECT_EQ(Status(), "Loaded first.avi");
    EXPECT_EQ(desktop_.LastFiles.last(), first);
}

TEST_F(ConversionTest, TheChosenOutputDirectoryEndsWithASlashAndLocksTheBox) {
    Start();
    const QString out = AppDir() + "/Out";
    ASSERT_TRUE(QDir().mkpath(out));
    desktop_.DirectoryReplies << out;
    Press(Controls().Button1);
    EXPECT_EQ(Controls().Text2->text(), out + "/");
    EXPECT_EQ(Status(), "Loaded " + out + "/");
    EXPECT_TRUE(Controls().Text2->isReadOnly());

    // Cancelling changes nothing.
    Press(Controls().Button1);
    // The first press used up the only reply, so the second one met a cancelled dialog.
    EXPECT_EQ(Controls().Text2->text(), out + "/");
}

TEST_F(ConversionTest, ATypedOutputDirectoryWithoutSlashStillNamesTheFolder) {
    InstallConverter({});
    Start();
    const QString out = AppDir() + "/Typed";
    ASSERT_TRUE(QDir().mkpath(out));
    // Setting the text directly bypasses the dialog that appends the slash. The separator must
    // then be added when the output path is built, or the file would land beside the folder as
    // "Typedclip.flv".
    Controls().Text2->setText(out);
    ChooseInput(MakeInputFile("clip.avi"));
    Controls().Combo1->setCurrentText("FLV (Flash Live Video)");
    Press(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_TRUE(Form().AVC1()->Arguments().contains(out + "/clip.flv"));
}

TEST_F(ConversionTest, TheOutputButtonStaysUsableDuringARun) {
    InstallConverter({"waitfor " + InApp("go")});
    StartConverting();
    desktop_.DirectoryReplies << AppDir();
    Press(Controls().Button1);
    // The converter is still held at "go" here, so the box really changes in the middle of a run.
    EXPECT_EQ(Controls().Text2->text(), AppDir() + "/");
    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
}

TEST_F(ConversionTest, TheBarCyclesEveryTenTicksWhetherOrNotARunGoesOn) {
    Start();
    XP_ProgressBar* bar = Controls().pb1;
    // The tick handler is called directly and no run exists. Ticks 1 to 9 give 10 to 90, and the
    // tenth goes back to 0 instead of reaching 100.
    for (int tick = 1; tick <= 9; ++tick) {
        Form().Timer3_Timer();
        EXPECT_EQ(bar->Value(), tick * 10);
    }
    Form().Timer3_Timer();
    EXPECT_EQ(bar->Value(), 0);
    // Moving the value must not bring the bar into sight.
    EXPECT_FALSE(bar->isVisible());
}

}  // namespace
