// The custom lists' honesty: codecs this FFmpeg cannot encode are greyed once
// the converter tool has answered, and the extension field takes only
// extensions.
#include "window/encoder_availability.h"

#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QValidator>

#include "presets/controls.h"
#include "tests/support/process_support.h"
#include "tests/support/qt_support.h"
#include "tests/support/stand_in.h"
#include "window/extension_rule.h"
#include "window_fixture.h"

namespace {

using presets::Control;

// The stand-in converter in directory, taking `steps` when asked which codecs
// encode.
void InstallAnsweringTool(const QString& directory, const QStringList& steps) {
    ASSERT_TRUE(test_support::InstallStandIn(directory));
    ASSERT_TRUE(test_support::WriteStandInSteps(directory, QStringLiteral("encodable"), steps));
}

// The steps that answer with `lines`.
QStringList Answer(const QStringList& lines) {
    // One step per line, in order, so a caller can append what happens after the answer: `kAnswer
    // + QStringList{"exit 127"}` prints five lines and then exits.
    QStringList steps;
    for (const QString& line : lines) {
        steps << test_support::OutputLineStep(line);
    }
    return steps;
}

// The text has to be an item of the list: findText gives -1 for anything else, model->item(-1) is
// null, and the next line dereferences it. An item with just one of the two flags cleared counts
// as not greyed.
bool Greyed(const QComboBox& list, const QString& text) {
    const auto* model = qobject_cast<const QStandardItemModel*>(list.model());
    const QStandardItem* item = model->item(list.findText(text));
    return !item->isEnabled() && !item->isSelectable();
}

// For a text that is not in the list this is empty too, since itemData(-1) is an invalid QVariant.
// An empty result therefore shows a missing tooltip only when the item is known to exist.
QString ToolTip(const QComboBox& list, const QString& text) {
    return list.itemData(list.findText(text), Qt::ToolTipRole).toString();
}

// Each line has four words: the mark, the codec, the verdict and the encoder. Together they cover
// the four verdicts, with "no" once for an encoder named like its codec (wmv3) and once for one
// with another name (xvid, libxvid), because the two give different tooltips.
const QStringList kAnswer = Answer(
    {"quorvane-encodable mpeg4 yes mpeg4", "quorvane-encodable wmv3 no wmv3",
     "quorvane-encodable xvid no libxvid", "quorvane-encodable amr_nb extra libopencore_amrnb",
     "quorvane-encodable vc9 unknown vc9"});

// The expected map goes from codec name to the sentence the user reads. A codec that does encode
// has no entry, so a lone "yes" line expects an empty map.
struct AnswerCase {
    const char* name;
    QByteArray answer;
    QHash<QString, QString> unavailable;
};

class AnswerReading : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerReading, KeepsEveryNameThatDoesNotEncodeWithItsReason) {
    // The whole map is compared, so a surplus entry fails the case just as a missing one does.
    EXPECT_EQ(window::ParseEncodableAnswer(GetParam().answer), GetParam().unavailable);
}

