// Geometry: the client size, focus rectangle, caption and picture placement
// and the window shape of each style.
#include "controls/button/button.h"

#include <algorithm>

#include "platform/rounding.h"

namespace {

// HIMETRIC units (0.01 mm) per inch.
constexpr double kHimetricPerInch = 2540.0;
// Picture sizes are converted at this fixed density, whatever the screen's own density is.
constexpr double kSurfaceDotsPerInch = 96.0;
constexpr int kPictureGap = 4;
constexpr int kPictureGapVertical = 2;

// There is no lower limit: a rectangle narrower or lower than twice the inset comes out with its
// edges crossed.
platform::Rect Inset(const platform::Rect& rect, int by) {
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

// Blanks are spaces only, as the caption is typed.
bool HasNonBlank(const QString& text) {
    // An empty caption counts as blank, while a tab or line break counts as content.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c != QLatin1Char(' '); });
}

// The product is formed in floating point and rounded once at the end: 847 units give 32.01, hence
// 32 pixels.
int PixelsFromHimetric(int himetric) {
    return static_cast<int>(
        platform::RoundHalfEven(himetric * kSurfaceDotsPerInch / kHimetricPerInch));
}

}  // namespace

platform::Rect ButtonFocusRect(int buttonType, std::int32_t width, std::int32_t height) {
    const platform::Rect client{0, 0, width, height};
    // The test relies on the order of the enumerators: a style inserted between these two would
    // also get the inset of 3.
    if (buttonType >= buttonstyle::TypeSingleBevel && buttonType <= buttonstyle::TypeOval) {
        return Inset(client, 3);
    }
    if (buttonType == buttonstyle::TypeGradientFramed) {
        // The shift moves the rectangle down and right: a 100 by 30 button gets {6, 6, 96, 26},
        // against {4, 4, 96, 26} for the styles that fall through to the inset of 4.
        return Inset(client, 5).Moved(1, 1);
    }
    return Inset(client, 4);
}

// The steps depend on each other: layout and shape read the stored size, the mask needs the
// finished shape, and painting comes last so that it draws from the new geometry. The picture's
// size is not measured again here.
void Button::HandleResize() {
    // While the lock is set not even the new size is recorded, so the earlier geometry stays in
    // force until a later call.
    if (captureLock_) {
        return;
    }
    width_ = width();
    height_ = height();
    focusRect_ = ButtonFocusRect(buttonType_, width_, height_);
    LayoutContent();
    BuildShape();
    setMask(shape_);
    if (height_ != 0) {
        // The repaint is forced because state and caption may be unchanged, and an unforced call
        // would then be skipped.
        PaintButton(StateUp, true);
    }
}

// Wraps the caption in the area the picture leaves free, shrinks the rectangle to the text, then
// centres it. With no picture at PictureLeft, a 40 by 13 block in a 100 by 30 button is measured
// from {1, 1, 98, 28}, shrinks to {1, 1, 41, 14} and moves by 29 and 8 to {30, 9, 70, 22}.
platform::Rect PlaceButtonCaption(std::int32_t width, std::int32_t height, const QString& caption,
                                  const QFont& font, int picturePosition,
                                  platform::Size pictureSize,
                                  const platform::Rect& previousDownRect) {
    const int pw = pictureSize.width;
    const int ph = pictureSize.height;
    const int w = width;
    const int h = height;
    // The previous rectangle matters only for a position outside the five listed; it then supplies
    // both the wrapping width and the top left corner.
    platform::Rect measure = previousDownRect;
    switch (picturePosition) {
        case buttonstyle::PictureLeft:
            measure = {pw + 1, 1, w - 2, h - 2};
            break;
        case buttonstyle::PictureRight:
            measure = {1, 1, w - pw - 2, h - 2};
            break;
        case buttonstyle::PictureTop:
            measure = {1, ph + 1, w - 2, h - 2};
            break;
        case buttonstyle::PictureBottom:
            measure = {1, 1, w - 2, h - ph - 2};
            break;
        case buttonstyle::PictureBehind:
            measure = {1, 1, w - 2, h - 2};
            break;
        default:
            break;
    }
    platform::RasterSurface measuring;
    measuring.SetFont(font);
    // The wrapping width must be read before the next lines overwrite the right edge with the
    // text's own extent.
    const platform::Size block = measuring.MeasureWrappedText(caption, measure.Width());
    measure.right = measure.left + block.width;
    measure.bottom = measure.top + block.height;

    const int r = measure.right;
    const int b = measure.bottom;
    // dx holds the whole free width and is halved in the final move, while dy is halved already.
    // For a picture on the left or top, the rectangle's offset already accounts for its size; on
    // the right or bottom, its size and gap are subtracted below.
    int dx = w - r;
    int dy = (h - b) / 2;
    switch (picturePosition) {
        case buttonstyle::PictureRight:
            dx = w - r - pw - kPictureGap;
            break;
        case buttonstyle::PictureBottom:
            dy = (h - b - ph - kPictureGap) / 2;
            break;
        case buttonstyle::PictureLeft:
        case buttonstyle::PictureTop:
        case buttonstyle::PictureBehind:
            break;
        default:
            // An unlisted position is not centred; the text keeps the corner it was measured from.
            return measure;
    }
    return measure.Moved(dx / 2, dy);
}

// Bold text can be wider and wrap differently, so it is measured afresh on a copy of the font. The
// down rectangle is rebuilt from captionRect with the same one-pixel shift that LayoutContent
// applies.
platform::Rect BoldCaptionRect(const ButtonLook& look) {
    QFont bold = look.font;
    bold.setBold(true);
    return PlaceButtonCaption(look.width, look.height, look.caption, bold, look.picturePosition,
                              {look.pictureRect.Width(), look.pictureRect.Height()},
                              look.captionRect.Moved(1, 1));
}

void Button::LayoutContent() {
    // captionDownRect_ goes in as the previous rectangle before the next statement replaces it.
    // PlacePicture must follow, since it anchors the picture to the new captionRect_.
    captionRect_ = PlaceButtonCaption(width_, height_, caption_, font_, picturePosition_,
                                      {pictureWidth_, pictureHeight_}, captionDownRect_);
    captionDownRect_ = captionRect_.Moved(1, 1);
    PlacePicture();
}

void Button::LayoutAfterBoldCaption(const ButtonLook& drawn) {
    // LayoutContent reads captionDownRect_ as its starting rectangle, so it has to be set before
    // that call.
    captionDownRect_ = BoldCaptionRect(drawn).Moved(1, 1);
    LayoutContent();
}

void Button::BuildShape() {
    const int w = width_;
    const int h = height_;
    // The shape starts as the full rectangle and loses single pixels; styles without a case keep
    // all of it. The result is only stored here, and HandleResize applies it as the window mask.
    shape_ = QRegion(0, 0, w, h);
    const auto cut = [this](int x, int y) { shape_ -= QRegion(x, y, 1, 1); };
    switch (buttonType_) {
        case TypeOutlinedBevel:
        case TypeGradientFramed:
            cut(0, 0);
            cut(w - 1, 0);
            cut(0, h - 1);
            cut(w - 1, h - 1);
            break;
        case TypeEtched:
            // Only the top right and bottom left corners are cut; the other two stay square.
            cut(w - 1, 0);
            cut(0, h - 1);
            break;
        case TypeRoundedGradient:
        case TypeRoundedOutline:
            // Each corner loses three pixels, the corner itself and its neighbour along either
            // edge, which gives a small rounding.
            for (const auto& [x, y] : {std::pair{0, 0},
                                       {1, 0},
                                       {0, 1},
                                       {w - 2, 0},
                                       {w - 1, 0},
                                       {w - 1, 1},
                                       {0, h - 1},
                                       {1, h - 1},
                                       {0, h - 2},
                                       {w - 2, h - 1},
                                       {w - 1, h - 1},
                                       {w - 1, h - 2}}) {
                cut(x, y);
            }
            break;
        case TypeOval:
            shape_ = platform::RasterSurface::EllipseRegion({0, 0, w, h});
            break;
        default:
            break;
    }
}

void Button::MeasurePicture() {
    // Only the normal picture is measured, and its size is also the one used to lay out the
    // picture for the hover state.
    if (pictureNormal_.IsNull()) {
        pictureWidth_ = 0;
        pictureHeight_ = 0;
        return;
    }
    const QSize himetric = pictureNormal_.HimetricSize();
    pictureWidth_ = PixelsFromHimetric(himetric.width());
    pictureHeight_ = PixelsFromHimetric(himetric.height());
}

void Button::PlacePicture() {
    if (pictureNormal_.IsNull() && pictureOver_.IsNull()) {
        return;
    }
    const int pw = pictureWidth_;
    const int ph = pictureHeight_;
    // A caption made only of spaces leaves nothing to stand beside, so the picture is centred as
    // if it were behind the text.
    if (HasNonBlank(caption_) && picturePosition_ != PictureBehind) {
        switch (picturePosition_) {
            case PictureLeft:
                pictureX_ = captionRect_.left - pw - kPictureGap;
                pictureY_ = (height_ - ph) / 2;
                break;
            case PictureRight:
                pictureX_ = captionRect_.right + kPictureGap;
                pictureY_ = (height_ - ph) / 2;
                break;
            case PictureTop:
                pictureX_ = (width_ - pw) / 2;
                // With a 32 by 32 picture and a text block 13 high in a button 60 high, the
                // caption starts at 40 and the picture at 6, ending two pixels above the text.
                pictureY_ = captionRect_.top - ph - kPictureGapVertical;
                break;
            case PictureBottom:
                pictureX_ = (width_ - pw) / 2;
                pictureY_ = captionRect_.bottom + kPictureGapVertical;
                break;
            default:
                break;
        }
        return;
    }
    // A picture larger than the button gets a negative origin and overhangs both sides: 32 pixels
    // in a width of 20 start at -6.
    pictureX_ = (width_ - pw) / 2;
    pictureY_ = (height_ - ph) / 2;
}
