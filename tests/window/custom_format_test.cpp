// The custom format mode: the panels, the enabled controls and what reaches
// the engine.
#include "presets/controls.h"
#include "window/twips.h"
#include "window_fixture.h"

namespace {

using presets::Control;
using window::WindowState;

// The twelve controls that count as custom ones. EnabledCustomControls walks this list, so the 12
// the tests expect is its length and changes with it.
constexpr Control kCustomControls[] = {Control::Combo2, Control::Combo3,  Control::Combo4,
                                       Control::Combo5, Control::Combo6,  Control::Combo7,
                                       Control::Combo8, Control::Combo9,  Control::Check1,
                                       Control::Check2, Control::Option1, Control::Option2};

// Each test calls Start itself, so whatever it stores or installs first is already there when the
// window starts.
class CustomFormatTest : public WindowTest {
  protected:
    // A count tells a half-enabled panel from a finished one: 0 means none is enabled, 12 means
    // the whole list is.
    int EnabledCustomControls() const {
        int enabled = 0;
        for (const Control control : kCustomControls) {
            enabled += Controls().Control(control)->isEnabled() ? 1 : 0;
        }
        return enabled;
    }
};

TEST_F(CustomFormatTest, ChoosingItWidensTheWindowAndAnotherPresetNarrowsIt) {
    Start();
    const int narrow = Form().width();
    EXPECT_EQ(narrow, 293);
    EXPECT_FALSE(Controls().Frame1->isVisible());
    EXPECT_EQ(EnabledCustomControls(), 0);

    Controls().Combo1->setCurrentText("Custom Format");
    EXPECT_TRUE(Controls().Frame1->isVisible());
    EXPECT_TRUE(Controls().Frame2->isVisible());
    // QRect::right() is the last column inside the rectangle, so adding 1 gives the width needed
    // to show the whole frame.
    EXPECT_GE(Form().width(), Controls().Frame1->geometry().right() + 1);
    EXPECT_EQ(Form().height(), 386);
    // Calls the timer's handler directly, so the count that follows does not depend on when the
    // timer would fire.
    Form().Timer2_Timer();
    EXPECT_EQ(EnabledCustomControls(), 12);

    Controls().Combo1->setCurrentText("Sony PSP (Normal)");
    EXPECT_EQ(Form().width(), narrow);
    EXPECT_FALSE(Controls().Frame1->isVisible());
    Form().Timer2_Timer();
    EXPECT_EQ(EnabledCustomControls(), 0);
}

TEST_F(CustomFormatTest, AStoredCustomFormatStartsWide) {
    // Has to come before Start. No preset is chosen and no timer handler called afterwards, so the
    // start alone must show the panels and enable the controls.
    StoreOptions({{"Op1", "Custom Format"}});
    Start();
    EXPECT_EQ(Controls().Combo1->currentText(), "Custom Format");
    EXPECT_TRUE(Controls().Frame1->isVisible());
    EXPECT_EQ(EnabledCustomControls(), 12);
}

TEST_F(CustomFormatTest, TheCustomControlsReachTheEngine) {
    InstallConverter({});
    Start();
    const auto& c = Controls();
    c.Combo1->setCurrentText("Custom Format");
    // setEditText types a value into the edit field, so it need not be an entry of the list.
    c.List(Control::Combo2)->setEditText("mpeg2video");
    c.List(Control::Combo3)->setEditText("900");
    c.List(Control::Combo8)->setEditText("");
    c.List(Control::Combo9)->setEditText(".mkv");
    c.CheckBox(Control::Check1)->setCheckState(Qt::Checked);
    // The third state of a check box, neither checked nor unchecked. Of the two switches looked
    // for below, -sameq must appear and -deinterlace must not.
    c.CheckBox(Control::Check2)->setCheckState(Qt::PartiallyChecked);
    c.OptionButton(Control::Option1)->setChecked(true);
    ChooseInput(MakeInputFile("clip.avi"));
    Press(c.Command1);
    ASSERT_TRUE(WaitForState(WindowState::Ready));

    const QString commandLine = Form().AVC1()->CommandLine();
    EXPECT_TRUE(commandLine.contains("-vcodec mpeg2video")) << commandLine.toStdString();
    EXPECT_TRUE(commandLine.contains("-b 900")) << commandLine.toStdString();
    // The emptied Combo8 must leave its option out altogether. The blank after "-s" matters:
    // "-sameq" is expected in the same command line and would match without it.
    EXPECT_FALSE(commandLine.contains("-s ")) << commandLine.toStdString();
    EXPECT_TRUE(commandLine.contains("-ac 1")) << commandLine.toStdString();
    EXPECT_TRUE(commandLine.contains("-sameq")) << commandLine.toStdString();
    EXPECT_FALSE(commandLine.contains("-deinterlace")) << commandLine.toStdString();
    // The name joins the input's base name to the typed extension: clip.avi with .mkv becomes
    // clip.mkv in the Media folder.
    EXPECT_TRUE(Form().AVC1()->Arguments().contains(AppDir() + "/Media/clip.mkv"));
}

TEST_F(CustomFormatTest, ThePanelsHoldTheirControlsInRows) {
    Start();
    Controls().Combo1->setCurrentText("Custom Format");
    const QRect codec = Controls().List(Control::Combo2)->geometry();
    EXPECT_EQ(codec, window::ToPixels({1200, 360, 1695, 330}));
    EXPECT_EQ(Controls().List(Control::Combo9)->geometry().top(), window::TwipsToPixels(1800));
    EXPECT_EQ(Controls().OptionButton(Control::Option2)->parentWidget(), Controls().Frame2);
}

}  // namespace
