// The bevelled styles: outlined, standard, thin, single, hover bevel, hover
// 3-D and the transparent style, which draws its caption over the parent's
// background.
#include "controls/button/button.h"

namespace {
constexpr int kThinBevelLightOffset = 8;
}  // namespace

void Button::drawOutlinedBevel(std::uint8_t state) {
    const ButtonColors& c = colors_;
    if (!enabled_) {
        DrawCaption(CaptionDisabledEmbossed);
        DrawBevel(c.HighlightColor, c.ShadowColor, c.HighlightColor, c.ShadowColor, -1, false);
        FrameBox(0, 0, width_, height_, c.DarkShadowColor);
        return;
    }
    if (state == StateUp) {
        DrawCaptionHover();
        DrawBevel(c.HighlightColor, c.ShadowColor, c.HighlightColor, c.ShadowColor, -1, false);
    } else {
        DrawCaption(CaptionDown);
        DrawBevel(c.ShadowColor, c.HighlightColor, c.ShadowColor, c.HighlightColor, -1, false);
    }
    FrameBox(0, 0, width_, height_, c.DarkShadowColor);
    DrawFocusMark();
}

void Button::drawStandard(std::uint8_t state) {
    const ButtonColors& c = colors_;
    const bool asDefault = showFocusRect_ && displayAsDefault_;
    if (!enabled_) {
        DrawCaption(CaptionDisabledEmbossed);
        DrawBevel(c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, 0, false);
        return;
    }
    if (state == StateUp) {
        DrawCaptionHover();
        if (asDefault) {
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
        FrameBox(0, 0, width_, height_, c.DarkShadowColor);
        FrameBox(1, 1, width_ - 2, height_ - 2, c.ShadowColor);
        DrawFocusMark();
    } else {
        DrawBevel(c.DarkShadowColor, c.HighlightColor, c.ShadowColor, c.LightColor, 0, false);
    }
}

void Button::drawThinBevel(std::uint8_t state) {
    const ButtonColors& c = colors_;
    const std::uint32_t light = OffsetColor(c.LightColor, kThinBevelLightOffset);
    if (!enabled_) {
        DrawCaption(CaptionDisabledGrey);
        DrawBevel(light, c.ShadowColor, light, c.ShadowColor, 0, false);
        return;
    }
    if (state == StateUp) {
        DrawCaptionHover();
        DrawBevel(light, c.ShadowColor, light, c.ShadowColor, 0, false);
    } else {
        DrawCaption(CaptionDown);
        DrawBevel(c.ShadowColor, light, c.ShadowColor, light, 0, false);
    }
    DrawFocusMark();
}

void Button::drawSingleBevel(std::uint8_t state) {
    const ButtonColors& c = colors_;
    if (!enabled_) {
        DrawCaption(CaptionDisabledEmbossed);
        DrawBevel(c.HighlightColor, c.ShadowColor, 0, 0, 0, true);
        return;
    }
    if (state == StateUp) {
        DrawCaptionHover();
        DrawBevel(c.HighlightColor, c.ShadowColor, 0, 0, 0, true);
    } else {
        DrawCaption(CaptionDown);
        DrawBevel(c.ShadowColor, c.HighlightColor, 0, 0, 0, true);
    }
    DrawFocusMark();
}

void Button::drawHoverBevel(std::uint8_t state) {
    if (!enabled_) {
        DrawCaption(CaptionDisabledEmbossed);
        return;
    }
    if (state == StateDown) {
        drawSingleBevel(state);
        return;
    }
    DrawCaptionHover();
    if (hovering_) {
        DrawBevel(colors_.HighlightColor, colors_.ShadowColor, 0, 0, 0, true);
    }
    DrawFocusMark();
}

void Button::drawHover3D(std::uint8_t state) {
    const ButtonColors& c = colors_;
    if (!enabled_) {
        DrawCaption(CaptionDisabledEmbossed);
        return;
    }
    if (state == StateUp) {
        DrawCaptionHover();
        if (hovering_) {
            DrawBevel(c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, 0, false);
        }
    } else {
        DrawCaption(CaptionDown);
        DrawBevel(c.DarkShadowColor, c.HighlightColor, c.ShadowColor, c.LightColor, 0, false);
    }
    DrawFocusMark();
}

void Button::drawTransparent(std::uint8_t state) {
    surface_.CopyFrom(backgroundSnapshot_, 0, 0, width_, height_, 0, 0);
    if (!enabled_) {
        DrawCaption(CaptionDisabledEmbossed);
        return;
    }
    DrawCaption(state == StateUp ? (hovering_ ? CaptionUpHover : CaptionUp) : CaptionDown);
    DrawFocusMark();
}
