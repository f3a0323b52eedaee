// What the user reads when a conversion fails: the converter's reason in the
// status line, a queue row's tooltip and the failure box, with the raw lines
// kept for the box.
#include <QTest>
#include <QTreeWidget>

#include "window/queue_panel.h"
#include "window_fixture.h"

namespace {

using window::QueuePanel;
using window::WindowState;

// The stand-in converter's steps and the status line after them; "{media}" is the
// output folder, where the tool writes a hidden temporary before the result.
struct FailureCase {
    const char* name;
    QStringList behaviour;
    const char* status;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class FailureReasonTest : public WindowTest, public ::testing::WithParamInterface<FailureCase> {
  protected:
    // Taken by value because replace changes the string in place. A text without "{media}" comes
    // back as it was.
    QString InMedia(QString text) const {
        return text.replace(QStringLiteral("{media}"), AppDir() + QStringLiteral("/Media"));
    }
    // The same for each step of a converter, keeping their order.
    QStringList InMedia(const QStringList& lines) const {
        QStringList replaced;
        for (const QString& line : lines) {
            replaced << InMedia(line);
        }
        return replaced;
    }
};

TEST_P(FailureReasonTest, TheStatusLineAndTheBoxSayWhy) {
    InstallConverter(InMedia(GetParam().behaviour));
    Start();
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    ChooseInput(MakeInputFile("clip.avi"));
    Press(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    // The expected line goes through the same replacement as the steps, so both name the output
    // folder of this run.
    const QString status = InMedia(QString::fromUtf8(GetParam().status));
    EXPECT_EQ(Controls().Label9->text(), status);

    QTest::mouseClick(Controls().Label9, Qt::LeftButton);
    ASSERT_FALSE(desktop_.Failures.isEmpty());
    // The first entry puts "Conversion Failed: " before the whole status line, so when the tool
    // says nothing it reads "Conversion Failed: Conversion Failed". The entries after it are the
    // lines of the box.
    EXPECT_EQ(desktop_.Failures.front(), "Conversion Failed: " + status);
    // The details are what the converter wrote.
    EXPECT_EQ(desktop_.Failures.mid(1), Form().AVC1()->LastLines());
}

const FailureCase kFailureCases[] = {
    {"ToolMessageWithoutTheToolName",
     {"say the input is damaged", "exit 1"},
     "Conversion Failed: the input is damaged"},
    {"TemporaryPathInFfmpegsLine",
     {"temporary {temporary}",
      "err [error] Error writing trailer of {temporary}: No space left on device\\n", "exit 1"},
     "Conversion Failed: Error writing trailer of {media}/clip.mp3: No space left on device"},
    {"TemporaryPathInTheToolsMessage",
     {"temporary {temporary}", "say cannot write {temporary} to the disk", "exit 1"},
     "Conversion Failed: cannot write {media}/clip.mp3 to the disk"},
    {"TheToolsLaterMessageOverFfmpegsError",
     {"err [error] Error while decoding stream #0:0\\n", "say the result holds no audio stream",
      "exit 1"},
     "Conversion Failed: the result holds no audio stream"},
    {"NothingSaid", {"exit 1"}, "Conversion Failed"},
};

INSTANTIATE_TEST_SUITE_P(Lines, FailureReasonTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FailureReasonTest, TheBoxKeepsTheRawLines) {
    InstallConverter(InMedia(QStringList{"temporary {temporary}",
                                         "say cannot write "
                                         "{temporary} to the disk",
                                         "exit 1"}));
    Start();
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    ChooseInput(MakeInputFile("clip.avi"));
    Press(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    QTest::mouseClick(Controls().Label9, Qt::LeftButton);
    EXPECT_EQ(
        desktop_.Failures.mid(1),
        QStringList{InMedia(
            "avformat.dll: cannot write {media}/.clip.quorvane-Ab12Cd34Ef56Gh78.mp3 to the disk")});
}

// Each file of a queue names its own destination.
TEST_F(FailureReasonTest, QueueRowsNameTheirOwnDestination) {
    // Both files get the same steps, so the difference between their reasons can come only from
    // each row's own destination.
    InstallConverter(InMedia(QStringList{"temporary {temporary}",
                                         "say cannot write {temporary} to the disk", "exit 1"}));
    Start();
    desktop_.FileChoices << QStringList{MakeInputFile("a.wav"), MakeInputFile("b.wav")};
    Press(Controls().Command2);
    // The preset is chosen after the files are queued, and the reasons below still have to end in
    // .mp3 names.
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    Press(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    QTreeWidget& rows = *Form().QueuePanel1()->Rows();
    for (const auto& [row, name] : {std::pair{0, "a"}, std::pair{1, "b"}}) {
        const QString reason = InMedia(QStringLiteral("cannot write {media}/%1.mp3 to the disk"))
                                   .arg(QLatin1String(name));
        EXPECT_EQ(Form().Queue().Item(row).Reason(), reason);
        // Only the end is compared, as the tooltip may say more before the reason.
        EXPECT_TRUE(rows.topLevelItem(row)->toolTip(QueuePanel::StateColumn).endsWith(reason))
            << rows.topLevelItem(row)->toolTip(QueuePanel::StateColumn).toStdString();
    }
}

}  // namespace
