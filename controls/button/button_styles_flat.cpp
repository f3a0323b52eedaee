// The flat styles: etched, highlight and oval.
#include "controls/button/button_painter.h"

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

void ButtonPainter::StyleEtched() {
    const int w = width_;
    const int h = height_;
    const ButtonColors& c = colors_;
    if (!look_.enabled) {
        DrawCaption(CaptionDisabledGrey);
        FrameBox(0, 0, w, h, c.ShadowColor);
        return;
    }
    const std::uint32_t outerFrame = OffsetColor(c.ShadowColor, -kEtchedFrameShade);
    if (state_ == StateUp) {
        // The fill comes before the caption, which it would otherwise cover; the frames follow.
        FillBox(1, 1, w - 1, h - 1, OffsetColor(c.FaceColor, kEtchedFaceLift));
        DrawCaptionHover();
        // The two frames have the same size but start one pixel apart. On an 80 pixel wide button
        // both are 79 wide, the highlight from column 1 and the dark one from column 0. The dark
        // frame is drawn last and wins where they cross, which gives the etched groove.
        FrameBox(1, 1, w - 1, h - 1, c.HighlightColor);
        FrameBox(0, 0, w - 1, h - 1, outerFrame);
        // These points soften two corners inside the frames, so they must be set after both.
        SetPoint(1, h - 2, OffsetColor(c.ShadowColor, kEtchedFrameShade));
        SetPoint(w - 2, 1, OffsetColor(c.ShadowColor, kEtchedFrameShade));
    } else {
        FillBox(1, 1, w - 2, h - 2, OffsetColor(c.ShadowColor, kEtchedPressedFace));
        FrameBox(0, 0, w - 1, h - 1, outerFrame);
        // Pressed, the highlight remains only along the right and bottom edges.
        DrawSegment(w - 1, 1, w - 1, h, c.HighlightColor);
        DrawSegment(1, h - 1, w - 1, h - 1, c.HighlightColor);
        // Pressed, the caption stays in place and has no relief.
        DrawCaptionText(place_.rect, c.TextOverColor, place_.font);
    }
    EtchedCaptionFrame();
}

void ButtonPainter::EtchedCaptionFrame() {
    if (!look_.hasFocus || !look_.showFocusRect) {
        return;
    }
    // The frame reaches two pixels past the caption at each side and one above and below: a 60 by
    // 14 caption at (10, 5) gets a 64 by 16 frame at (8, 4).
    FrameBox(place_.rect.left - 2, place_.rect.top - 1, place_.rect.Width() + 4,
             place_.rect.Height() + 2, kEtchedCaptionFrame);
}

void ButtonPainter::StyleHighlight() {
    const ButtonColors& c = colors_;
    if (!look_.enabled) {
        DrawCaption(CaptionDisabledGrey);
        return;
    }
    if (state_ == StateUp) {
        if (look_.hovering) {
            // The hover fill goes under the caption and the border over it, hence the two separate
            // hovering tests.
            FillBox(1, 1, width_, height_, c.SelectionLightColor);
        }
        DrawCaptionHover();
        if (look_.hovering) {
            FrameBox(0, 0, width_, height_, c.SelectionColor);
        }
        DrawFocusMark();
        return;
    }
    // The fill needs the pointer over the button, but the border below is drawn for any pressed
    // button. The custom scheme darkens its light selection colour, while the others lighten the
    // selection colour itself.
    if (look_.hovering) {
        const std::uint32_t fill =
            look_.colorScheme == buttoncolors::SchemeCustom
                ? OffsetColor(c.SelectionLightColor, kHighlightPressedShade)
                : platform::LightenTowardWhite(c.SelectionColor, kHighlightPressedFloor);
        FillBox(0, 0, width_, height_, fill);
    }
    DrawCaption(CaptionDown);
    FrameBox(0, 0, width_, height_, c.SelectionColor);
    DrawFocusMark();
}

void ButtonPainter::StyleOval() {
    const ButtonColors& c = colors_;
    if (!look_.enabled) {
        DrawCaption(CaptionDisabledEmbossed);
        return;
    }
    if (state_ == StateUp) {
        // At rest both colours are FaceColor, so the oval is one flat shape; hovering changes the
        // first to ShadowColor. The caption follows because the oval would cover it.
        DrawOval(0, 0, width_, height_, look_.hovering ? c.ShadowColor : c.FaceColor, c.FaceColor);
        DrawCaptionHover();
        return;
    }
    DrawOval(0, 0, width_, height_, c.DarkShadowColor, OffsetColor(c.FaceColor, kOvalPressedShade));
    DrawCaption(CaptionDown);
}
