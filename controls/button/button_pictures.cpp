// The picture in each look, its relief silhouettes, and the snapshot of the
// parent's background that the transparent style draws on.
#include <QApplication>

#include "controls/button/button.h"
#include "controls/button/button_colors.h"

namespace {

constexpr int kReliefOffset = 40;
constexpr int kHighlightDisabledShade = 13;

}  // namespace

void Button::ComposeOnSurface(int x, int y, const ButtonPicture& picture, std::int64_t solid,
                              bool darkOnly, bool greyscale, bool blend) {
    ComposeOptions options;
    options.maskRgb = colors_.MaskRgb;
    options.useMask = useMaskColor_;
    options.solid = solid;
    options.darkOnly = darkOnly;
    options.greyscale = greyscale;
    options.blend = blend;
    ComposePicture(surface_, x, y, pictureWidth_, pictureHeight_, picture, options);
}

void Button::DrawButtonPicture(int mode) {
    if (pictureNormal_.IsNull()) {
        return;
    }
    const int x = pictureX_;
    const int y = pictureY_;
    const ButtonColors& c = colors_;
    constexpr std::int64_t kNoSolid = -1;
    switch (mode) {
        case PictureModeUp:
            if (!hovering_) {
                DrawPictureEffect(0, pictureNormal_);
                ComposeOnSurface(x, y, pictureNormal_, kNoSolid, false, useGreyscale_,
                                 buttonType_ == TypeHighlight);
            } else if (buttonType_ == TypeHighlight) {
                // The picture lifts up-left over its own shadow.
                DrawPictureEffect(-1, pictureNormal_);
                ComposeOnSurface(x + 1, y + 1, pictureNormal_, c.ShadowColor, false, false, false);
                ComposeOnSurface(x - 1, y - 1, pictureNormal_, kNoSolid, false, false, false);
            } else {
                const ButtonPicture& picture =
                    pictureOver_.IsNull() ? pictureNormal_ : pictureOver_;
                DrawPictureEffect(0, picture);
                ComposeOnSurface(x, y, picture, kNoSolid, false, false, false);
            }
            break;
        case PictureModeDown:
            if (!pictureOver_.IsNull() && buttonType_ != TypeHighlight) {
                const int k = buttonType_ == TypeEtched ? 0 : 1;
                ComposeOnSurface(x + k, y + k, pictureOver_, kNoSolid, false, false, false);
            } else if (buttonType_ == TypeEtched || buttonType_ == TypeHighlight) {
                DrawPictureEffect(0, pictureNormal_);
                ComposeOnSurface(x, y, pictureNormal_, kNoSolid, false, false, false);
            } else {
                DrawPictureEffect(1, pictureNormal_);
                ComposeOnSurface(x + 1, y + 1, pictureNormal_, kNoSolid, false, false, false);
            }
            break;
        case PictureModeDisabled:
            if (buttonType_ == TypeRoundedGradient) {
                ComposeOnSurface(x + 1, y + 1, pictureNormal_, kNoSolid, false, true, false);
            } else if (buttonType_ == TypeEtched || buttonType_ == TypeThinBevel ||
                       buttonType_ == TypeHighlight) {
                const std::uint32_t shade =
                    buttonType_ == TypeHighlight
                        ? OffsetColor(c.ShadowColor, kHighlightDisabledShade)
                        : c.ShadowColor;
                ComposeOnSurface(x, y, pictureNormal_, shade, true, false, false);
            } else {
                ComposeOnSurface(x + 1, y + 1, pictureNormal_, c.HighlightColor, true, false,
                                 false);
                ComposeOnSurface(x, y, pictureNormal_, c.ShadowColor, true, false, false);
            }
            break;
        default:
            break;
    }
    if (picturePosition_ == PictureBehind) {
        DrawCaption(captionMode_);
    }
}

void Button::DrawPictureEffect(int shift, const ButtonPicture& picture) {
    if (specialEffect_ <= EffectNone) {
        return;
    }
    std::uint32_t base = colors_.FaceColor;
    if (buttonType_ == TypeRoundedGradient) {
        base = colors_.TintColor;
    } else if (shift == -1 && colorScheme_ != buttoncolors::SchemeCustom) {
        base = colors_.SelectionLightColor;
    }
    const bool engraved = specialEffect_ == EffectEngraved;
    const std::uint32_t dark = OffsetColor(base, -kReliefOffset);
    const std::uint32_t light = OffsetColor(base, kReliefOffset);
    ComposeOnSurface(pictureX_ + shift + 1, pictureY_ + shift + 1, picture, engraved ? light : dark,
                     false, false, false);
    if (specialEffect_ < EffectShadowed) {
        ComposeOnSurface(pictureX_ + shift - 1, pictureY_ + shift - 1, picture,
                         engraved ? dark : light, false, false, false);
    }
}

// The parent's rendering of the area under the control, without the control:
// while the lock is set the control paints nothing, so the parent's background
// and any siblings below show through.
void Button::CaptureBackground() {
    QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    if (backgroundSnapshot_.IsNull()) {
        backgroundSnapshot_ = platform::RasterSurface(width(), height());
    }
    if (backgroundSnapshot_.IsNull()) {
        return;
    }
    captureLock_ = true;
    QImage capture(backgroundSnapshot_.Width(), backgroundSnapshot_.Height(), QImage::Format_RGB32);
    capture.fill(parent->palette().color(QPalette::Window));
    const QRect area(pos(), capture.size());
    parent->render(&capture, QPoint(), QRegion(area),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
    backgroundSnapshot_ = platform::RasterSurface(capture);
    captureLock_ = false;
}
