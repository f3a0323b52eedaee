// The repaint of a look: the face, the caption modes and the shared drawing
// primitives. The styles themselves are drawn in button_styles_*.cpp.
#include "controls/button/button_painter.h"

namespace {

constexpr int kDisabledRoundedGradientOffset = -104;
// Negative offsets darken, as in DrawCaptionEffect, where the dark relief colour comes from the
// negated offset.
constexpr int kPressedGradientFramedOffset = -50;

}  // namespace

// The painter is a temporary that lives for this one call, so nothing carries over between
// repaints except the returned mode.
int RenderButton(platform::RasterSurface& surface, const ButtonLook& look) {
    return ButtonPainter(surface, look).Paint();
}

// The pressed caption rectangle is worked out once here: a caption at (10, 5) gets its down place
// at (11, 6), the same size. captionMode_ starts from the previous repaint, so a repaint that
// draws no caption hands the old mode on.
ButtonPainter::ButtonPainter(platform::RasterSurface& surface, const ButtonLook& look)
    : surface_(surface),
      look_(look),
      width_(look.width),
      height_(look.height),
      state_(look.state),
      colors_(look.colors),
      place_{look.captionRect, look.captionRect.Moved(1, 1), look.font},
      captionMode_(look.captionMode) {}

// The order is what layers the button: the face covers the whole surface, the style goes over it
// and the picture comes last. Being disabled outranks the state, so a disabled button takes the
// disabled picture mode even when state_ is down.
int ButtonPainter::Paint() {
    FillBox(0, 0, width_, height_, colors_.FaceColor);
    DrawStyle();
    if (!look_.enabled) {
        DrawButtonPicture(PictureModeDisabled);
    } else {
        DrawButtonPicture(state_ == StateUp ? PictureModeUp : PictureModeDown);
    }
    return captionMode_;
}

std::uint32_t ButtonPainter::OffsetColor(std::uint32_t color, int offset,
                                         bool blueProportional) const {
    // Adds the look's soft bevel setting, so callers in the painter need not pass it and derive
    // their shades alike.
    return buttoncolors::OffsetColor(color, offset, blueProportional, look_.softBevel);
}

void ButtonPainter::DrawStyle() {
    switch (look_.buttonType) {
        case TypeOutlinedBevel:
            StyleOutlinedBevel();
            break;
        case TypeStandard:
            StyleStandard();
            break;
        case TypeRoundedGradient:
            StyleRoundedGradient();
            break;
        case TypeRoundedOutline:
            StyleRoundedOutline();
            break;
        case TypeEtched:
            StyleEtched();
            break;
        case TypeThinBevel:
            StyleThinBevel();
            break;
        case TypeSingleBevel:
            StyleSingleBevel();
            break;
        case TypeHoverBevel:
            StyleHoverBevel();
            break;
        case TypeHighlight:
            StyleHighlight();
            break;
        case TypeTransparent:
            StyleTransparent();
            break;
        case TypeHover3D:
            StyleHover3D();
            break;
        case TypeOval:
            StyleOval();
            break;
        case TypeGradientFramed:
            StyleGradientFramed();
            break;
        default:
            // The picture-only style and every unknown value: face and picture alone.
            break;
    }
}

// Sets font, colour and modes on every call, because the passes of one caption differ in colour
// and the surface is shared with other drawing. The transparent background lets the passes beneath
// show between the letters.
void ButtonPainter::DrawCaptionText(const platform::Rect& rect, std::uint32_t color,
                                    const QFont& font) {
    surface_.SetFont(font);
    surface_.SetTextColor(color);
    surface_.SetBackgroundMode(platform::BackgroundMode::Transparent);
    surface_.SetAccessKeysShown(look_.showAccessKey);
    surface_.DrawWrappedText(rect, look_.caption);
}

// Draws the caption in one mode and records that mode, even one the switch does not know, as the
// result of the repaint. Where a mode draws several passes, the later one lies on top, so their
// order matters.
void ButtonPainter::DrawCaption(int mode, const CaptionPlace& place) {
    captionMode_ = mode;
    switch (mode) {
        case CaptionUp:
            DrawCaptionEffect(place.rect, place.font);
            DrawCaptionText(place.rect, colors_.TextColor, place.font);
            break;
        case CaptionUpHover:
            DrawCaptionEffect(place.rect, place.font);
            DrawCaptionText(place.rect, colors_.TextOverColor, place.font);
            break;
        case CaptionDown:
            // The effect is given the moved rectangle too, so the relief travels with the pressed
            // text.
            DrawCaptionEffect(place.downRect, place.font);
            DrawCaptionText(
                place.downRect,
                look_.buttonType == TypeRoundedOutline ? colors_.LightColor : colors_.TextOverColor,
                place.font);
            break;
        case CaptionDisabledEmbossed:
            // The highlight copy lies one pixel right and down and must come first; the
            // shadow-coloured text then covers all but its lower right rim.
            DrawCaptionText(place.downRect, colors_.HighlightColor, place.font);
            DrawCaptionText(place.rect, colors_.ShadowColor, place.font);
            break;
        case CaptionDisabledGrey:
            DrawCaptionText(place.rect, colors_.ShadowColor, place.font);
            break;
        case CaptionDisabledRoundedGradient:
            DrawCaptionText(place.rect,
                            OffsetColor(colors_.TintColor, kDisabledRoundedGradientOffset, true),
                            place.font);
            break;
        case CaptionDisabledGradientFramed:
            DrawCaptionText(place.downRect, colors_.HighlightColor, place.font);
            DrawCaptionText(place.rect, colors_.FaceColor, place.font);
            break;
        case CaptionDownGradientFramed:
            DrawCaptionText(place.downRect,
                            OffsetColor(colors_.ShadowColor, kPressedGradientFramedOffset),
                            place.font);
            DrawCaptionText(place.rect, colors_.HighlightColor, place.font);
            break;
        default:
            break;
    }
}

