// What a file is, in words, and where the window shows it: the input field's
// tooltip and the queue rows' tooltips, read from a stand-in converter tool.
#include <QFile>
#include <QTreeWidget>

#include "protocol/media_description.h"
#include "tests/support/stand_in.h"
#include "window/media_descriptions.h"
#include "window/queue_panel.h"
#include "window_fixture.h"

namespace {

using protocol::MediaDescription;
using window::DescriptionText;

TEST(DescriptionTextTest, SaysWhatIsKnownInOneLine) {
    const struct {
        // Length in microseconds, size in bytes, width, height, frame rate, channels and sample
        // rate, in that order. 62500000 is 62.5 seconds, rounded to 1:03, and 12500000 bytes are
        // 12.5 MB, as units go by thousands. An unset value drops its part together with the
        // separator, so an empty description gives an empty text.
        MediaDescription description;
        const char* text;
    } cases[] = {
        {{62500000, 12500000, 1920, 1080, 29.97, 2, 48000},
         "1:03 \u00B7 12.5 MB \u00B7 1920\u00D71080 \u00B7 29.97 fps \u00B7 stereo \u00B7 48 kHz"},
        {{3000000, 48000, {}, {}, {}, 1, 44100}, "0:03 \u00B7 48.0 kB \u00B7 mono \u00B7 44.1 kHz"},
        {{{}, 900, 640, 480, 25.0, 6, 8000},
         "900 bytes \u00B7 640\u00D7480 \u00B7 25 fps \u00B7 6 channels \u00B7 8 kHz"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DescriptionText(c.description), QString::fromUtf8(c.text));
    }
}

class DescriptionWindowTest : public WindowTest {
  protected:
    // The stand-in's steps when it is asked what a file is.
    void Describe(const QStringList& steps) {
        // A failed assertion here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(test_support::WriteStandInSteps(AppDir(), QStringLiteral("describe"), steps));
    }
};

// The record's own line break is the step's.
const QString kRecordStep =
    QStringLiteral("out ") +
    QString::fromStdString(protocol::DescribeRecord({2000000, 1000, 320, 240, 25.0, 2, 44100}))
        .trimmed() +
    QStringLiteral("\\n");
const QString kText = QString::fromUtf8(
    "0:02 \u00B7 1.0 kB \u00B7 320\u00D7240 \u00B7 25 fps \u00B7 stereo \u00B7 44.1 kHz");

TEST_F(DescriptionWindowTest, APickedFileIsDescribedInTheInputFieldsTooltip) {
    InstallConverter({});
    // The plain line comes first to show that other output before the record does not spoil it.
    Describe({test_support::OutputLineStep(QStringLiteral("hello")), kRecordStep});
    Start();
    const QString input = MakeInputFile("clip.avi");
    ChooseInput(input);
    ASSERT_TRUE(WaitUntil([&] { return Controls().Text1->toolTip() == input + "\n" + kText; }))
        << Controls().Text1->toolTip().toStdString();
}

TEST_F(DescriptionWindowTest, EachQueueRowIsDescribedInItsTooltip) {
    InstallConverter({});
    Describe({kRecordStep});
    Start();
    // One dialog answer holding both files, which fills the queue with two rows.
    desktop_.FileChoices << QStringList{MakeInputFile("a.avi"), MakeInputFile("b.avi")};
    Press(Controls().Command2);
    QTreeWidget& rows = *Form().QueuePanel1()->Rows();
    ASSERT_EQ(rows.topLevelItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(WaitUntil([&] {
            return rows.topLevelItem(row)->toolTip(window::QueuePanel::NameColumn).endsWith(kText);
        })) << rows.topLevelItem(row)->toolTip(0).toStdString();
    }
    // The rest of the tooltip stays what the row says.
    EXPECT_TRUE(rows.topLevelItem(0)->toolTip(0).startsWith(InApp("a.avi") + "\n"));
}

TEST_F(DescriptionWindowTest, AFileThatIsNoMediaIsSaidToBeUnknown) {
    InstallConverter({});
    Describe({QStringLiteral("exit 65")});
    Start();
    const QString input = MakeInputFile("notes.txt");
    ChooseInput(input);
    ASSERT_TRUE(WaitUntil([&] {
        return Controls().Text1->toolTip() == input + "\n" + window::MediaDescriptions::kNotMedia;
    })) << Controls().Text1->toolTip().toStdString();
}

// A tool that never answers is killed at the limit; the window stays usable.
TEST(MediaDescriptionsTest, AToolThatHangsIsGivenUp) {
    QTemporaryDir dir;
    const QString tool = dir.filePath("avformat.dll");
    ASSERT_TRUE(test_support::InstallStandIn(dir.path()));
    ASSERT_TRUE(test_support::WriteStandInSteps(dir.path(), QStringLiteral("describe"),
                                                {"waitfor " + dir.filePath("never")}));
    window::MediaDescriptions descriptions(tool, nullptr);
    descriptions.SetTimeLimit(std::chrono::milliseconds(100));
    descriptions.Ask("/some/file.avi");
    // Text() has no value until the question is settled, and giving up settles it with an empty
    // text. The 20 seconds only bound the wait.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return descriptions.Text("/some/file.avi").has_value(); }, 20000));
    EXPECT_EQ(descriptions.Text("/some/file.avi"), QString());
}

}  // namespace
