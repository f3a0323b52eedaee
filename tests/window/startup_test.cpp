// Start-up and shut-down: defaults, the output directory and the thirteen
// stored options.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "presets/controls.h"
#include "presets/preset_catalogue.h"
#include "window/program.h"
#include "window_fixture.h"

namespace {

using presets::Control;
using window::WindowState;

// No option is stored before Start(), so each control has to come up with its own default. The
// same start also creates the output directory and sets two of the three timers running.
TEST_F(WindowTest, FirstStartShowsEveryDefault) {
    Start();
    const auto& c = Controls();
    EXPECT_EQ(c.Combo1->currentText(), "AVI (MPEG4-XviD-Best Quality)");
    EXPECT_EQ(c.List(Control::Combo2)->currentText(), "mpeg4");
    EXPECT_EQ(c.List(Control::Combo3)->currentText(), "360");
    EXPECT_EQ(c.List(Control::Combo4)->currentText(), "mp2");
    EXPECT_EQ(c.List(Control::Combo5)->currentText(), "128");
    EXPECT_EQ(c.List(Control::Combo6)->currentText(), "44100");
    EXPECT_EQ(c.List(Control::Combo7)->currentText(), "29.97");
    EXPECT_EQ(c.List(Control::Combo8)->currentText(), "320x240");
    EXPECT_EQ(c.List(Control::Combo9)->currentText(), ".avi");
    EXPECT_EQ(c.CheckBox(Control::Check1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(c.CheckBox(Control::Check2)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(c.OptionButton(Control::Option1)->isChecked());
    // The two option buttons are a pair: "Op11" holds Option1 and "Op12" holds Option2, and
    // Option2 is the one chosen by default.
    EXPECT_TRUE(c.OptionButton(Control::Option2)->isChecked());

    EXPECT_EQ(c.Text2->text(), AppDir() + "/Media/");
    // Start-up makes the directory itself; the next test can still create "Media" before Start(),
    // so the fixture does not supply it.
    EXPECT_TRUE(QFileInfo(AppDir() + "/Media").isDir());
    EXPECT_TRUE(c.Text1->text().isEmpty());
    EXPECT_TRUE(c.Text1->isReadOnly());
    EXPECT_FALSE(c.Text2->isReadOnly());
    EXPECT_TRUE(c.Label9->text().isEmpty());
    EXPECT_FALSE(c.pb1->isVisible());
    EXPECT_FALSE(c.Command3->isVisible());
    EXPECT_TRUE(c.Command1->Enabled());
    EXPECT_EQ(Form().State(), WindowState::Ready);

    EXPECT_EQ(Form().windowTitle(), "Quorvane");
    EXPECT_FALSE(Form().windowIcon().isNull());
    EXPECT_EQ(Form().Timer2().interval(), 500);
    EXPECT_TRUE(Form().Timer2().isActive());
    EXPECT_EQ(Form().Timer3().interval(), 3000);
    EXPECT_TRUE(Form().Timer3().isActive());
    // Timer1 stays idle after start-up, while Timer2 and Timer3 already tick every 500 and 3000
    // milliseconds.
    EXPECT_FALSE(Form().Timer1().isActive());
}

// QDir::mkdir() fails for a directory that exists, so the assertion also proves that start-up is
// the first to need one. The file inside shows that start-up neither empties nor replaces the
// directory.
TEST_F(WindowTest, AnExistingMediaDirectoryIsKept) {
    ASSERT_TRUE(QDir(AppDir()).mkdir("Media"));
    MakeInputFile("Media/kept.avi");
    Start();
    EXPECT_EQ(Controls().Text2->text(), AppDir() + "/Media/");
    EXPECT_TRUE(QFile::exists(AppDir() + "/Media/kept.avi"));
}

TEST_F(WindowTest, PresetListOffersTheCataloguePlusCustomFormat) {
    Start();
    QComboBox* list = Controls().Combo1;
    const QStringList listed = presets::ListedPresetNames();
    // The extra entry is "Custom Format", which stands after the last catalogue name, at index
    // listed.size(). A wrong count ends the test before the names are compared.
    ASSERT_EQ(list->count(), listed.size() + 1);
    for (int i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(list->itemText(i), listed[i]);
    }
    EXPECT_EQ(list->itemText(listed.size()), "Custom Format");
    EXPECT_FALSE(list->isEditable());
    // Combo9 has to accept typed text: setEditText() in the tests below has no effect on a list
    // without a line edit.
    EXPECT_TRUE(Controls().List(Control::Combo9)->isEditable());
}

TEST_F(WindowTest, OptionsAreStoredAsTextAtShutDown) {
    Start();
    const auto& c = Controls();
    // Combo1 is not editable, so setCurrentText() selects the entry with this text and would
    // change nothing if there were none.
    c.Combo1->setCurrentText("MP3 Sound (MP3)");
    c.List(Control::Combo2)->setEditText("h264");
    c.List(Control::Combo9)->setEditText("mkv");
    // The stored numbers are not Qt's own. Qt::Checked is 2 and Qt::PartiallyChecked is 1, but a
    // checked box is stored as "1" and a greyed one as "2", so casting the enum would swap them.
    c.CheckBox(Control::Check1)->setCheckState(Qt::Checked);
    c.CheckBox(Control::Check2)->setCheckState(Qt::PartiallyChecked);
    // Checking Option1 clears Option2, which was checked by default; that is why "Op12" is
    // expected to be "False" without being set here.
    c.OptionButton(Control::Option1)->setChecked(true);
    Close();

    // Op3 to Op8 were not touched and keep their defaults, which also shows that picking another
    // preset in Combo1 does not write that preset's settings into them. The extension comes last,
    // as "Op13", although its control is Combo9.
    const QList<std::pair<QString, QString>> expected = {
        {"Op1", "MP3 Sound (MP3)"},
        {"Op2", "h264"},
        {"Op3", "360"},
        {"Op4", "mp2"},
        {"Op5", "128"},
        {"Op6", "44100"},
        {"Op7", "29.97"},
        {"Op8", "320x240"},
        {"Op9", "1"},
        {"Op10", "2"},
        {"Op11", "True"},
        {"Op12", "False"},
        {"Op13", "mkv"},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(StoredOption(key), value) << key.toStdString();
    }
}

// Restart() closes the window, destroys it and builds a new one on the same options file, so these
// values can only have travelled through that file. "22050" is typed text, and the greyed box
// covers the third check state.
TEST_F(WindowTest, NextStartShowsWhatTheLastOneStored) {
    Start();
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    Controls().CheckBox(Control::Check2)->setCheckState(Qt::PartiallyChecked);
    Controls().List(Control::Combo6)->setEditText("22050");
    Restart();
    EXPECT_EQ(Controls().Combo1->currentText(), "MP3 Sound (MP3)");
    EXPECT_EQ(Controls().CheckBox(Control::Check2)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Controls().List(Control::Combo6)->currentText(), "22050");
}

// One options file and what the controls show after a start with it. Options not listed in a row
// keep their defaults.
struct RestoreCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    QList<std::pair<QString, QString>> stored;
    bool mono;
    bool stereo;
    Qt::CheckState check1;
    const char* extension;
};

// WindowTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class RestoredOptions : public WindowTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoredOptions, ReachTheirControls) {
    // The options must be on disk before Start(), which is when the window reads them.
    StoreOptions(GetParam().stored);
    Start();
    EXPECT_EQ(Controls().OptionButton(Control::Option1)->isChecked(), GetParam().mono);
    EXPECT_EQ(Controls().OptionButton(Control::Option2)->isChecked(), GetParam().stereo);
    EXPECT_EQ(Controls().CheckBox(Control::Check1)->checkState(), GetParam().check1);
    EXPECT_EQ(Controls().List(Control::Combo9)->currentText(), GetParam().extension);
}

// An empty extension falls back to ".avi", but "mkv" is kept without a dot. Check states other
// than the known numbers, such as "7" or "checked", give an unchecked box. Booleans match in any
// case, and unreadable ones leave the designed choice, Option2. With both "False" neither button
// is checked, although Qt ignores setChecked(false) on the checked button of an exclusive group,
// so restoring takes more than that call.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoredOptions,
    ::testing::Values(
        RestoreCase{"EmptyExtensionBecomesAvi", {{"Op13", ""}}, false, true, Qt::Unchecked, ".avi"},
        RestoreCase{
            "ExtensionWithoutDotKept", {{"Op13", "mkv"}}, false, true, Qt::Unchecked, "mkv"},
        // "Op12" is restored after "Op11".
        RestoreCase{"BothOptionsTrueEndsStereo",
                    {{"Op11", "True"}, {"Op12", "True"}},
                    false,
                    true,
                    Qt::Unchecked,
                    ".avi"},
        RestoreCase{"BothOptionsFalseSelectsNeither",
                    {{"Op11", "False"}, {"Op12", "False"}},
                    false,
                    false,
                    Qt::Unchecked,
                    ".avi"},
        RestoreCase{
            "MonoOnly", {{"Op11", "True"}, {"Op12", "False"}}, true, false, Qt::Unchecked, ".avi"},
        RestoreCase{"BooleanTextInAnyCase",
                    {{"Op11", "true"}, {"Op12", "FALSE"}},
                    true,
                    false,
                    Qt::Unchecked,
                    ".avi"},
        RestoreCase{"UnreadableBooleanLeavesDesign",
                    {{"Op11", "yes"}, {"Op12", "maybe"}},
                    false,
                    true,
                    Qt::Unchecked,
                    ".avi"},
        RestoreCase{"CheckedBox", {{"Op9", "1"}}, false, true, Qt::Checked, ".avi"},
        RestoreCase{"GreyedBox", {{"Op9", "2"}}, false, true, Qt::PartiallyChecked, ".avi"},
        RestoreCase{"CheckStateOutOfRange", {{"Op9", "7"}}, false, true, Qt::Unchecked, ".avi"},
        RestoreCase{
            "CheckStateNotANumber", {{"Op9", "checked"}}, false, true, Qt::Unchecked, ".avi"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, UnknownStoredPresetLeavesTheListEmptyAndConvertSaysSo) {
    StoreOptions({{"Op1", "Betamax (Best)"}});
    // With a converter installed and an input chosen below, the missing format is the only thing
    // that can hold up the conversion.
    InstallConverter({});
    Start();
    // A stored name that is not in the list selects nothing; it does not fall back to the default
    // preset.
    EXPECT_EQ(Controls().Combo1->currentIndex(), -1);
    EXPECT_TRUE(Controls().Combo1->currentText().isEmpty());

    ChooseInput(MakeInputFile("clip.avi"));
    Press(Controls().Command1);
    EXPECT_EQ(Controls().Label9->text(), "Choose a format in Step 3 first.");
    // The hint belongs in the status line alone; Messages would hold the text of an exclamation
    // box.
    EXPECT_TRUE(desktop_.Messages.isEmpty());
    // QWidget::focusWidget() names the child that has or would get the focus, so this holds even
    // when the test window is not the active one.
    EXPECT_EQ(Form().focusWidget(), Controls().Combo1);
    // Nothing started, so the window is ready again rather than stuck.
    EXPECT_EQ(Form().State(), WindowState::Ready);
    EXPECT_TRUE(Controls().Command1->Enabled());
    EXPECT_TRUE(Controls().Command2->Enabled());
    EXPECT_FALSE(Controls().Command3->isVisible());
    EXPECT_FALSE(Form().AVC1()->IsRunning());
}

// The custom panels are built the first time they are shown; until then
// their options wait as read at start-up, and go back to the store as the
// controls would have held them.
TEST_F(WindowTest, TheCustomPanelsWaitUntilTheyAreFirstShown) {
    StoreOptions({{"Op2", "h264"}, {"Op9", "1"}, {"Op12", "False"}});
    Start();
    // The list is looked up by object name because Controls().List() returns a usable list in
    // other tests that never pick "Custom Format", so it could not show that the panel is still
    // unbuilt.
    EXPECT_EQ(Form().findChild<QComboBox*>("Combo2"), nullptr);

    Controls().Combo1->setCurrentText("Custom Format");
    QComboBox* codec = Form().findChild<QComboBox*>("Combo2");
    ASSERT_NE(codec, nullptr);
    EXPECT_TRUE(codec->isVisible());
    EXPECT_TRUE(codec->isEnabled());
    EXPECT_GT(codec->count(), 0);
    // "h264" was read at start-up, before this list existed, and is handed over when the panel is
    // built. The checks on "Op9" and "Op12" below follow the same path.
    EXPECT_EQ(codec->currentText(), "h264");
    EXPECT_EQ(Controls().CheckBox(Control::Check1)->checkState(), Qt::Checked);
    EXPECT_FALSE(Controls().OptionButton(Control::Option2)->isChecked());
    // A line edit takes drops by default and would insert a dropped file as text; with drops off,
    // Qt can offer them to a parent widget instead.
    EXPECT_FALSE(Controls().List(Control::Combo9)->lineEdit()->acceptDrops());
}

// Controls() is not used here, since asking for a control might build the panels. The raw texts
// must still come out normalised: "checked" becomes "0", "yes" is unreadable and leaves Option1
// unchecked, and the empty extension becomes ".avi". "0" does count as a boolean, or "Op12" would
// be stored as its default "True".
TEST_F(WindowTest, OptionsOfPanelsNeverShownAreStoredAsTheirControlsWouldHoldThem) {
    StoreOptions({{"Op2", "h264"},
                  {"Op9", "checked"},
                  {"Op10", "2"},
                  {"Op11", "yes"},
                  {"Op12", "0"},
                  {"Op13", ""}});
    Start();
    Close();
    const QList<std::pair<QString, QString>> expected = {
        {"Op2", "h264"},   {"Op3", "360"},    {"Op9", "0"},     {"Op10", "2"},
        {"Op11", "False"}, {"Op12", "False"}, {"Op13", ".avi"},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(StoredOption(key), value) << key.toStdString();
    }
}

struct ArgumentsCase {
    const char* name;
    QStringList arguments;  // after the program's own name
    QStringList files;      // relative to the current directory when not absolute
};

// Needs no window, only the parameter. It shares its name with the function it tests, hence the
// window:: in the call below.
class FileArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(FileArguments, BecomeAbsolutePaths) {
    QStringList expected;
    for (const QString& file : GetParam().files) {
        // absoluteFilePath() returns absolute paths unchanged, so one loop serves both kinds of
        // row. Relative ones are resolved against the directory the test happens to run in.
        expected << QDir::current().absoluteFilePath(file);
    }
    // The first element stands for the program's name and must not come back as a file: the row
    // "None" passes that element alone and expects an empty list.
    EXPECT_EQ(window::FileArguments(QStringList{"quorvane"} + GetParam().arguments), expected);
}

// In the address row "%20" turns into a space and "%23" into "#", so the result is a plain path
// and not a URL.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileArguments,
    ::testing::Values(
        ArgumentsCase{"None", {}, {}},
        ArgumentsCase{"AbsolutePathsAsGiven",
                      {"/media/clip one.avi", "/media/song.flac"},
                      {"/media/clip one.avi", "/media/song.flac"}},
        ArgumentsCase{"RelativePathFromTheCurrentDirectory", {"clips/a.webm"}, {"clips/a.webm"}},
        ArgumentsCase{
            "FileAddressDecoded", {"file:///media/clip%20one%23.avi"}, {"/media/clip one#.avi"}},
        // A colon in a name does not make it an address.
        ArgumentsCase{"NameWithAColon", {"take:2.avi"}, {"take:2.avi"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ClosingDuringAConversionStoresTheOptionsAndReleasesTheEngine) {
    InstallConverter({"waitfor " + InApp("never")});
    Start();
    Controls().Combo1->setCurrentText("Zune WMV");
    ChooseInput(MakeInputFile("clip.avi"));
    Press(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    // No close choice is scripted, so if the window asks, the scripted desktop answers
    // KeepRunning.
    Close();
    // Close() leaves the form object alive, so its engine pointer and timers can still be examined
    // after the window has closed.
    EXPECT_EQ(Form().AVC1(), nullptr);
    EXPECT_EQ(StoredOption("Op1"), "Zune WMV");
    EXPECT_FALSE(Form().Timer2().isActive());
    EXPECT_FALSE(Form().Timer3().isActive());
    // The converter runs on by itself; let it end.
    QFile(InApp("never")).open(QIODevice::WriteOnly);
}

}  // namespace
