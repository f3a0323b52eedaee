// The repaint: its skip rules, and the look the control's state gives for the
// renderer.
#include "controls/button/button.h"

void Button::PaintButton(std::uint8_t state, bool force) {
    // A checked check box is painted down whatever state the caller asks for.
    if (checkBoxBehaviour_ && value_) {
        state = StateDown;
    }
    // Force overrides only the test for an unchanged caption and state. A zero height or disabled
    // redrawing still stops the paint, and lastState_ then keeps its old value.
    if ((!force && caption_ == lastCaption_ && state == lastState_) || height_ == 0 ||
        !redrawEnabled_) {
        return;
    }
    // Compared before lastState_ is overwritten, or a press would never be reported.
    const bool pressedChanged = lastState_ != state;
    lastState_ = state;
    lastCaption_ = caption_;
    // At the screen's resolution, so that the caption is as sharp as the labels'.
    surface_ = platform::RasterSurface(width_, height_, 0, devicePixelRatioF());
    // This only schedules a paint event, so the surface can still be filled below before it is
    // shown.
    update();

    const ButtonLook look = Look(state);
    // The returned caption mode is kept and handed back to the renderer through the next look.
    captionMode_ = RenderButton(surface_, look);
    if (buttonType_ == TypeGradientFramed && enabled_ && state == StateUp && displayAsDefault_) {
        LayoutAfterBoldCaption(look);
    }
    if (pressedChanged) {
        QAccessible::State changed;
        changed.pressed = true;
        NotifyAccessibleState(changed);
    }
}

ButtonLook Button::Look(std::uint8_t state) const {
    ButtonLook look;
    look.width = width_;
    look.height = height_;
    look.buttonType = buttonType_;
    look.colorScheme = colorScheme_;
    look.specialEffect = specialEffect_;
    look.softBevel = softBevel_;
    look.colors = colors_;
    if (hovering_ && colorScheme_ == buttoncolors::SchemeCustom) {
        // The custom scheme shows the hovered button in colours derived from BackOver.
        buttoncolors::ColorInputs inputs = CurrentColorInputs();
        // Just this local copy changes. colors_ keeps the resting colours, so leaving the button
        // needs no new derivation.
        inputs.BackColor = backOver_;
        look.colors = buttoncolors::ComputeColors(inputs);
    }
    look.state = state;
    look.enabled = enabled_;
    look.hovering = hovering_;
    look.hasFocus = hasFocus_;
    look.showFocusRect = showFocusRect_;
    look.displayAsDefault = displayAsDefault_;
    look.caption = caption_;
    // The access key is marked at all times unless accessKeysOnAlt_ is set; then it shows only
    // while Alt is held.
    look.showAccessKey = !accessKeysOnAlt_ || altHeld_;
    look.font = font_;
    look.captionRect = captionRect_;
    look.focusRect = focusRect_;
    look.pictureNormal = pictureNormal_;
    look.pictureOver = pictureOver_;
    look.pictureRect = PictureRect();
    look.picturePosition = picturePosition_;
    look.useMaskColor = useMaskColor_;
    look.useGreyscale = useGreyscale_;
    look.background = backgroundSnapshot_;
    look.captionMode = captionMode_;
    return look;
}
