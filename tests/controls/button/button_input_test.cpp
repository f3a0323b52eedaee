// The look state machine and the click rules, driven by real mouse and key
// events through the button's window.
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <vector>

#include "button_fixture.h"

namespace {

constexpr QPoint kInside{30, 12};
constexpr QPoint kInsideElsewhere{40, 14};
// In window coordinates, unlike the two points above. The button covers x 20 to 109 and y 10 to 34
// of the window, so this point is clear of it.
constexpr QPoint kOutside{150, 80};

// One step of a sequence, in button coordinates for points inside.
struct Step {
    // Mouse steps go through the window and key steps straight to the button. Leave is a move to
    // kOutside.
    enum Kind { Move, Press, Release, DoubleClick, KeyDown, KeyUp, Leave } kind;
    Qt::MouseButton button = Qt::NoButton;
    QPoint at = kInside;
    Qt::Key key = Qt::Key_unknown;
};

Step MoveTo(QPoint at) {
    return {Step::Move, Qt::NoButton, at};
}
Step PressAt(Qt::MouseButton button, QPoint at = kInside) {
    return {Step::Press, button, at};
}
Step ReleaseAt(Qt::MouseButton button, QPoint at = kInside) {
    return {Step::Release, button, at};
}
// There is no button parameter: a double click here is made with the left button.
Step DoubleClickAt(QPoint at = kInside) {
    return {Step::DoubleClick, Qt::LeftButton, at};
}
Step Down(Qt::Key key) {
    return {Step::KeyDown, Qt::NoButton, kInside, key};
}
Step Up(Qt::Key key) {
    return {Step::KeyUp, Qt::NoButton, kInside, key};
}

// What is compared after the last step. The state and hovering are those at the end, while the
// four counts are totals over the whole sequence.
struct Outcome {
    std::uint8_t state;
    bool hovering;
    int clicks;
    int mouseOvers;
    int mouseOuts;
    int mouseDowns;
};

struct MachineCase {
    const char* name;
    std::vector<Step> steps;
    Outcome expected;
    // Makes the button a check type before the steps run, and adds a check of its value at the
    // end.
    bool checkButton = false;
};

// Counts the button's signals and turns a Step into real events. The connections belong to the
// button as their sender, so they disappear with it when Reset builds a new one.
class ButtonInput : public ButtonFixture {
  protected:
    void SetUp() override {
        ButtonFixture::SetUp();
        // Reset calls SetUp again within one test, so the initial values of the members are not
        // enough to clear the counts.
        clicks_ = overs_ = outs_ = downs_ = 0;
        QObject::connect(button_, &Button::Click, [this] { ++clicks_; });
        QObject::connect(button_, &Button::MouseOver, [this] { ++overs_; });
        QObject::connect(button_, &Button::MouseOut, [this] { ++outs_; });
        // The arguments are references that a handler may change. This one only reads them, so the
        // button acts on the original values.
        QObject::connect(button_, &Button::MouseDown,
                         [this](int& button, int&, float& x, float& y) {
                             ++downs_;
                             lastDown_ = {button, x, y};
                         });
        // Start outside, no button held.
        QTest::mouseMove(window_->windowHandle(), kOutside);
    }

    // Gives each case of a table a new window and button with cleared counts.
    void Reset() {
        // Some sequences end with a button held, and Qt's record of pressed buttons outlives the
        // window. They are released while the old window still exists, so that the next case does
        // not start as a drag.
        for (Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            QTest::mouseRelease(window_->windowHandle(), held, {}, kOutside);
        }
        TearDown();
        SetUp();
    }

    // kOutside is already in window coordinates and passes through. Other points are the button's
    // own and are shifted by its position, so kInside (30, 12) becomes (50, 22).
    QPoint Window(QPoint at) const { return at == kOutside ? at : InWindow(at); }

    void Run(const Step& step) {
        QWindow* window = window_->windowHandle();
        switch (step.kind) {
            case Step::Move:
                // Sent to the window and not to the button, so Qt itself works out which widget is
                // entered, left or holding the mouse.
                QTest::mouseMove(window, Window(step.at));
                break;
            case Step::Press:
                QTest::mousePress(window, step.button, {}, Window(step.at));
                break;
            case Step::Release:
                QTest::mouseRelease(window, step.button, {}, Window(step.at));
                break;
            case Step::DoubleClick:
                QTest::mouseDClick(window, step.button, {}, Window(step.at));
                break;
            case Step::KeyDown:
                // Sent to the button directly, so the key sequences work without giving it the
                // focus first.
                QTest::keyPress(button_, step.key);
                break;
            case Step::KeyUp:
                QTest::keyRelease(button_, step.key);
                break;
            case Step::Leave:
                QTest::mouseMove(window, kOutside);
                break;
        }
    }

