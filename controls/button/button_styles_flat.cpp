// The flat styles: etched, highlight and oval.
#include "controls/button/button.h"

#include "controls/button/button_colors.h"
#include "platform/color_value.h"

namespace {

constexpr int kEtchedFaceLift = 12;
constexpr int kEtchedFrameShade = 26;
constexpr int kEtchedPressedFace = 16;
constexpr std::uint32_t kEtchedCaptionFrame = 0xCC9999;
constexpr int kHighlightPressedShade = -32;
constexpr int kHighlightPressedFloor = 128;
constexpr int kOvalPressedShade = -32;

}  // namespace

void Button::drawEtched(std::uint8_t state) {
    const int w = width_;
    const int h = height_;
    const ButtonColors& c = colors_;
    if (!enabled_) {
        DrawCaption(CaptionDisabledGrey);
        FrameBox(0, 0, w, h, c.ShadowColor);
        return;
    }
    const std::uint32_t outerFrame = OffsetColor(c.ShadowColor, -kEtchedFrameShade);
    if (state == StateUp) {
        FillBox(1, 1, w - 1, h - 1, OffsetColor(c.FaceColor, kEtchedFaceLift));
        DrawCaptionHover();
        FrameBox(1, 1, w - 1, h - 1, c.HighlightColor);
        FrameBox(0, 0, w - 1, h - 1, outerFrame);
        SetPoint(1, h - 2, OffsetColor(c.ShadowColor, kEtchedFrameShade));
        SetPoint(w - 2, 1, OffsetColor(c.ShadowColor, kEtchedFrameShade));
    } else {
        FillBox(1, 1, w - 2, h - 2, OffsetColor(c.ShadowColor, kEtchedPressedFace));
        FrameBox(0, 0, w - 1, h - 1, outerFrame);
        DrawSegment(w - 1, 1, w - 1, h, c.HighlightColor);
        DrawSegment(1, h - 1, w - 1, h - 1, c.HighlightColor);
        // Pressed, the caption stays in place and has no relief.
        DrawCaptionText(captionRect_, c.TextOverColor);
    }
    drawEtchedCaptionFrame();
}

void Button::drawEtchedCaptionFrame() {
    if (!hasFocus_ || !showFocusRect_) {
        return;
    }
    FrameBox(captionRect_.left - 2, captionRect_.top - 1, captionWidth_ + 4, captionHeight_ + 2,
             kEtchedCaptionFrame);
}

void Button::drawHighlight(std::uint8_t state) {
    const ButtonColors& c = colors_;
    if (!enabled_) {
        DrawCaption(CaptionDisabledGrey);
        return;
    }
    if (state == StateUp) {
        if (hovering_) {
            FillBox(1, 1, width_, height_, c.SelectionLightColor);
        }
        DrawCaptionHover();
        if (hovering_) {
            FrameBox(0, 0, width_, height_, c.SelectionColor);
        }
        DrawFocusMark();
        return;
    }
    if (hovering_) {
        const std::uint32_t fill =
            colorScheme_ == buttoncolors::SchemeCustom
                ? OffsetColor(c.SelectionLightColor, kHighlightPressedShade)
                : platform::LightenTowardWhite(c.SelectionColor, kHighlightPressedFloor);
        FillBox(0, 0, width_, height_, fill);
    }
    DrawCaption(CaptionDown);
    FrameBox(0, 0, width_, height_, c.SelectionColor);
    DrawFocusMark();
}

void Button::drawOval(std::uint8_t state) {
    const ButtonColors& c = colors_;
    if (!enabled_) {
        DrawCaption(CaptionDisabledEmbossed);
        return;
    }
    if (state == StateUp) {
        DrawOval(0, 0, width_, height_, hovering_ ? c.ShadowColor : c.FaceColor, c.FaceColor);
        DrawCaptionHover();
        return;
    }
    DrawOval(0, 0, width_, height_, c.DarkShadowColor, OffsetColor(c.FaceColor, kOvalPressedShade));
    DrawCaption(CaptionDown);
}
