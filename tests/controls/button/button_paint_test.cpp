/*
 * Checks when the button redraws its surface and when it leaves it alone. The tests compare QImage
 * cache keys: a key stays the same while the pixel data is untouched and changes once it is drawn
 * on, even if the result looks the same. LastState() tells which look was drawn last, and so
 * whether a call was ignored before it was recorded.
 */
#include <gtest/gtest.h>

#include "button_fixture.h"

namespace {

using ButtonPaint = ButtonFixture;

TEST_F(ButtonPaint, UnchangedStateAndCaptionAreNotRedrawn) {
    button_->PaintButton(Button::StateUp, true);
    const qint64 drawn = button_->SurfaceImage().cacheKey();
    button_->PaintButton(Button::StateUp, false);
    EXPECT_EQ(button_->SurfaceImage().cacheKey(), drawn);

    button_->PaintButton(Button::StateDown, false);
    EXPECT_NE(button_->SurfaceImage().cacheKey(), drawn);
    EXPECT_EQ(button_->LastState(), Button::StateDown);

    const qint64 down = button_->SurfaceImage().cacheKey();
    // The second argument forces the redraw, although state and caption are the same as before.
    button_->PaintButton(Button::StateDown, true);
    EXPECT_NE(button_->SurfaceImage().cacheKey(), down);
}

TEST_F(ButtonPaint, CheckButtonOnAlwaysDrawsDown) {
    button_->setCheckBoxBehaviour(true);
    button_->setValue(true);
    EXPECT_EQ(button_->LastState(), Button::StateDown);
    const qint64 drawn = button_->SurfaceImage().cacheKey();
    // The requested up state is turned into down, which is already on the surface, so nothing is
    // drawn.
    button_->PaintButton(Button::StateUp, false);
    EXPECT_EQ(button_->SurfaceImage().cacheKey(), drawn);
    button_->PaintButton(Button::StateUp, true);
    EXPECT_EQ(button_->LastState(), Button::StateDown);
    // The etched style's pressed face.
    EXPECT_EQ(PixelAt(6, 12), 0x909090u);

    // Off again, the value changes the look only while the check behaviour is on.
    button_->setCheckBoxBehaviour(false);
    // The value is still true here.
    button_->PaintButton(Button::StateUp, true);
    EXPECT_EQ(button_->LastState(), Button::StateUp);
}

TEST_F(ButtonPaint, ZeroHeightDrawsNothing) {
    button_->PaintButton(Button::StateUp, true);
    button_->resize(kWidth, 0);
    // Even a forced call leaves at zero height before it records the new state.
    button_->PaintButton(Button::StateDown, true);
    EXPECT_EQ(button_->LastState(), Button::StateUp);
}

TEST_F(ButtonPaint, NothingIsDrawnWhileRefreshIsDisabled) {
    button_->DisableRefresh();
    const qint64 drawn = button_->SurfaceImage().cacheKey();
    button_->setCaption("Other");
    button_->PaintButton(Button::StateDown, true);
    EXPECT_EQ(button_->SurfaceImage().cacheKey(), drawn);
    EXPECT_EQ(button_->LastState(), Button::StateUp);
    // Refresh() lifts the block and draws at once.
    button_->Refresh();
    EXPECT_NE(button_->SurfaceImage().cacheKey(), drawn);

    // Hiding stops drawing too, until the next showing.
    button_->hide();
    const qint64 hidden = button_->SurfaceImage().cacheKey();
    button_->setBackColor(0x123456);
    EXPECT_EQ(button_->SurfaceImage().cacheKey(), hidden);
    button_->show();
    EXPECT_NE(button_->SurfaceImage().cacheKey(), hidden);
}

TEST_F(ButtonPaint, TheWindowShowsTheSurface) {
    const QImage shown = button_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), button_->SurfaceImage().size());
    EXPECT_EQ(PixelOf(shown, 6, 12), PixelAt(6, 12));
    EXPECT_EQ(PixelOf(shown, 0, 10), PixelAt(0, 10));
}

}  // namespace
