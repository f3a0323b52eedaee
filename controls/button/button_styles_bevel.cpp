// The bevelled styles: outlined, standard, thin, single, hover bevel, hover
// 3-D and the transparent style, which draws its caption over the parent's
// background.
#include "controls/button/button_painter.h"

namespace {
constexpr int kThinBevelLightOffset = 8;
}  // namespace

// The pressed bevel swaps the highlight and shadow colours, so the light seems to fall from the
// other side and the face looks sunken. The outer frame is drawn after the bevel in each state,
// and a disabled button returns before the focus mark.
void ButtonPainter::StyleOutlinedBevel() {
    const ButtonColors& c = colors_;
    if (!look_.enabled) {
        DrawCaption(CaptionDisabledEmbossed);
        DrawBevel(c.HighlightColor, c.ShadowColor, c.HighlightColor, c.ShadowColor, -1, false);
        FrameBox(0, 0, width_, height_, c.DarkShadowColor);
        return;
    }
    if (state_ == StateUp) {
        DrawCaptionHover();
        DrawBevel(c.HighlightColor, c.ShadowColor, c.HighlightColor, c.ShadowColor, -1, false);
    } else {
        DrawCaption(CaptionDown);
        DrawBevel(c.ShadowColor, c.HighlightColor, c.ShadowColor, c.HighlightColor, -1, false);
    }
    FrameBox(0, 0, width_, height_, c.DarkShadowColor);
    DrawFocusMark();
}

void ButtonPainter::StyleStandard() {
    const ButtonColors& c = colors_;
    // The default look needs both flags: a default button with its focus rectangle turned off is
    // drawn like any other.
    const bool asDefault = look_.showFocusRect && look_.displayAsDefault;
    if (!look_.enabled) {
        DrawCaption(CaptionDisabledEmbossed);
        DrawBevel(c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, 0, false);
        return;
    }
    if (state_ == StateUp) {
        DrawCaptionHover();
        if (asDefault) {
            // The inset of -1 goes with the dark frame drawn around the outside below; the bevels
            // in these styles that have no such frame pass 0.
            DrawBevel(c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, -1, false);
            DrawFocusMark();
            FrameBox(0, 0, width_, height_, c.DarkShadowColor);
        } else {
            DrawBevel(c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, 0, false);
        }
        return;
    }
    DrawCaption(CaptionDown);
    if (asDefault) {
        // Two nested flat frames replace the bevel here. On an 80 by 24 button the outer one is 80
        // by 24 at (0, 0) and the inner one 78 by 22 at (1, 1).
        FrameBox(0, 0, width_, height_, c.DarkShadowColor);
        FrameBox(1, 1, width_ - 2, height_ - 2, c.ShadowColor);
        DrawFocusMark();
    } else {
        DrawBevel(c.DarkShadowColor, c.HighlightColor, c.ShadowColor, c.LightColor, 0, false);
    }
}

void ButtonPainter::StyleThinBevel() {
    const ButtonColors& c = colors_;
    // Lifted once and used for the disabled, raised and pressed bevels, so the light edge has one
    // colour in all of them.
    const std::uint32_t light = OffsetColor(c.LightColor, kThinBevelLightOffset);
    if (!look_.enabled) {
        DrawCaption(CaptionDisabledGrey);
        DrawBevel(light, c.ShadowColor, light, c.ShadowColor, 0, false);
        return;
    }
    if (state_ == StateUp) {
        DrawCaptionHover();
        DrawBevel(light, c.ShadowColor, light, c.ShadowColor, 0, false);
    } else {
        DrawCaption(CaptionDown);
        DrawBevel(c.ShadowColor, light, c.ShadowColor, light, 0, false);
    }
    DrawFocusMark();
}

void ButtonPainter::StyleSingleBevel() {
    const ButtonColors& c = colors_;
    if (!look_.enabled) {
        DrawCaption(CaptionDisabledEmbossed);
        DrawBevel(c.HighlightColor, c.ShadowColor, 0, 0, 0, true);
        return;
    }
    if (state_ == StateUp) {
        DrawCaptionHover();
        DrawBevel(c.HighlightColor, c.ShadowColor, 0, 0, 0, true);
    } else {
        DrawCaption(CaptionDown);
        DrawBevel(c.ShadowColor, c.HighlightColor, 0, 0, 0, true);
    }
    DrawFocusMark();
}

void ButtonPainter::StyleHoverBevel() {
    if (!look_.enabled) {
        DrawCaption(CaptionDisabledEmbossed);
        return;
    }
    // The enabled test has already passed, so StyleSingleBevel takes its pressed branch and draws
    // the caption, sunken bevel and focus mark. Returning here keeps them from being drawn twice.
    if (state_ == StateDown) {
        StyleSingleBevel();
        return;
    }
    DrawCaptionHover();
    // At rest the style shows no edge at all; the raised bevel appears only under the pointer.
    if (look_.hovering) {
        DrawBevel(colors_.HighlightColor, colors_.ShadowColor, 0, 0, 0, true);
    }
    DrawFocusMark();
}

void ButtonPainter::StyleHover3D() {
    const ButtonColors& c = colors_;
    if (!look_.enabled) {
        DrawCaption(CaptionDisabledEmbossed);
        return;
    }
    // Hovering matters only for the raised state. A pressed button gets its sunken bevel even when
    // the pointer is not over it.
    if (state_ == StateUp) {
        DrawCaptionHover();
        if (look_.hovering) {
            DrawBevel(c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, 0, false);
        }
    } else {
        DrawCaption(CaptionDown);
        DrawBevel(c.DarkShadowColor, c.HighlightColor, c.ShadowColor, c.LightColor, 0, false);
    }
    DrawFocusMark();
}

void ButtonPainter::StyleTransparent() {
    // The snapshot covers the whole surface, so it has to be copied before the caption and the
    // focus mark or it would wipe them out.
    surface_.CopyFrom(look_.background, 0, 0, width_, height_, 0, 0);
    if (!look_.enabled) {
        DrawCaption(CaptionDisabledEmbossed);
        return;
    }
    // The state is tested before hovering, so a pressed button uses the down caption even under
    // the pointer. No bevel is drawn in any state.
    DrawCaption(state_ == StateUp ? (look_.hovering ? CaptionUpHover : CaptionUp) : CaptionDown);
    DrawFocusMark();
}
