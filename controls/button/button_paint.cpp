// The repaint: skip rules, the face, the caption modes and the shared drawing
// primitives. The styles themselves are drawn in button_styles_*.cpp.
#include "controls/button/button.h"

namespace {

constexpr int kReliefOffset = 40;
constexpr int kDisabledRoundedGradientOffset = -104;
constexpr int kPressedGradientFramedOffset = -50;

platform::Rect Moved(const platform::Rect& rect, int dx, int dy) {
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

}  // namespace

void Button::PaintButton(std::uint8_t state, bool force) {
    if (checkBoxBehaviour_ && value_) {
        state = StateDown;
    }
    if ((!force && caption_ == lastCaption_ && state == lastState_) || height_ == 0 ||
        !redrawEnabled_) {
        return;
    }
    lastState_ = state;
    lastCaption_ = caption_;
    surface_ = platform::RasterSurface(width_, height_, 0);
    update();

    const bool substitute = hovering_ && colorScheme_ == buttoncolors::SchemeCustom;
    const std::uint32_t savedBackColor = backColor_;
    if (substitute) {
        backColor_ = backOver_;
        ComputeColors();
    }
    FillBox(0, 0, width_, height_, colors_.FaceColor);
    DrawStyle(state);
    if (!enabled_) {
        DrawButtonPicture(PictureModeDisabled);
    } else {
        DrawButtonPicture(state == StateUp ? PictureModeUp : PictureModeDown);
    }
    if (substitute) {
        backColor_ = savedBackColor;
        ComputeColors();
    }
}

void Button::DrawStyle(std::uint8_t state) {
    switch (buttonType_) {
        case TypeOutlinedBevel:
            drawOutlinedBevel(state);
            break;
        case TypeStandard:
            drawStandard(state);
            break;
        case TypeRoundedGradient:
            drawRoundedGradient(state);
            break;
        case TypeRoundedOutline:
            drawRoundedOutline(state);
            break;
        case TypeEtched:
            drawEtched(state);
            break;
        case TypeThinBevel:
            drawThinBevel(state);
            break;
        case TypeSingleBevel:
            drawSingleBevel(state);
            break;
        case TypeHoverBevel:
            drawHoverBevel(state);
            break;
        case TypeHighlight:
            drawHighlight(state);
            break;
        case TypeTransparent:
            drawTransparent(state);
            break;
        case TypeHover3D:
            drawHover3D(state);
            break;
        case TypeOval:
            drawOval(state);
            break;
        case TypeGradientFramed:
            drawGradientFramed(state);
            break;
        default:
            // The picture-only style and every unknown value: face and picture alone.
            break;
    }
}

void Button::DrawCaptionText(const platform::Rect& rect, std::uint32_t color) {
    surface_.SetFont(font_);
    surface_.SetTextColor(color);
    surface_.SetBackgroundMode(platform::BackgroundMode::Transparent);
    surface_.DrawWrappedText(rect, caption_);
}

void Button::DrawCaption(int mode) {
    captionMode_ = mode;
    switch (mode) {
        case CaptionUp:
            DrawCaptionEffect(captionRect_);
            DrawCaptionText(captionRect_, colors_.TextColor);
            break;
        case CaptionUpHover:
            DrawCaptionEffect(captionRect_);
            DrawCaptionText(captionRect_, colors_.TextOverColor);
            break;
        case CaptionDown:
            DrawCaptionEffect(captionDownRect_);
            DrawCaptionText(captionDownRect_, buttonType_ == TypeRoundedOutline
                                                  ? colors_.LightColor
                                                  : colors_.TextOverColor);
            break;
        case CaptionDisabledEmbossed:
            DrawCaptionText(captionDownRect_, colors_.HighlightColor);
            DrawCaptionText(captionRect_, colors_.ShadowColor);
            break;
        case CaptionDisabledGrey:
            DrawCaptionText(captionRect_, colors_.ShadowColor);
            break;
        case CaptionDisabledRoundedGradient:
            DrawCaptionText(captionRect_,
                            OffsetColor(colors_.TintColor, kDisabledRoundedGradientOffset, true));
            break;
        case CaptionDisabledGradientFramed:
            DrawCaptionText(captionDownRect_, colors_.HighlightColor);
            DrawCaptionText(captionRect_, colors_.FaceColor);
            break;
        case CaptionDownGradientFramed:
            DrawCaptionText(captionDownRect_,
                            OffsetColor(colors_.ShadowColor, kPressedGradientFramedOffset));
            DrawCaptionText(captionRect_, colors_.HighlightColor);
            break;
        default:
            break;
    }
}

void Button::DrawCaptionHover() {
    DrawCaption(hovering_ ? CaptionUpHover : CaptionUp);
}

void Button::DrawCaptionEffect(const platform::Rect& rect) {
    if (specialEffect_ <= EffectNone) {
        return;
    }
    std::uint32_t base = colors_.FaceColor;
    if (buttonType_ == TypeRoundedGradient || buttonType_ == TypeRoundedOutline ||
        buttonType_ == TypeGradientFramed) {
        base = colors_.TintColor;
    } else if (lastState_ == StateUp && hovering_ && colorScheme_ != buttoncolors::SchemeCustom &&
               buttonType_ == TypeHighlight) {
        base = colors_.SelectionLightColor;
    }
    const bool engraved = specialEffect_ == EffectEngraved;
    const std::uint32_t dark = OffsetColor(base, -kReliefOffset);
    const std::uint32_t light = OffsetColor(base, kReliefOffset);
    DrawCaptionText(Moved(rect, 1, 1), engraved ? light : dark);
    if (specialEffect_ < EffectShadowed) {
        DrawCaptionText(Moved(rect, -1, -1), engraved ? dark : light);
    }
}

void Button::DrawFocusMark() {
    if (!showFocusRect_ || !hasFocus_) {
        return;
    }
    surface_.SetTextColor(colors_.TextColor);
    surface_.DrawFocusRect(focusRect_);
}

void Button::FillBox(int x, int y, int w, int h, std::uint32_t color) {
    surface_.Fill({x, y, x + w, y + h}, color);
}

void Button::FrameBox(int x, int y, int w, int h, std::uint32_t color) {
    surface_.Frame({x, y, x + w, y + h}, color);
}

void Button::DrawSegment(int x1, int y1, int x2, int y2, std::uint32_t color) {
    surface_.DrawLine(x1, y1, x2, y2, color);
}

void Button::SetPoint(int x, int y, std::uint32_t color) {
    surface_.SetPixel(x, y, color);
}

void Button::DrawOval(int x, int y, int w, int h, std::uint32_t line, std::uint32_t fill) {
    const platform::Rect box{x, y, x + w, y + h};
    surface_.FillEllipse(box, fill);
    surface_.FrameEllipse(box, line, 2);
}

void Button::DrawBevel(std::uint32_t c1, std::uint32_t c2, std::uint32_t c3, std::uint32_t c4,
                       int inset, bool outerOnly) {
    const int o = inset < 0 ? -inset : inset;
    const int x2 = width_ - 1 + inset;
    const int y2 = height_ - 1 + inset;
    DrawSegment(o, o, x2, o, c1);
    DrawSegment(o, o + 1, o, y2, c1);
    DrawSegment(x2, o, x2, y2 + 1, c2);
    DrawSegment(o, y2, x2 + 1, y2, c2);
    if (outerOnly) {
        return;
    }
    DrawSegment(o + 1, o + 1, x2 - 1, o + 1, c3);
    DrawSegment(o + 1, o + 2, o + 1, y2 - 1, c3);
    DrawSegment(x2 - 1, o + 1, x2 - 1, y2, c4);
    DrawSegment(o + 1, y2 - 1, x2, y2 - 1, c4);
}

void Button::drawCorners(std::uint32_t color) {
    SetPoint(1, 1, color);
    SetPoint(1, height_ - 2, color);
    SetPoint(width_ - 2, 1, color);
    SetPoint(width_ - 2, height_ - 2, color);
}
