/*
 * Turns a constant look into pixels in a single pass. Paint fills the face, DrawStyle picks the
 * style routine by button type, and the picture follows on top. The primitives translate positions
 * and sizes into surface calls, and DrawCaption places text by mode. captionMode_ ties repaints
 * together: it starts as the mode of the previous one, DrawCaption overwrites it, and Paint
 * returns it for the next look.
 */
#pragma once

#include "controls/button/button_look.h"

// One repaint of a button: the face, the style of the look, the caption modes
// and the picture, drawn from a look onto a surface.
class ButtonPainter {
  public:
    // Keeps references to both arguments, so surface and look must outlive the painter.
    ButtonPainter(platform::RasterSurface& surface, const ButtonLook& look);

    // Gives the caption mode the repaint ended in.
    int Paint();

  private:
    using enum buttonstyle::ButtonTypeValue;
    using enum buttonstyle::PicturePositionValue;
    using enum buttonstyle::SpecialEffectValue;
    using enum buttonstyle::PaintState;

    // These numbers leave the class as plain ints, through Paint's result and
    // ButtonLook::captionMode, whose default 0 is CaptionUp. Renumbering them has to respect that
    // default.
    enum CaptionModeValue : int {
        CaptionUp = 0,
        CaptionUpHover = 1,
        CaptionDown = 2,
        CaptionDisabledEmbossed = 3,
        CaptionDisabledGrey = 4,
        CaptionDisabledRoundedGradient = 5,
        CaptionDisabledGradientFramed = 6,
        CaptionDownGradientFramed = 7,
    };
    enum PictureMode : int { PictureModeUp = 0, PictureModeDown = 1, PictureModeDisabled = 2 };

    // Where and in which font a caption is drawn.
    struct CaptionPlace {
        platform::Rect rect;
        // The rectangle of the pressed caption; the embossed disabled modes also use it for their
        // highlight copy.
        platform::Rect downRect;
        QFont font;
    };

    std::uint32_t OffsetColor(std::uint32_t color, int offset, bool blueProportional = false) const;

    // Drawing primitives.
    void FillBox(int x, int y, int w, int h, std::uint32_t color);
    void FrameBox(int x, int y, int w, int h, std::uint32_t color);
    void DrawSegment(int x1, int y1, int x2, int y2, std::uint32_t color);
    void SetPoint(int x, int y, std::uint32_t color);
    void DrawOval(int x, int y, int w, int h, std::uint32_t line, std::uint32_t fill);
    void DrawBevel(std::uint32_t c1, std::uint32_t c2, std::uint32_t c3, std::uint32_t c4,
                   int inset, bool outerOnly);
    void DrawCorners(std::uint32_t color);
    void DrawFocusMark();

    // Captions.
    void DrawCaption(int mode) { DrawCaption(mode, place_); }
    void DrawCaption(int mode, const CaptionPlace& place);
    void DrawCaptionHover(const CaptionPlace& place);
    void DrawCaptionHover() { DrawCaptionHover(place_); }
    void DrawCaptionEffect(const platform::Rect& rect, const QFont& font);
    void DrawCaptionText(const platform::Rect& rect, std::uint32_t color, const QFont& font);

    // The styles.
    void DrawStyle();
    void StyleOutlinedBevel();
    void StyleStandard();
    void StyleRoundedGradient();
    // Takes a reference to an array of exactly five colours, so a ring of another length does not
    // compile.
    void RoundedGradientRing(const std::uint32_t (&ring)[5]);
    void StyleRoundedOutline();
    void StyleEtched();
    void EtchedCaptionFrame();
    void StyleThinBevel();
    void StyleSingleBevel();
    void StyleHoverBevel();
    void StyleHighlight();
    void StyleTransparent();
    void StyleHover3D();
    void StyleOval();
    void StyleGradientFramed();
    void GradientFramedRows();
    void GradientFramedFrames();

    // The picture.
    void DrawButtonPicture(int mode);
    void DrawPictureEffect(int shift, const ButtonPicture& picture);
    void ComposeOnSurface(int x, int y, const ButtonPicture& picture, std::int64_t solid,
                          bool darkOnly, bool greyscale, bool blend);

    platform::RasterSurface& surface_;
    // The look stays untouched during the repaint; what has to change is copied into members of
    // the painter.
    const ButtonLook& look_;
    const std::int32_t width_;
    const std::int32_t height_;
    const std::uint8_t state_;
    // The rounded outline's pressed caption takes its relief from another tint.
    ButtonColors colors_;
    // The usual caption place, used by the overloads without a place argument; a style with
    // another rectangle or font passes its own.
    const CaptionPlace place_;
    int captionMode_;
};
