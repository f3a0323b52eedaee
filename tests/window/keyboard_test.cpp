// The window by keyboard and for assistive technology: where the focus goes
// after a dialog or a run, the Tab order, and the links.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include "window/queue_panel.h"
#include "window_fixture.h"

namespace {

using window::LinkLabel;
using window::WebLink;
using window::WindowState;

class KeyboardTest : public WindowTest {
  protected:
    // Pressed as with the keyboard: the button has the focus first.
    void PressFocused(Button* button) {
        button->setFocus();
        Press(button);
    }
    // Asks the window, not the application: QWidget::focusWidget() remembers the child last given
    // the focus, so the answer holds even while the window is not the active one.
    QString Focused() { return NameOf(Form().focusWidget()); }
    // The labels go by their control names too.
    QString NameOf(const QWidget* widget) const {
        const auto& c = Controls();
        const std::pair<const QWidget*, const char*> labels[] = {
            {c.Label9, "Label9"},   {c.Label19, "Label19"}, {c.Label20, "Label20"},
            {c.Label21, "Label21"}, {c.Label22, "Label22"}, {c.Label23, "Label23"}};
        for (const auto& [label, name] : labels) {
            if (widget == label) {
                return QString::fromLatin1(name);
            }
        }
        return widget == nullptr ? QStringLiteral("<none>") : widget->objectName();
    }
    // Opening the file for writing creates it, and the temporary QFile closes it at once. The name
    // must be the one given to the converter's "waitfor" step.
    void Release() { QFile(InApp("go")).open(QIODevice::WriteOnly); }
    // The controls Tab reaches from the focused one until it comes back round.
    QStringList TabRound() {
        QStringList names;
        const QWidget* first = Form().focusWidget();
        // The bound ends a walk that never returns to its start, with a marker that matches no
        // expected list. The start itself is not listed: from Command2 with the presets, ten names
        // are collected and the eleventh Tab ends the walk.
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(Form().focusWidget(), Qt::Key_Tab);
            if (Form().focusWidget() == first) {
                return names;
            }
            names << NameOf(Form().focusWidget());
        }
        return names << "<no way back>";
    }
};

// What the user has done before a dialog, and where the focus goes after it.
struct DialogCase {
    const char* name;
    bool folderCleared;
    bool formatUnknown;
    bool inputChosen;
    bool folderChosen;
    const char* focused;
};

void PrintTo(const DialogCase& c, std::ostream* out) {
    *out << c.name;
}

class FocusAfterDialogTest : public KeyboardTest,
                             public ::testing::WithParamInterface<DialogCase> {};

