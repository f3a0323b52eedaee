// The picture in each look and its relief silhouettes.
#include "controls/button/button_colors.h"
#include "controls/button/button_painter.h"

namespace {

constexpr int kHighlightDisabledShade = 13;

}  // namespace

// The mask settings and the block size come from the painter's own state, so callers choose just
// the place and the recolouring. Shifting x or y moves a layer without resizing it.
void ButtonPainter::ComposeOnSurface(int x, int y, const ButtonPicture& picture, std::int64_t solid,
                                     bool darkOnly, bool greyscale, bool blend) {
    ComposeOptions options;
    options.maskRgb = colors_.MaskRgb;
    options.useMask = look_.useMaskColor;
    options.solid = solid;
    options.darkOnly = darkOnly;
    options.greyscale = greyscale;
    options.blend = blend;
    ComposePicture(surface_, x, y, look_.pictureRect.Width(), look_.pictureRect.Height(), picture,
                   options);
}

void ButtonPainter::DrawButtonPicture(int mode) {
    // The normal picture decides whether there is anything to draw: without it, pictureOver is not
    // used either, and the caption is not redrawn at the end.
    if (look_.pictureNormal.IsNull()) {
        return;
    }
    const int x = look_.pictureRect.left;
    const int y = look_.pictureRect.top;
    const ButtonColors& c = colors_;
    constexpr std::int64_t kNoSolid = -1;
    switch (mode) {
        case PictureModeUp:
            if (!look_.hovering) {
                DrawPictureEffect(0, look_.pictureNormal);
                // At rest the highlight style mixes the picture with what the surface already
                // holds, so the face and any relief drawn just before show through. With greyscale
                // on, the blend has no effect, because ComposePicture tests greyscale first.
                ComposeOnSurface(x, y, look_.pictureNormal, kNoSolid, false, look_.useGreyscale,
                                 look_.buttonType == TypeHighlight);
            } else if (look_.buttonType == TypeHighlight) {
                // The picture lifts up-left over its own shadow.
                DrawPictureEffect(-1, look_.pictureNormal);
                // With pictureRect.left at 10, the shadow goes to column 11 and the picture to
                // column 9. The shadow must come first, so that the picture covers their overlap.
                ComposeOnSurface(x + 1, y + 1, look_.pictureNormal, c.ShadowColor, false, false,
                                 false);
                ComposeOnSurface(x - 1, y - 1, look_.pictureNormal, kNoSolid, false, false, false);
            } else {
                // Without a hover picture the normal one stays, and the relief is built from
                // whichever picture was chosen so that their outlines match.
                const ButtonPicture& picture =
                    look_.pictureOver.IsNull() ? look_.pictureNormal : look_.pictureOver;
                DrawPictureEffect(0, picture);
                ComposeOnSurface(x, y, picture, kNoSolid, false, false, false);
            }
            break;
        case PictureModeDown:
            // A pressed button shows the over picture whether or not it is hovered, and draws no
            // relief for it. The etched style keeps it in place; other types move it one pixel
            // down and right.
            if (!look_.pictureOver.IsNull() && look_.buttonType != TypeHighlight) {
                const int k = look_.buttonType == TypeEtched ? 0 : 1;
                ComposeOnSurface(x + k, y + k, look_.pictureOver, kNoSolid, false, false, false);
            } else if (look_.buttonType == TypeEtched || look_.buttonType == TypeHighlight) {
                DrawPictureEffect(0, look_.pictureNormal);
                ComposeOnSurface(x, y, look_.pictureNormal, kNoSolid, false, false, false);
            } else {
                // The relief takes the same shift as the picture below, so the two move together.
                DrawPictureEffect(1, look_.pictureNormal);
                ComposeOnSurface(x + 1, y + 1, look_.pictureNormal, kNoSolid, false, false, false);
            }
            break;
        case PictureModeDisabled:
            if (look_.buttonType == TypeRoundedGradient) {
                ComposeOnSurface(x + 1, y + 1, look_.pictureNormal, kNoSolid, false, true, false);
            } else if (look_.buttonType == TypeEtched || look_.buttonType == TypeThinBevel ||
                       look_.buttonType == TypeHighlight) {
                const std::uint32_t shade =
                    look_.buttonType == TypeHighlight
                        ? OffsetColor(c.ShadowColor, kHighlightDisabledShade)
                        : c.ShadowColor;
                // With darkOnly, light areas of the picture keep the background: a pixel of (200,
                // 200, 200) sums to 600 and is not painted.
                ComposeOnSurface(x, y, look_.pictureNormal, shade, true, false, false);
            } else {
                // The highlight silhouette goes down first, one pixel lower right. The shadow
                // silhouette then covers most of it, leaving a light edge that makes the picture
                // look embossed.
                ComposeOnSurface(x + 1, y + 1, look_.pictureNormal, c.HighlightColor, true, false,
                                 false);
                ComposeOnSurface(x, y, look_.pictureNormal, c.ShadowColor, true, false, false);
            }
            break;
        default:
            break;
    }
    // The caption is drawn after the picture so that it ends up on top, in the caption mode the
    // painter already holds.
    if (look_.picturePosition == PictureBehind) {
        DrawCaption(captionMode_);
    }
}

void ButtonPainter::DrawPictureEffect(int shift, const ButtonPicture& picture) {
    if (look_.specialEffect <= EffectNone) {
        return;
    }
    // The relief shades are offsets from the colour behind the picture. A shift of -1 comes from
    // the hovered highlight style, whose face is filled with SelectionLightColor.
    std::uint32_t base = colors_.FaceColor;
    if (look_.buttonType == TypeRoundedGradient) {
        base = colors_.TintColor;
    } else if (shift == -1 && look_.colorScheme != buttoncolors::SchemeCustom) {
        base = colors_.SelectionLightColor;
    }
    const bool engraved = look_.specialEffect == EffectEngraved;
    const std::uint32_t dark = OffsetColor(base, -buttoncolors::kReliefOffset);
    const std::uint32_t light = OffsetColor(base, buttoncolors::kReliefOffset);
    // Embossed puts the dark copy lower right and the light copy upper left; engraved swaps them.
    // With shift 1 the copies land at offsets 2 and 0, around the picture at 1. Callers draw the
    // picture afterwards, so just the rims of the copies remain visible.
    ComposeOnSurface(look_.pictureRect.left + shift + 1, look_.pictureRect.top + shift + 1, picture,
                     engraved ? light : dark, false, false, false);
    // The shadowed effect stops after the lower-right dark copy.
    if (look_.specialEffect < EffectShadowed) {
        ComposeOnSurface(look_.pictureRect.left + shift - 1, look_.pictureRect.top + shift - 1,
                         picture, engraved ? dark : light, false, false, false);
    }
}
