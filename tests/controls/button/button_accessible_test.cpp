// What assistive technology reads of a Button through Qt's accessibility
// interface: role, name, states and the press and toggle actions.
#include <gtest/gtest.h>
#include <QFocusEvent>
#include <QSignalSpy>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "button_fixture.h"
#include "controls/accessibility.h"

namespace {

// In the button's own coordinates and inside its 90 by 25 area, so the press in PressHeld lands on
// it.
constexpr QPoint kInside{30, 12};

// "check type checked" -> "checkTypeChecked", for the names of the cases.
std::string TestName(const char* description) {
    std::string name;
    bool upper = false;
    for (const char* c = description; *c != '\0'; ++c) {
        if (*c == ' ') {
            upper = true;
        } else {
            // The character goes through unsigned char first because toupper is undefined for a
            // negative char. Spaces are dropped and not replaced, since a parameterised test's
            // name may hold only letters, digits and underscores.
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        }
    }
    return name;
}

// The interface is asked for anew at each use, so a test reads what the button reports at that
// moment and not a copy taken earlier.
class ButtonAccessibleTest : public ButtonFixture {
  protected:
    void SetUp() override {
        // Before the first button, so that no generic interface gets cached.
        controls::InstallAccessibility();
        ButtonFixture::SetUp();
    }

    // Qt creates the interface on the first query, keeps it in its cache and owns it, so callers
    // must not delete it. The result is null when no factory answers for the button.
    QAccessibleInterface* Accessible() const {
        return QAccessible::queryAccessibleInterface(button_);
    }
};

// The expected flags. Each starts false and the test compares all six, so a case names just the
// flags it wants set and thereby also asserts that the others are clear.
struct States {
    bool pressed = false;
    bool checkable = false;
    bool checked = false;
    bool disabled = false;
    bool focused = false;
    bool isDefault = false;
};

// One row of the table: setup changes a fixture button that is already shown, and the remaining
// fields are what must be read afterwards. The window is passed as well because a state can come
// from the parent.
struct SetupCase {
    const char* name;
    std::function<void(Button&, QWidget& window)> setup;
    QAccessible::Role role;
    const char* accessibleName;
    States states;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const SetupCase& c, std::ostream* out) {
    *out << c.name;
}

// There is no release, so the button is still down when its state is read. The press also brings
// the focus, which is why the case using this expects focused as well as pressed.
void PressHeld(Button& button, QWidget&) {
    QTest::mouseMove(&button, kInside);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, kInside);
}

// Cases that leave the caption alone expect "Convert", the caption set by the fixture.
const SetupCase kSetups[] = {
    {"plain", [](Button&, QWidget&) {}, QAccessible::PushButton, "Convert", {}},
    {"access key",
     [](Button& b, QWidget&) { b.setCaption("&Cancel"); },
     QAccessible::PushButton,
     "Cancel",
     {}},
    {"literal ampersand",
     [](Button& b, QWidget&) { b.setCaption("Save && &Quit"); },
     QAccessible::PushButton,
     "Save & Quit",
     {}},
    {"trailing ampersand",
     [](Button& b, QWidget&) { b.setCaption("Stop&"); },
     QAccessible::PushButton,
     "Stop",
     {}},
    {"held down",
     PressHeld,
     QAccessible::PushButton,
     "Convert",
     {.pressed = true, .focused = true}},
    {"check type unchecked",
     [](Button& b, QWidget&) { b.setCheckBoxBehaviour(true); },
     QAccessible::CheckBox,
     "Convert",
     {.checkable = true}},
    {"check type checked",
     [](Button& b, QWidget&) {
         // Both calls are needed: the next case sets the value alone and expects a push button
         // that is neither checkable nor checked.
         b.setCheckBoxBehaviour(true);
         b.setValue(true);
     },
     QAccessible::CheckBox,
     "Convert",
     {.checkable = true, .checked = true}},
    {"Value without the check type",
     [](Button& b, QWidget&) { b.setValue(true); },
     QAccessible::PushButton,
     "Convert",
     {}},
    {"disabled",
     [](Button& b, QWidget&) { b.setEnabled(false); },
     QAccessible::PushButton,
     "Convert",
     {.disabled = true}},
    {"in a disabled window",
     [](Button&, QWidget& w) { w.setEnabled(false); },
     QAccessible::PushButton,
     "Convert",
     {.disabled = true}},
    {"focused",
     [](Button& b, QWidget&) {
         // The event is sent straight to the button, so the case does not depend on the window
         // being active. sendEvent returns after delivery, so an event on the stack is enough.
         QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
         QApplication::sendEvent(&b, &focus);
     },
     QAccessible::PushButton,
     "Convert",
     {.focused = true}},
    {"default",
     [](Button& b, QWidget&) { b.setDisplayAsDefault(true); },
     QAccessible::PushButton,
     "Convert",
     {.isDefault = true}},
    {"named by the host",
     [](Button& b, QWidget&) { b.setAccessibleName("Start"); },
     QAccessible::PushButton,
     "Start",
     {}},
};