TEST_P(FocusAfterDialogTest, GoesToTheNextStep) {
    const DialogCase& c = GetParam();
    // Stored before Start(), so the window opens with it. Both cases that set this expect the
    // format list, Combo1, whichever dialog came last.
    if (c.formatUnknown) {
        StoreOptions({{"Op1", "Betamax (Best)"}});
    }
    Start();
    if (c.folderCleared) {
        Controls().Text2->clear();
    }
    // The input dialog comes before the folder dialog. In FolderThenConvert the input alone would
    // leave the focus on Button1, as InputWithoutFolder shows; the folder chosen next moves it on
    // to Command1.
    if (c.inputChosen) {
        // The reply has to be queued before the press, which opens the dialog; with none queued
        // the dialog counts as cancelled.
        desktop_.FileReplies << MakeInputFile("clip.avi");
        PressFocused(Controls().Command2);
    }
    if (c.folderChosen) {
        desktop_.DirectoryReplies << AppDir();
        PressFocused(Controls().Button1);
    }
    EXPECT_EQ(Focused(), c.focused);
    // A line edit selects its whole text when Tab brings the focus in, and typing would then
    // replace it. No such selection may remain here.
    EXPECT_TRUE(Controls().Text1->selectedText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FocusAfterDialogTest,
    ::testing::Values(DialogCase{"InputThenConvert", false, false, true, false, "Command1"},
                      DialogCase{"InputWithoutFolder", true, false, true, false, "Button1"},
                      DialogCase{"InputWithoutFormat", false, true, true, false, "Combo1"},
                      DialogCase{"FolderThenConvert", true, false, true, true, "Command1"},
                      DialogCase{"FolderBeforeInput", false, false, false, true, "Command2"},
                      DialogCase{"FolderWithoutFormat", false, true, true, true, "Combo1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, ACancelledDialogLeavesTheFocusAlone) {
    Start();
    PressFocused(Controls().Command2);
    EXPECT_EQ(Focused(), "Command2");
    PressFocused(Controls().Button1);
    EXPECT_EQ(Focused(), "Button1");
}

TEST_F(KeyboardTest, ARunHandsTheFocusToCancelAndBackToConvert) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    ChooseInput(MakeInputFile("clip.avi"));
    PressFocused(Controls().Command1);
    // Checked before the wait, because the hand-over belongs to the press itself. The second check
    // shows that reaching Converting does not move the focus again.
    EXPECT_EQ(Focused(), "Command3");
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    EXPECT_EQ(Focused(), "Command3");
    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Focused(), "Command1");
    EXPECT_TRUE(Controls().Text1->selectedText().isEmpty());
}

TEST_F(KeyboardTest, AltKeysConvertAndCancel) {
    InstallConverter({"waitfor " + InApp("never")});
    Start();
    // Alt shortcuts are matched only in the active window, so the key presses have to wait until
    // the window system has activated this one.
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    ChooseInput(MakeInputFile("clip.avi"));
    Controls().Combo1->setFocus();
    QTest::keyClick(&Form(), Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    QTest::keyClick(&Form(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(Form().State(), WindowState::Cancelling);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
}

TEST_F(KeyboardTest, EnterPressesTheFocusedButton) {
    InstallConverter({"waitfor " + InApp("never")});
    Start();
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    ChooseInput(MakeInputFile("clip.avi"));
    Controls().Command1->setFocus();
    QTest::keyClick(Controls().Command1, Qt::Key_Return);
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    EXPECT_EQ(Focused(), "Command3");
    // The main Enter key is Key_Return; the numeric pad's is Key_Enter with the keypad modifier.
    // Both have to press a button.
    QTest::keyClick(Controls().Command3, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Form().State(), WindowState::Cancelling);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
}

TEST_F(KeyboardTest, CancelHandsTheFocusToTheListAndThenToConvert) {
    InstallConverter({"waitfor " + InApp("never")});
    Start();
    ChooseInput(MakeInputFile("clip.avi"));
    PressFocused(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    PressFocused(Controls().Command3);
    // The hand-over has two stages: while the cancel is still going on the focus rests on Combo1,
    // and only when the window is Ready does it reach Command1.
    EXPECT_EQ(Focused(), "Combo1");
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Focused(), "Command1");
}

TEST_F(KeyboardTest, FocusTheUserMovedDuringARunStaysThere) {
    InstallConverter({"waitfor " + InApp("go")});
    Start();
    ChooseInput(MakeInputFile("clip.avi"));
    PressFocused(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    // Moved while the converter is still held. Without this the end of the run would hand the
    // focus to Command1.
    Controls().Text2->setFocus();
    Release();
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Focused(), "Text2");
}

TEST_F(KeyboardTest, AMissingConverterLeavesTheFocusOnConvert) {
    Start();
    ChooseInput(MakeInputFile("clip.avi"));
    PressFocused(Controls().Command1);
    EXPECT_EQ(Form().State(), WindowState::Ready);
    EXPECT_EQ(Focused(), "Command1");
}

// Tab from the input "....." through every control the user can reach now.
struct ChainCase {
    const char* name;
    bool custom;
    QStringList after;
};

void PrintTo(const ChainCase& c, std::ostream* out) {
    *out << c.name;
}

class TabOrderTest : public KeyboardTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(TabOrderTest, FollowsTheSteps) {
    Start();
    if (GetParam().custom) {
        Controls().Combo1->setCurrentText("Custom Format");
        // Calls the timer's handler directly, so the walk does not depend on when the timer fires.
        Form().Timer2_Timer();
    }
    Controls().Command2->setFocus();
    EXPECT_EQ(TabRound(), GetParam().after);
}

const QStringList kSteps{"Text1", "Button1", "Text2", "Combo1"};
const QStringList kEnd{"Command1", "Label21", "Label23", "Label20", "Label19", "Label22"};
// These twelve come between Combo1 and Command1 in custom mode, which makes 22 names in all. The
// order is that of the Tab walk, not of the numbers: Combo7 to Combo9 stand before Combo4.
const QStringList kCustom{"Combo2", "Combo3", "Combo7", "Combo8", "Combo9",  "Check1",
                          "Check2", "Combo4", "Combo5", "Combo6", "Option1", "Option2"};

INSTANTIATE_TEST_SUITE_P(Modes, TabOrderTest,
                         ::testing::Values(ChainCase{"Presets", false, kSteps + kEnd},
                                           ChainCase{"Custom", true, kSteps + kCustom + kEnd}),
                         [](const auto& info) { return std::string(info.param.name); });

// The chain itself, hidden controls included, set once and in one place.
TEST_F(KeyboardTest, HiddenControlsHaveTheirPlaceInTheChain) {
    Start();
    const auto& c = Controls();
    const window::QueuePanel& queue = *Form().QueuePanel1();
    const QList<QWidget*> expected{c.Command2, c.Text1,           c.Button1,    c.Text2,
                                   c.Label9,   c.Combo1,          c.Command4,   c.Command3,
                                   c.Command1, queue.RunsField(), queue.Rows(), c.Label21,
                                   c.Label23,  c.Label20,         c.Label19,    c.Label22};
    QList<QWidget*> seen;
    // nextInFocusChain() runs in a ring through hidden widgets too, so the loop ends when Command2
    // comes round. Widgets outside the expected list are skipped: the test fixes the relative
    // order of the sixteen, not that they are neighbours.
    for (QWidget* w = c.Command2->nextInFocusChain(); w != c.Command2; w = w->nextInFocusChain()) {
        if (expected.contains(w)) {
            seen << w;
        }
    }
    seen.prepend(c.Command2);
    EXPECT_EQ(seen, expected);
}

TEST_F(KeyboardTest, TheStatusLineIsReachedOnlyWhileItIsALink) {
    InstallConverter({});
    Start();
    EXPECT_EQ(Controls().Label9->focusPolicy(), Qt::NoFocus);
    ChooseInput(MakeInputFile("clip.avi"));
    PressFocused(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    ASSERT_EQ(Controls().Label9->text(), "Conversion Complete");
    Controls().Text2->setFocus();
    QTest::keyClick(Controls().Text2, Qt::Key_Tab);
    EXPECT_EQ(Focused(), "Label9");
    QTest::keyClick(Controls().Label9, Qt::Key_Return);
    EXPECT_EQ(desktop_.ShownItems, QStringList{AppDir() + "/Media/clip.avi"});

    // Once it is no link, the focus leaves it.
    ChooseInput(MakeInputFile("next.avi"));
    EXPECT_EQ(Controls().Label9->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(Focused(), "Label9");
}

TEST(LinkLabelTest, ALinkThatStopsBeingOneHandsTheFocusOn) {
    QWidget form;
    auto* link = new LinkLabel(&form);
    // Made after the link, as new widgets join the focus chain in order of creation; this makes it
    // the one the focus passes to.
    auto* next = new QLineEdit(&form);
    form.show();
    link->setFocus();
    ASSERT_EQ(form.focusWidget(), link);
    link->SetActive(false);
    EXPECT_EQ(form.focusWidget(), next);
    QSignalSpy clicks(link, &LinkLabel::Click);
    // keyClick() delivers to the widget named even without the focus, so this shows that the label
    // itself ignores the keys once it is inactive.
    QTest::keyClick(link, Qt::Key_Return);
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0);
}

// Kept in the order of the label numbers, since the test names are worked out from the index: 2
// gives 19 + 2, Label21.
const WebLink kLinks[] = {WebLink::Label19, WebLink::Label20, WebLink::Label21, WebLink::Label22,
                          WebLink::Label23};

class LinkAccessTest : public KeyboardTest, public ::testing::WithParamInterface<WebLink> {
  protected:
    LinkLabel* Link() { return Controls().Link(GetParam()); }
    QString Address() { return window::LinkAddress(window::WebSiteBase(), GetParam()); }
};

TEST_P(LinkAccessTest, IsALinkWithItsCaptionThatCanBePressed) {
    Start();
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Link());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), Link()->text());
    EXPECT_TRUE(link->state().linked);
    EXPECT_TRUE(link->state().focusable);
    QAccessibleActionInterface* actions = link->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(desktop_.OpenedLinks, QStringList{Address()});
}

TEST_P(LinkAccessTest, EnterAndSpaceOpenItOnceItHasTheFocus) {
    Start();
    Link()->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyClick(Link(), key);
    }
    // With a modifier the key is not meant for the link.
    QTest::keyClick(Link(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(desktop_.OpenedLinks, QStringList({Address(), Address(), Address()}));
}

INSTANTIATE_TEST_SUITE_P(Links, LinkAccessTest, ::testing::ValuesIn(kLinks), [](const auto& info) {
    return "Label" + std::to_string(19 + info.index);
});

TEST_F(KeyboardTest, TheStatusLineIsTextUntilItLeadsSomewhere) {
    InstallConverter({"exit 1"});
    Start();
    // Fetched once and kept across the run, so the same interface has to report the new role when
    // the label becomes a link.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(Controls().Label9);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->role(), QAccessible::StaticText);
    EXPECT_TRUE(status->actionInterface()->actionNames().isEmpty());
    ChooseInput(MakeInputFile("clip.avi"));
    EXPECT_EQ(status->text(QAccessible::Name), "Loaded clip.avi");
    Press(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(status->role(), QAccessible::Link);
    EXPECT_EQ(status->text(QAccessible::Name), "Conversion Failed");
}

TEST_F(KeyboardTest, TheStepHeadingsAreReadAsText) {
    Start();
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(Controls().Label13);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->role(), QAccessible::StaticText);
    EXPECT_EQ(heading->text(QAccessible::Name), "Step 1 : Select input video/mp3");
}

}  // namespace