void ButtonPainter::DrawCaptionHover(const CaptionPlace& place) {
    DrawCaption(look_.hovering ? CaptionUpHover : CaptionUp, place);
}

// Draws offset copies of the caption that the real text then partly covers, so it has to run
// before DrawCaptionText. For a caption at (10, 5) the copies go to (11, 6) and, for effects
// numbered below EffectShadowed, also to (9, 4).
void ButtonPainter::DrawCaptionEffect(const platform::Rect& rect, const QFont& font) {
    if (look_.specialEffect <= EffectNone) {
        return;
    }
    // The relief shades are derived from the colour taken as the caption's ground. Three styles
    // use the tint, and the highlight style uses the light selection colour while hovered in the
    // up state, unless the scheme is custom.
    std::uint32_t base = colors_.FaceColor;
    if (look_.buttonType == TypeRoundedGradient || look_.buttonType == TypeRoundedOutline ||
        look_.buttonType == TypeGradientFramed) {
        base = colors_.TintColor;
    } else if (state_ == StateUp && look_.hovering &&
               look_.colorScheme != buttoncolors::SchemeCustom &&
               look_.buttonType == TypeHighlight) {
        base = colors_.SelectionLightColor;
    }
    const bool engraved = look_.specialEffect == EffectEngraved;
    const std::uint32_t dark = OffsetColor(base, -buttoncolors::kReliefOffset);
    const std::uint32_t light = OffsetColor(base, buttoncolors::kReliefOffset);
    // Engraved text has its light copy at the lower right and its dark one at the upper left;
    // other effects have them the other way round.
    DrawCaptionText(rect.Moved(1, 1), engraved ? light : dark, font);
    if (look_.specialEffect < EffectShadowed) {
        DrawCaptionText(rect.Moved(-1, -1), engraved ? dark : light, font);
    }
}

void ButtonPainter::DrawFocusMark() {
    if (!look_.showFocusRect || !look_.hasFocus) {
        return;
    }
    // The text colour is set before the mark is drawn because DrawFocusRect takes no colour of its
    // own.
    surface_.SetTextColor(colors_.TextColor);
    surface_.DrawFocusRect(look_.focusRect);
}

void ButtonPainter::FillBox(int x, int y, int w, int h, std::uint32_t color) {
    // The surface takes edges, not sizes: x 2, y 3, w 10, h 5 becomes the rectangle 2, 3, 12, 8.
    surface_.Fill({x, y, x + w, y + h}, color);
}

void ButtonPainter::FrameBox(int x, int y, int w, int h, std::uint32_t color) {
    surface_.Frame({x, y, x + w, y + h}, color);
}

void ButtonPainter::DrawSegment(int x1, int y1, int x2, int y2, std::uint32_t color) {
    surface_.DrawLine(x1, y1, x2, y2, color);
}

void ButtonPainter::SetPoint(int x, int y, std::uint32_t color) {
    surface_.SetPixel(x, y, color);
}

void ButtonPainter::DrawOval(int x, int y, int w, int h, std::uint32_t line, std::uint32_t fill) {
    const platform::Rect box{x, y, x + w, y + h};
    // The fill goes first so that it cannot cover the outline.
    surface_.FillEllipse(box, fill);
    surface_.FrameEllipse(box, line, 2);
}

// Draws an outer ring, c1 at top and left and c2 at right and bottom, then, unless outerOnly, an
// inner ring one pixel further in with c3 and c4 in the same roles. Zero or a negative inset steps
// the edges inward: on a 100 by 30 button, -1 gives o = 1, x2 = 98 and y2 = 28.
void ButtonPainter::DrawBevel(std::uint32_t c1, std::uint32_t c2, std::uint32_t c3,
                              std::uint32_t c4, int inset, bool outerOnly) {
    const int o = inset < 0 ? -inset : inset;
    const int x2 = width_ - 1 + inset;
    const int y2 = height_ - 1 + inset;
    DrawSegment(o, o, x2, o, c1);
    DrawSegment(o, o + 1, o, y2, c1);
    // Drawn after the top and left lines and starting on their end corners, so the top right and
    // bottom left corners take c2.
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

// Marks the four pixels one step diagonally inside the corners: on a 100 by 30 button (1, 1), (1,
// 28), (98, 1) and (98, 28).
void ButtonPainter::DrawCorners(std::uint32_t color) {
    SetPoint(1, 1, color);
    SetPoint(1, height_ - 2, color);
    SetPoint(width_ - 2, 1, color);
    SetPoint(width_ - 2, height_ - 2, color);
}