    int clicks_ = 0;
    int overs_ = 0;
    int outs_ = 0;
    int downs_ = 0;
    // The arguments of the latest MouseDown; each new one overwrites the one before.
    struct {
        int button;
        float x;
        float y;
    } lastDown_{};
};

constexpr auto L = Qt::LeftButton;
constexpr auto R = Qt::RightButton;
constexpr auto M = Qt::MiddleButton;
constexpr std::uint8_t kUp = Button::StateUp;
constexpr std::uint8_t kDown = Button::StateDown;

// Each row lists its steps and then the final state, hovering, and the counts of Click, MouseOver,
// MouseOut and MouseDown. MouseDown is counted for every mouse button, but only the left one
// clicks, and the right one does not even draw the button down.
TEST_F(ButtonInput, LookStateMachineAndClicks) {
    // The drags are the least obvious rows. Moving with the button held clears hovering without a
    // MouseOut while the pointer stays inside, so the first move after the release counts as a new
    // entry and brings MouseOver to 2. Dragging out draws the button up and raises one MouseOut.
    // Dragging back draws it down again without another MouseOver, and a release there still
    // clicks.
    const std::vector<MachineCase> cases = {
        {"idle", {}, {kUp, false, 0, 0, 0, 0}},
        {"hover", {MoveTo(kInside)}, {kUp, true, 0, 1, 0, 0}},
        {"hover and move on", {MoveTo(kInside), MoveTo(kInsideElsewhere)}, {kUp, true, 0, 1, 0, 0}},
        {"hover and leave", {MoveTo(kInside), MoveTo(kOutside)}, {kUp, false, 0, 1, 1, 0}},
        {"press", {MoveTo(kInside), PressAt(L)}, {kDown, true, 0, 1, 0, 1}},
        {"click", {MoveTo(kInside), PressAt(L), ReleaseAt(L)}, {kUp, true, 1, 1, 0, 1}},
        {"right button neither presses nor clicks",
         {MoveTo(kInside), PressAt(R)},
         {kUp, true, 0, 1, 0, 1}},
        {"right click", {MoveTo(kInside), PressAt(R), ReleaseAt(R)}, {kUp, true, 0, 1, 0, 1}},
        {"middle button presses", {MoveTo(kInside), PressAt(M)}, {kDown, true, 0, 1, 0, 1}},
        {"middle click does not click",
         {MoveTo(kInside), PressAt(M), ReleaseAt(M)},
         {kUp, true, 0, 1, 0, 1}},
        {"drag inside",
         {MoveTo(kInside), PressAt(L), MoveTo(kInsideElsewhere)},
         {kDown, false, 0, 1, 0, 1}},
        {"drag inside and release",
         {MoveTo(kInside), PressAt(L), MoveTo(kInsideElsewhere), ReleaseAt(L, kInsideElsewhere)},
         {kUp, false, 1, 1, 0, 1}},
        {"drag out", {MoveTo(kInside), PressAt(L), MoveTo(kOutside)}, {kUp, false, 0, 1, 1, 1}},
        {"release outside",
         {MoveTo(kInside), PressAt(L), MoveTo(kOutside), ReleaseAt(L, kOutside)},
         {kUp, false, 0, 1, 1, 1}},
        {"drag out and back",
         {MoveTo(kInside), PressAt(L), MoveTo(kOutside), MoveTo(kInside)},
         {kDown, false, 0, 1, 1, 1}},
        {"drag out, back and release",
         {MoveTo(kInside), PressAt(L), MoveTo(kOutside), MoveTo(kInside), ReleaseAt(L)},
         {kUp, false, 1, 1, 1, 1}},
        {"the next move after a drag enters again",
         {MoveTo(kInside), PressAt(L), MoveTo(kInsideElsewhere), ReleaseAt(L, kInsideElsewhere),
          MoveTo(kInside)},
         {kUp, true, 1, 2, 0, 1}},
        {"double click", {MoveTo(kInside), DoubleClickAt()}, {kUp, true, 1, 1, 0, 2}},
        {"space", {Down(Qt::Key_Space)}, {kDown, false, 0, 0, 0, 0}},
        {"space released", {Down(Qt::Key_Space), Up(Qt::Key_Space)}, {kUp, false, 1, 0, 0, 0}},
        // The cancelled press is not drawn up again: nothing repaints until the pointer comes.
        {"space cancelled by another key",
         {Down(Qt::Key_Space), Down(Qt::Key_A), Up(Qt::Key_Space)},
         {kDown, false, 0, 0, 0, 0}},
        {"another key released", {Down(Qt::Key_A), Up(Qt::Key_A)}, {kUp, false, 0, 0, 0, 0}},
        {"check button on",
         {MoveTo(kInside), PressAt(L), ReleaseAt(L), MoveTo(kOutside)},
         {kDown, false, 1, 1, 1, 1},
         true},
        {"check button off again",
         {MoveTo(kInside), PressAt(L), ReleaseAt(L), PressAt(L), ReleaseAt(L)},
         {kUp, true, 2, 1, 0, 2},
         true},
        {"check button by space",
         {Down(Qt::Key_Space), Up(Qt::Key_Space)},
         {kDown, false, 1, 0, 0, 0},
         true},
    };
    for (const MachineCase& c : cases) {
        Reset();
        // After Reset, because the button that Reset creates starts without the check type.
        button_->setCheckBoxBehaviour(c.checkButton);
        for (const Step& step : c.steps) {
            Run(step);
        }
        const Outcome& e = c.expected;
        // This is the look last drawn, which can lag behind the press: after a cancelled space it
        // is still down although no click will follow.
        EXPECT_EQ(button_->LastState(), e.state) << c.name;
        EXPECT_EQ(button_->Hovering(), e.hovering) << c.name;
        EXPECT_EQ(clicks_, e.clicks) << c.name;
        EXPECT_EQ(overs_, e.mouseOvers) << c.name;
        EXPECT_EQ(outs_, e.mouseOuts) << c.name;
        EXPECT_EQ(downs_, e.mouseDowns) << c.name;
        if (c.checkButton) {
            // The value starts false and turns over with each click, so an odd number of clicks
            // leaves it true.
            EXPECT_EQ(button_->Value(), e.clicks % 2 == 1) << c.name;
        }
    }
}

TEST_F(ButtonInput, DoubleClickAddsAMouseDownAtTheOrigin) {
    QTest::mouseMove(window_->windowHandle(), InWindow(kInside));
    QTest::mouseDClick(window_->windowHandle(), L, {}, InWindow(kInside));
    // The double click counts as a second press. lastDown_ therefore holds that second MouseDown,
    // which reports the left button at (0, 0) and not at kInside.
    EXPECT_EQ(downs_, 2);
    EXPECT_EQ(lastDown_.button, 1);
    EXPECT_EQ(lastDown_.x, 0.0F);
    EXPECT_EQ(lastDown_.y, 0.0F);
    EXPECT_EQ(clicks_, 1);
}

TEST_F(ButtonInput, MouseEventsPassPositionButtonAndShift) {
    // No event here delivers -1, so a value the handler never wrote would be noticed.
    int button = -1;
    int shift = -1;
    float x = -1;
    float y = -1;
    QObject::connect(button_, &Button::MouseUp, [&](int& b, int& s, float& px, float& py) {
        button = b;
        shift = s;
        x = px;
        y = py;
    });
    QTest::mousePress(window_->windowHandle(), R, Qt::ShiftModifier, InWindow(kInside));
    // Control is held for the release only. A shift value of 3, for Shift and Control together,
    // therefore shows that the keys are read at the release and not kept from the press.
    QTest::mouseRelease(window_->windowHandle(), R, Qt::ShiftModifier | Qt::ControlModifier,
                        InWindow(kInside));
    EXPECT_EQ(button, 2);
    EXPECT_EQ(shift, 3);
    EXPECT_EQ(x, static_cast<float>(kInside.x()));
    EXPECT_EQ(y, static_cast<float>(kInside.y()));
}

TEST_F(ButtonInput, HandlersChangeTheControlsReaction) {
    // A MouseDown handler that turns the press into a right-button press.
    QObject::connect(button_, &Button::MouseDown,
                     [](int& button, int&, float&, float&) { button = 2; });
    QTest::mouseMove(window_->windowHandle(), InWindow(kInside));
    QTest::mousePress(window_->windowHandle(), L, {}, InWindow(kInside));
    EXPECT_EQ(button_->LastState(), Button::StateUp);
    QTest::mouseRelease(window_->windowHandle(), L, {}, InWindow(kInside));
    // The release was not altered and is a left one inside the button. It gives no click because
    // the press before it did not count as one.
    EXPECT_EQ(clicks_, 0);

    // A KeyDown handler that turns space into another key.
    QObject::connect(button_, &Button::KeyDown, [](int& keyCode, int&) {
        if (keyCode == 32) {
            // The control sees key 0 and not space, so the press never starts and the release of
            // space has nothing to complete.
            keyCode = 0;
        }
    });
    QTest::keyClick(button_, Qt::Key_Space);
    EXPECT_EQ(clicks_, 0);
}

TEST_F(ButtonInput, KeyEventsCarryTheHostsKeyCodes) {
    std::vector<int> downs;
    std::vector<int> presses;
    QObject::connect(button_, &Button::KeyDown, [&](int& code, int&) { downs.push_back(code); });
    QObject::connect(button_, &Button::KeyPress, [&](int& ascii) { presses.push_back(ascii); });
    QTest::keyClick(button_, Qt::Key_Space);
    QTest::keyClick(button_, Qt::Key_A);
    QTest::keyClick(button_, Qt::Key_Escape);
    // KeyDown reports the key and KeyPress the character. The A key is 65 in the first and 'a',
    // 97, in the second because Shift is not held, while space and Escape have the same number in
    // both.
    EXPECT_EQ(downs, (std::vector<int>{32, 65, 27}));
    EXPECT_EQ(presses, (std::vector<int>{32, 'a', 27}));
}

TEST_F(ButtonInput, DisabledButtonDoesNotClick) {
    button_->setEnabled(false);
    QTest::mouseMove(window_->windowHandle(), InWindow(kInside));
    // Goes through the window like a real click, so it covers how the event is routed to a
    // disabled child as well as the button's own rules.
    QTest::mouseClick(window_->windowHandle(), L, {}, InWindow(kInside));
    EXPECT_EQ(clicks_, 0);
}

TEST_F(ButtonInput, AWindowOverTheControlCountsAsOutside) {
    QTest::mouseMove(window_->windowHandle(), InWindow(kInside));
    ASSERT_TRUE(button_->Hovering());
    QWidget cover;
    // The cover has the window's geometry, so the same coordinates still lie over the button. Only
    // the window in between makes the pointer count as outside.
    cover.setGeometry(window_->geometry());
    cover.show();
    QTest::mouseMove(cover.windowHandle(), InWindow(kInside));
    // What the window system tells the window the pointer has left for the cover.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window_->windowHandle(), &leave);
    EXPECT_FALSE(button_->Hovering());
    EXPECT_EQ(outs_, 1);
}

// No mouse event follows the hide, so the button has to end the hover by itself and raise the one
// MouseOut that a leaving pointer would have caused.
TEST_F(ButtonInput, HidingTheHoveredButtonEndsTheHover) {
    QTest::mouseMove(window_->windowHandle(), InWindow(kInside));
    ASSERT_TRUE(button_->Hovering());
    button_->hide();
    EXPECT_FALSE(button_->Hovering());
    EXPECT_EQ(outs_, 1);
}

TEST_F(ButtonInput, AccessKeyClicks) {
    window_->activateWindow();
    // Qt matches shortcuts only in the active window. If it cannot be activated, the checks below
    // would say nothing about the button.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    button_->setCaption("&Cancel");
    // The key is kept in lower case although the caption marks a capital C.
    EXPECT_EQ(button_->AccessKey(), QChar('c'));
    // Sent to the window and not to the button: an access key must work wherever the focus is.
    QTest::keyClick(window_.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(clicks_, 1);
    QTest::keyClick(window_.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(clicks_, 1);
    // A caption without a marked letter must also withdraw the earlier key, so Alt+C no longer
    // clicks.
    button_->setCaption("Convert");
    QTest::keyClick(window_.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(clicks_, 1);
}

// Enter and Space press a focused button; a held key clicks once.
TEST_F(ButtonInput, EnterAndSpacePressTheFocusedButton) {
    button_->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        const int before = clicks_;
        QTest::keyPress(button_, key);
        // The last argument marks the event as an automatic repeat, as sent while a key is held.
        // The button must not take it for a second press.
        QKeyEvent repeated(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(button_, &repeated);
        QTest::keyRelease(button_, key);
        // Checked after the release, so it does not matter whether a key clicks on its way down or
        // up, as long as it clicks once.
        EXPECT_EQ(clicks_, before + 1) << key;
        EXPECT_EQ(button_->LastState(), Button::StateUp) << key;
    }
    button_->setEnabled(false);
    QTest::keyClick(button_, Qt::Key_Return);
    // Still one click for each of the three keys, so Enter on the disabled button has added none.
    EXPECT_EQ(clicks_, 3);
}

// A host that shows keyboard cues only with Alt held gets the plain caption
// otherwise, pixel for pixel.
TEST_F(ButtonInput, TheAccessKeyIsUnderlinedOnlyWhileAltIsHeld) {
    // Taken while the caption is "Convert" without an ampersand, as the picture the later ones are
    // compared with.
    const QImage plain = button_->SurfaceImage();
    button_->setAccessKeysOnAlt(true);
    button_->setCaption("&Convert");
    const QImage withoutAlt = button_->SurfaceImage();
    EXPECT_EQ(withoutAlt, plain);
    QTest::keyPress(button_, Qt::Key_Alt);
    const QImage withAlt = button_->SurfaceImage();
    // Kept for the end of the test as well, where the underline that is always shown must give
    // this same picture.
    EXPECT_NE(withAlt, plain);
    QTest::keyRelease(button_, Qt::Key_Alt);
    EXPECT_EQ(button_->SurfaceImage(), plain);

    // Alt in another window shows nothing here.
    QWidget other;
    // A second top-level window, so that Alt is pressed in the same application but not in the
    // button's window.
    other.show();
    QTest::keyPress(&other, Qt::Key_Alt);
    EXPECT_EQ(button_->SurfaceImage(), plain);
    QTest::keyRelease(&other, Qt::Key_Alt);

    // Without the host's setting the key is always underlined.
    button_->setAccessKeysOnAlt(false);
    EXPECT_EQ(button_->SurfaceImage(), withAlt);
}

// A null QChar means no access key. A doubled ampersand is a literal one, so "&&&X" is a literal
// followed by the marked X, and "&&&" ends with a mark that has no letter. One literal before the
// mark leaves the key in place, as in "a&&b&c", while the row with two literals before it expects
// none.
TEST(ButtonAccessKey, DerivedFromTheCaption) {
    const std::pair<const char*, QChar> cases[] = {
        {"&Convert", 'c'}, {"Save && Exit", QChar()}, {"&&&X", 'x'},
        {"A&", QChar()},   {"A && B && &C", QChar()}, {"&", QChar()},
        {"", QChar()},     {"Con&vert", 'v'},         {"a&&b&c", 'c'},
        {"&&&", QChar()},  {"No key", QChar()},
    };
    for (const auto& [caption, key] : cases) {
        // A new button for each row, so a key from the previous caption cannot carry over.
        Button button;
        button.setCaption(caption);
        EXPECT_EQ(button.AccessKey(), key) << caption;
    }
}

TEST_F(ButtonInput, ArrowKeysMoveTheFocusLikeTab) {
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // The window owns it as its parent, so the test does not delete it.
    auto* second = new Button(window_.get());
    second->setGeometry(20, 50, 90, 25);
    // A child added to a window that is already visible stays hidden until it is shown, and a
    // hidden widget cannot take the focus.
    second->show();
    button_->setFocus();
    ASSERT_TRUE(button_->hasFocus());
    // The control keeps its own record of the focus, which has to agree with Qt's before and after
    // each move.
    EXPECT_TRUE(button_->HasFocus());
    std::vector<int> downs;
    QObject::connect(button_, &Button::KeyDown, [&](int& code, int&) {
        downs.push_back(code);
        // Raised before the focus moves.
        EXPECT_TRUE(button_->hasFocus());
    });
    QTest::keyClick(button_, Qt::Key_Right);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_FALSE(button_->HasFocus());
    QTest::keyClick(second, Qt::Key_Up);
    EXPECT_TRUE(button_->hasFocus());
    QTest::keyClick(button_, Qt::Key_Down);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Left);
    EXPECT_TRUE(button_->hasFocus());
    // Only Right and Down were pressed on the first button. Up and Left went to the second one,
    // whose KeyDown is not connected.
    EXPECT_EQ(downs, (std::vector<int>{39, 40}));
}

}  // namespace