class ButtonSetupTest : public ButtonAccessibleTest,
                        public ::testing::WithParamInterface<SetupCase> {};

TEST_P(ButtonSetupTest, GivesItsRoleNameAndStates) {
    const SetupCase& c = GetParam();
    c.setup(*button_, *window_);
    QAccessibleInterface* accessible = Accessible();
    // An assertion and not an expectation, because the lines below dereference the pointer.
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), c.role);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(c.accessibleName));
    const QAccessible::State state = accessible->state();
    // The flags are one-bit integer fields. Converting them to bool gives both sides one type and
    // makes a failure print true or false.
    EXPECT_EQ(bool(state.pressed), c.states.pressed);
    EXPECT_EQ(bool(state.checkable), c.states.checkable);
    EXPECT_EQ(bool(state.checked), c.states.checked);
    EXPECT_EQ(bool(state.disabled), c.states.disabled);
    EXPECT_EQ(bool(state.focused), c.states.focused);
    EXPECT_EQ(bool(state.defaultButton), c.states.isDefault);
}

INSTANTIATE_TEST_SUITE_P(ButtonAccessible, ButtonSetupTest, ::testing::ValuesIn(kSetups),
                         [](const auto& info) { return TestName(info.param.name); });

TEST_F(ButtonAccessibleTest, TheAccessKeyIsTheAcceleratorOfThePress) {
    button_->setCaption("&Cancel");
    QAccessibleActionInterface* actions = Accessible()->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The expected text is built by QKeySequence in its native form, so the comparison holds on
    // platforms that spell Alt+C differently.
    EXPECT_EQ(Accessible()->text(QAccessible::Accelerator),
              QKeySequence(Qt::ALT | Qt::Key_C).toString(QKeySequence::NativeText));
    EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
              QStringList{Accessible()->text(QAccessible::Accelerator)});
}

// The value starts out false, so valueAfter is true exactly where one action has turned the check
// type over.
struct ActionCase {
    const char* name;
    bool checkType;
    QString action;
    bool valueAfter;
};

void PrintTo(const ActionCase& c, std::ostream* out) {
    *out << c.name;
}

class ButtonActionTest : public ButtonAccessibleTest,
                         public ::testing::WithParamInterface<ActionCase> {};

// An action does what a click does: Click once, and the check type turns over.
TEST_P(ButtonActionTest, ActsAsAClick) {
    const ActionCase& c = GetParam();
    button_->setCheckBoxBehaviour(c.checkType);
    // The spy is attached after the behaviour is set, so it counts only what the action raises.
    QSignalSpy clicks(button_, &Button::Click);
    QAccessibleActionInterface* actions = Accessible()->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(c.action));
    actions->doAction(c.action);
    // Exactly one: an action that changed the value and also sent a separate click would show up
    // here as two.
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button_->Value(), c.valueAfter);
    EXPECT_EQ(bool(Accessible()->state().checked), c.valueAfter);
}

INSTANTIATE_TEST_SUITE_P(
    ButtonAccessible, ButtonActionTest,
    ::testing::Values(
        ActionCase{"press", false, QAccessibleActionInterface::pressAction(), false},
        ActionCase{"checkPress", true, QAccessibleActionInterface::pressAction(), true},
        ActionCase{"checkToggle", true, QAccessibleActionInterface::toggleAction(), true}),
    [](const auto& info) { return TestName(info.param.name); });

// A plain button neither lists the toggle action nor reacts when it is requested by name all the
// same.
TEST_F(ButtonAccessibleTest, OnlyTheCheckTypeOffersToggle) {
    EXPECT_FALSE(Accessible()->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    QSignalSpy clicks(button_, &Button::Click);
    Accessible()->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicks.count(), 0);
}

// The parameter is true to disable the parent window and false to disable the button itself. Qt
// disables the children along with the window, so both must give the same result.
class DisabledButtonTest : public ButtonAccessibleTest,
                           public ::testing::WithParamInterface<bool> {};

TEST_P(DisabledButtonTest, CannotBePressed) {
    if (GetParam()) {
        window_->setEnabled(false);
    } else {
        button_->setEnabled(false);
    }
    QSignalSpy clicks(button_, &Button::Click);
    QAccessibleActionInterface* actions = Accessible()->actionInterface();
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // doAction takes any name, so leaving press out of the list does not by itself stop a caller.
    // The request has to be ignored too.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(ButtonAccessible, DisabledButtonTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "inADisabledWindow" : "itself");
                         });

}  // namespace