// Words are split at spaces, so a codec called "my codec" travels as my%20codec and is decoded
// before it becomes a key. Its encoder decodes to the same name, which is why the sentence leaves
// the encoder out. In OtherLinesIgnored one line lacks the mark, one has three words and one has
// five; a line counts with exactly four. The names end up in test names, so they must be unique
// and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerReading,
    ::testing::Values(
        AnswerCase{"Encodes", "quorvane-encodable mpeg4 yes mpeg4\n", {}},
        AnswerCase{"NoEncoder",
                   "quorvane-encodable wmv3 no wmv3\n",
                   {{"wmv3", "This FFmpeg cannot encode wmv3"}}},
        AnswerCase{"RenamedEncoderMissing",
                   "quorvane-encodable xvid no libxvid\n",
                   {{"xvid", "This FFmpeg cannot encode xvid: it has no encoder libxvid"}}},
        AnswerCase{"ExtraPackage",
                   "quorvane-encodable amr_nb extra libopencore_amrnb\n",
                   {{"amr_nb",
                     "This FFmpeg cannot encode amr_nb: its encoder libopencore_amrnb "
                     "comes with the package libavcodec-extra"}}},
        AnswerCase{"Unknown",
                   "quorvane-encodable vc9 unknown vc9\n",
                   {{"vc9", "This FFmpeg does not know the codec vc9"}}},
        AnswerCase{"EscapedName",
                   "quorvane-encodable my%20codec no my%20codec\n",
                   {{"my codec", "This FFmpeg cannot encode my codec"}}},
        AnswerCase{"OtherLinesIgnored",
                   "avformat.dll: something\nquorvane-encodable wmv3 no\n"
                   "quorvane-encodable wmv3 no wmv3 more\n\n",
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The question on its own, with lists attached before and after the answer.
class EncoderQuestion : public ::testing::Test {
  protected:
    // The path exists only once InstallTool has run, as both use the same directory. A test that
    // skips InstallTool asks a program that is not there.
    QString Tool() const { return dir_.filePath(QStringLiteral("avformat.dll")); }
    void InstallTool(const QStringList& steps) { InstallAnsweringTool(dir_.path(), steps); }

    // Asks and waits until the question is over.
    bool AskAndWait() {
        // The spy has to be connected before Ask, or an end signalled during the call itself would
        // be missed. True means just that the question is over: it is also the result when the
        // tool fails, and Answered() tells the two apart.
        QSignalSpy ended(&availability_, &window::EncoderAvailability::QuestionEnded);
        availability_.Ask(Tool(), {QStringLiteral("mpeg4"), QStringLiteral("wmv3")});
        return test_support::WaitUntil([&] { return ended.count() > 0; });
    }

    // The parent owns the list. It is editable so that a test can put text into its line edit, and
    // it lacks amr_nb, so kAnswer also names a codec this list does not hold.
    static QComboBox* MakeList(QWidget& parent) {
        auto* list = new QComboBox(&parent);
        list->setEditable(true);
        list->addItems({"mpeg4", "wmv3", "xvid", "vc9"});
        return list;
    }

    // Members are destroyed from the bottom up: availability_ goes first, then parent_ with the
    // lists attached to it, then the directory with the tool.
    QTemporaryDir dir_;
    QWidget parent_;
    window::EncoderAvailability availability_;
};

TEST_F(EncoderQuestion, GreysListsAttachedBeforeOrAfterTheAnswer) {
    InstallTool(kAnswer);
    QComboBox* early = MakeList(parent_);
    // This changes the text of the line edit and leaves the current index at the first item, so
    // the check at the end is about the text the user sees.
    early->setEditText(QStringLiteral("wmv3"));
    availability_.Attach(early);
    ASSERT_TRUE(AskAndWait());
    ASSERT_TRUE(availability_.Answered());
    QComboBox* late = MakeList(parent_);
    // Nothing waits between this call and the checks below, so a list attached after the answer
    // must be greyed within Attach itself.
    availability_.Attach(late);

    for (QComboBox* list : {early, late}) {
        EXPECT_FALSE(Greyed(*list, "mpeg4"));
        EXPECT_TRUE(Greyed(*list, "wmv3"));
        EXPECT_TRUE(Greyed(*list, "xvid"));
        EXPECT_TRUE(Greyed(*list, "vc9"));
        EXPECT_EQ(ToolTip(*list, "wmv3"), "This FFmpeg cannot encode wmv3");
        EXPECT_TRUE(ToolTip(*list, "mpeg4").isEmpty());
    }
    // A greyed choice stays what the list shows.
    EXPECT_EQ(early->currentText(), "wmv3");
}

TEST_F(EncoderQuestion, TheToolIsAskedWithTheNamesAsArguments) {
    const QString record = dir_.filePath(QStringLiteral("arguments"));
    // The only step records the arguments and no answer line is printed. Waiting for the end of
    // the question makes sure the record is complete before it is read.
    InstallTool({"args " + record});
    ASSERT_TRUE(AskAndWait());
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // The record ends each argument with a zero byte, so the split leaves an empty piece after the
    // last one. The tool's name, --encodable, mpeg4 and wmv3 give five pieces, and the expected
    // list below ends in "" for that reason.
    QList<QByteArray> arguments = recorded.readAll().split('\0');
    ASSERT_FALSE(arguments.isEmpty());
    arguments.removeFirst();  // the tool's own name
    EXPECT_EQ(arguments, (QList<QByteArray>{"--encodable", "mpeg4", "wmv3", ""}));
}

struct FailureCase {
    const char* name;
    // Empty: no tool at all.
    QStringList steps;
};

// The parameter comes in through WithParamInterface because EncoderQuestion already derives from
// Test; TestWithParam would bring in a second Test base.
class FailedQuestion : public EncoderQuestion, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedQuestion, GreysNothing) {
    if (!GetParam().steps.isEmpty()) {
        InstallTool(GetParam().steps);
    }
    QComboBox* list = MakeList(parent_);
    availability_.Attach(list);
    // The question must end even when the program cannot start, so this holds in the Missing case
    // as well.
    ASSERT_TRUE(AskAndWait());
    EXPECT_FALSE(availability_.Answered());
    for (const char* codec : {"mpeg4", "wmv3", "xvid", "vc9"}) {
        EXPECT_FALSE(Greyed(*list, codec)) << codec;
    }
}

// The last two cases print the full answer first and then end badly. Greying must therefore depend
// on how the tool ended, not just on the lines it wrote: five well-formed lines followed by exit
// 127 grey nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedQuestion,
    ::testing::Values(FailureCase{"Missing", {}},
                      FailureCase{"FailsAfterAnswering", kAnswer + QStringList{"exit 127"}},
                      FailureCase{"Killed", kAnswer + QStringList{"signal 9"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EncoderQuestion, AToolThatNeverAnswersIsGivenUpAndKilled) {
    const QString pidFile = dir_.filePath(QStringLiteral("pid"));
    // The pid is written first, then the tool waits for a file that this test does not create, so
    // it cannot end by itself.
    InstallTool({"pid " + pidFile, "waitfor " + dir_.filePath(QStringLiteral("never"))});
    availability_.SetTimeLimit(std::chrono::milliseconds(200));
    QComboBox* list = MakeList(parent_);
    availability_.Attach(list);
    ASSERT_TRUE(AskAndWait());
    EXPECT_FALSE(availability_.Answered());
    EXPECT_FALSE(Greyed(*list, "wmv3"));
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    // Checked without further waiting: by the time QuestionEnded arrives the process must be gone,
    // not merely told to stop.
    EXPECT_FALSE(test_support::ProcessAlive(pid.readAll().trimmed().toInt()));
}

TEST_F(WindowTest, TheCustomListsGreyWhatThisFfmpegCannotEncode) {
    // The tool and the options must be in place before Start(), which opens the window that uses
    // them. Op1 brings up the custom lists, and Op2 holds the text of the video list.
    InstallAnsweringTool(AppDir(), kAnswer);
    StoreOptions({{"Op1", "Custom Format"}, {"Op2", "wmv3"}});
    Start();
    QComboBox& video = *Controls().List(Control::Combo2);
    QComboBox& audio = *Controls().List(Control::Combo4);
    // The answer arrives after the window is up, so this is the one check that waits. The rest
    // follow at once, which requires both lists to be greyed in the same go. The answer does not
    // mention mp3, and a codec it does not mention stays selectable.
    ASSERT_TRUE(WaitUntil([&] { return Greyed(video, "wmv3"); }));
    EXPECT_TRUE(Greyed(video, "xvid"));
    EXPECT_TRUE(Greyed(video, "vc9"));
    EXPECT_FALSE(Greyed(video, "mpeg4"));
    EXPECT_TRUE(Greyed(audio, "amr_nb"));
    EXPECT_FALSE(Greyed(audio, "mp3"));
    EXPECT_EQ(ToolTip(audio, "amr_nb"),
              "This FFmpeg cannot encode amr_nb: its encoder libopencore_amrnb comes with the "
              "package libavcodec-extra");
    EXPECT_EQ(video.currentText(), "wmv3");
}

// A stored codec this FFmpeg cannot encode comes back as stored, whether the
// answer greys the list before or after its panel is built; the list's first
// item ("4xm", greyed as well) must not take its place.
class StoredGreyedCodec : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StoredGreyedCodec, ComesBackAsStored) {
    // With "Custom Format" stored, the custom lists exist before the answer comes. With an MP3
    // preset stored, the first round builds them afterwards, when the test picks "Custom Format".
    const bool panelsFirst = GetParam();
    // libsvtav1 is no part of the stored choice. It is in the answer because it greys a preset,
    // the sign the test waits for while the custom panel is not there yet.
    InstallAnsweringTool(AppDir(),
                         Answer({"quorvane-encodable 4xm no 4xm", "quorvane-encodable cyuv no cyuv",
                                 "quorvane-encodable libsvtav1 no libsvtav1"}));
    StoreOptions({{"Op1", panelsFirst ? "Custom Format" : "MP3 Sound (MP3)"}, {"Op2", "cyuv"}});
    // The second round starts from what the first one saved on closing, so a codec lost while
    // saving shows up as well as one lost while loading.
    for (int start = 0; start < 2; ++start) {
        Start();
        if (!panelsFirst) {
            // The answer is in once the preset list shows it.
            ASSERT_TRUE(WaitUntil([&] { return Greyed(*Controls().Combo1, "MP4 (AV1-Opus)"); }));
            Controls().Combo1->setCurrentText(QStringLiteral("Custom Format"));
        }
        QComboBox& video = *Controls().List(Control::Combo2);
        ASSERT_TRUE(WaitUntil([&] { return Greyed(video, "cyuv"); }));
        EXPECT_TRUE(Greyed(video, "4xm"));
        EXPECT_EQ(video.currentText(), "cyuv") << "start " << start;
        Close();
        EXPECT_EQ(StoredOption("Op2"), "cyuv") << "start " << start;
        // The closed window is destroyed here, so the next round restores its lists from the store
        // and not from widgets left over.
        form_.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(PanelsBuilt, StoredGreyedCodec, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "BeforeTheAnswer" : "AfterTheAnswer");
});

// Only today's presets grey, by the codec they ask for; the old ones fail
// with their reason as ever.
TEST_F(WindowTest, ThePresetListGreysTodaysPresetsWithoutTheirEncoder) {
    // Three verdicts meet three presets. libsvtav1 greys the AV1 one, libopus with "yes" leaves
    // WebM alone, and amr_nb is reported as not encoding although "3GP (for Mobile)" must stay
    // selectable.
    InstallAnsweringTool(AppDir(), Answer({"quorvane-encodable libsvtav1 no libsvtav1",
                                           "quorvane-encodable libopus yes libopus",
                                           "quorvane-encodable amr_nb extra libopencore_amrnb"}));
    StoreOptions({{"Op1", "MP4 (AV1-Opus)"}});
    Start();
    QComboBox& presets = *Controls().Combo1;
    ASSERT_TRUE(WaitUntil([&] { return Greyed(presets, "MP4 (AV1-Opus)"); }));
    // The tooltip names the codec that is missing, not the preset.
    EXPECT_EQ(ToolTip(presets, "MP4 (AV1-Opus)"), "This FFmpeg cannot encode libsvtav1");
    EXPECT_FALSE(Greyed(presets, "WebM (VP9-Opus)"));
    EXPECT_FALSE(Greyed(presets, "3GP (for Mobile)"));
    EXPECT_FALSE(Greyed(presets, "Custom Format"));
    EXPECT_EQ(presets.currentText(), "MP4 (AV1-Opus)");
}

struct ExtensionCase {
    const char* text;
    bool accepted;
};

class ExtensionField : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionField, TakesADotAndOneToFiveLettersOrDigits) {
    // The plain function and the validator on the field must agree for each text, as one expected
    // value serves both.
    EXPECT_EQ(window::IsAcceptedExtension(GetParam().text), GetParam().accepted);
    QComboBox list;
    // Must come before the rule: a combo box that is not editable has no line edit to hold a
    // validator, and list.validator() would be null.
    list.setEditable(true);
    window::ApplyExtensionRule(list);
    QString text = GetParam().text;
    int position = 0;
    // Intermediate and Invalid both count as refused. validate takes the text and the position by
    // reference and may change them, hence the local copies.
    EXPECT_EQ(list.validator()->validate(text, position) == QValidator::Acceptable,
              GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionField,
    ::testing::Values(ExtensionCase{".avi", true}, ExtensionCase{".m", true},
                      ExtensionCase{".3gp", true}, ExtensionCase{".MPEG4", true},
                      ExtensionCase{".mpeg4x", false}, ExtensionCase{"avi", false},
                      ExtensionCase{".", false}, ExtensionCase{"", false},
                      ExtensionCase{".dvr-ms", false}, ExtensionCase{"..avi", false},
                      ExtensionCase{".a/b", false}, ExtensionCase{".avi ", false},
                      ExtensionCase{".mp\u00e9", false}));

TEST_F(WindowTest, TheExtensionListGreysItsItemThatIsNoExtension) {
    Start();
    const QComboBox& extensions = *Controls().List(Control::Combo9);
    // ".dvr-ms" breaks the rule twice: six characters follow the dot, and one of them is a hyphen.
    EXPECT_TRUE(Greyed(extensions, ".dvr-ms"));
    EXPECT_FALSE(Greyed(extensions, ".avi"));
    EXPECT_FALSE(Greyed(extensions, ".mpeg"));
}

TEST_F(WindowTest, AStoredExtensionThatDoesNotFitIsKeptAndRefusedAtConvert) {
    InstallConverter({});
    StoreOptions({{"Op1", "Custom Format"}, {"Op13", "mkv"}});
    Start();
    // The missing dot makes "mkv" unacceptable to the field's validator, yet the stored text must
    // be shown unchanged.
    EXPECT_EQ(Controls().List(Control::Combo9)->currentText(), "mkv");
    ChooseInput(MakeInputFile("clip.avi"));
    Press(Controls().Command1);
    // Nothing waits after the press: the refusal comes before any converter starts, so the state
    // and the message are already final.
    EXPECT_EQ(Form().State(), window::WindowState::Ready);
    EXPECT_FALSE(Form().AVC1()->IsRunning());
    EXPECT_EQ(Controls().Label9->text(),
              "Extension \"mkv\" not accepted: use a dot and one to five letters or digits, such "
              "as \".avi\".");
    Close();
    EXPECT_EQ(StoredOption("Op13"), "mkv");
}

}  // namespace
