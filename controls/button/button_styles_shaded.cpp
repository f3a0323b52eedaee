// The shaded styles: the rounded gradient, the rounded outline and the framed
// gradient.
#include "controls/button/button_painter.h"

#include "controls/button/button_rules.h"

namespace {

// Depth handed to GradientOffset for both the up and the pressed gradient, so changing it alters
// both looks.
constexpr int kRoundedGradientDepth = 25;
constexpr int kGradientFramedDepth = 58;
// The pressed look first shifts the tint by this amount and then takes its gradient and nearly all
// its edge lines from the result, so the whole face darkens together.
constexpr int kPressedShade = -32;

// The rounded gradient's fixed frame and ring colours.
constexpr std::uint32_t kRoundedBorder = 0x733C00;
constexpr std::uint32_t kRoundedCorner = 0x7B4D10;
// The order of the five entries is the order RoundedGradientRing reads them in; the focus ring
// below follows it too.
constexpr std::uint32_t kHoverRing[] = {0x31B2FF, 0x0096E7, 0xCEF3FF, 0x8CDBFF, 0x6BCBFF};
constexpr std::uint32_t kFocusRing[] = {0xE7AE8C, 0xEF826B, 0xFFE7CE, 0xF7D7BD, 0xF0D1B5};

}  // namespace

// Disabled is tested first and so wins over any state. In each branch the face is painted first,
// then the caption, then frame and corners, so that the border stays whole even where a caption
// reaches it.
void ButtonPainter::StyleRoundedGradient() {
    const int w = width_;
    const int h = height_;
    const std::uint32_t tint = colors_.TintColor;
    const auto shade = [this](std::uint32_t base, int offset) {
        return OffsetColor(base, offset, true);
    };
    if (!look_.enabled) {
        FillBox(0, 0, w, h, shade(tint, -24));
        DrawCaption(CaptionDisabledRoundedGradient);
        FrameBox(0, 0, w, h, shade(tint, -84));
        DrawCorners(shade(tint, -72));
        return;
    }
    if (state_ == StateUp) {
        // The rows start at 1, so row 0 gets its colour only from the frame drawn afterwards.
        for (int i = 1; i <= h; ++i) {
            DrawSegment(0, i, w, i,
                        shade(tint, buttonrules::GradientOffset(kRoundedGradientDepth, h, i)));
        }
        DrawCaptionHover();
        FrameBox(0, 0, w, h, kRoundedBorder);
        DrawCorners(kRoundedCorner);
        // Hovering wins over focus, and the focus ring also needs showFocusRect. The plain bevel
        // below is drawn only when neither ring is, because all three use the same pixels just
        // inside the frame.
        if (look_.hovering) {
            RoundedGradientRing(kHoverRing);
        } else if ((look_.hasFocus || look_.displayAsDefault) && look_.showFocusRect) {
            RoundedGradientRing(kFocusRing);
        } else {
            // Bottom and right are darkened most and the top is lightened, which makes the face
            // look raised; the pressed branch turns this round.
            DrawSegment(2, h - 2, w - 2, h - 2, shade(tint, -48));
            DrawSegment(1, h - 3, w - 2, h - 3, shade(tint, -32));
            DrawSegment(w - 2, 2, w - 2, h - 2, shade(tint, -36));
            DrawSegment(w - 3, 3, w - 3, h - 3, shade(tint, -24));
            DrawSegment(2, 1, w - 2, 1, shade(tint, 16));
            DrawSegment(1, 2, w - 2, 2, shade(tint, 10));
            DrawSegment(1, 2, 1, h - 2, shade(tint, -5));
            DrawSegment(2, 3, 2, h - 3, shade(tint, -10));
        }
        return;
    }
    const std::uint32_t p = shade(tint, kPressedShade);
    for (int i = 1; i <= h; ++i) {
        // The same offsets as in the up state, laid from the bottom upwards: at height 25, i = 1
        // paints row 24 and i = 25 paints row 0. The light therefore seems to come from the other
        // side.
        DrawSegment(0, h - i, w, h - i,
                    shade(p, buttonrules::GradientOffset(kRoundedGradientDepth, h, i)));
    }
    DrawCaption(CaptionDown);
    FrameBox(0, 0, w, h, kRoundedBorder);
    DrawCorners(kRoundedCorner);
    DrawSegment(2, h - 2, w - 2, h - 2, shade(p, 16));
    DrawSegment(1, h - 3, w - 2, h - 3, shade(p, 10));
    DrawSegment(w - 2, 2, w - 2, h - 2, shade(p, 5));
    // This line takes the unshifted tint, which is lighter than the pressed base p.
    DrawSegment(w - 3, 3, w - 3, h - 3, tint);
    DrawSegment(2, 1, w - 2, 1, shade(p, -32));
    DrawSegment(1, 2, w - 2, 2, shade(p, -24));
    DrawSegment(1, 2, 1, h - 2, shade(p, -32));
    DrawSegment(2, 2, 2, h - 2, shade(p, -22));
}

// Ring colours: frame, bottom line, top line, second line, side lines.
void ButtonPainter::RoundedGradientRing(const std::uint32_t (&ring)[5]) {
    const int w = width_;
    const int h = height_;
    FrameBox(1, 2, w - 2, h - 4, ring[0]);
    DrawSegment(2, h - 2, w - 2, h - 2, ring[1]);
    DrawSegment(2, 1, w - 2, 1, ring[2]);
    DrawSegment(1, 2, w - 1, 2, ring[3]);
    DrawSegment(2, 3, 2, h - 3, ring[4]);
    DrawSegment(w - 3, 3, w - 3, h - 3, ring[4]);
}

// Disabled and up share one drawing and differ only in the caption; a disabled button never
// reaches the pressed part, whatever state_ holds.
void ButtonPainter::StyleRoundedOutline() {
    const int w = width_;
    const int h = height_;
    const ButtonColors& c = colors_;
    if (!look_.enabled || state_ == StateUp) {
        FillBox(1, 1, w - 2, h - 2, c.LightColor);
        if (look_.enabled) {
            DrawCaptionHover();
        } else {
            DrawCaption(CaptionDisabledEmbossed);
        }
        FrameBox(0, 0, w, h, c.DarkShadowColor);
        DrawCorners(c.DarkShadowColor);
        DrawSegment(1, 2, 2, 0, c.FaceColor);
        DrawSegment(3, 2, w - 3, 2, c.HighlightColor);
        DrawSegment(2, 2, 2, h - 3, c.HighlightColor);
        // Single points thicken the bevel at its inner corners, so that it follows the rounded
        // outline.
        SetPoint(3, 3, c.HighlightColor);
        DrawSegment(w - 3, 1, w - 3, h - 3, c.FaceColor);
        DrawSegment(1, h - 3, w - 3, h - 3, c.FaceColor);
        SetPoint(w - 4, h - 4, c.FaceColor);
        DrawSegment(w - 2, 2, w - 2, h - 2, c.ShadowColor);
        DrawSegment(2, h - 2, w - 2, h - 2, c.ShadowColor);
        SetPoint(w - 3, h - 3, c.ShadowColor);
        return;
    }
    // These are computed as values before TintColor is changed below; c is a reference to colors_
    // and would show that change.
    const std::uint32_t pressed = OffsetColor(c.ShadowColor, -16);
    const std::uint32_t darker = OffsetColor(c.ShadowColor, -32);
    const std::uint32_t darkest = OffsetColor(c.ShadowColor, -64);
    FillBox(1, 1, w - 2, h - 2, pressed);
    // The caption's relief takes the pressed face as its base.
    colors_.TintColor = pressed;
    DrawCaption(CaptionDown);
    // The earlier tint is not saved but derived anew from the face colour, so code that reads
    // TintColor after this style finds FaceColor shifted by 48.
    colors_.TintColor = OffsetColor(c.FaceColor, 48);
    // Each frame moves in by one pixel and so loses two in width and height. The lines that follow
    // repaint the right and bottom sides of the two inner frames in lighter tones, leaving the
    // dark ones at the top and left, which makes the face look sunken.
    FrameBox(0, 0, w, h, c.DarkShadowColor);
    FrameBox(1, 1, w - 2, h - 2, darkest);
    FrameBox(2, 2, w - 4, h - 4, darker);
    SetPoint(2, 2, darkest);
    SetPoint(3, 3, darker);
    DrawCorners(c.DarkShadowColor);
    DrawSegment(w - 3, 1, w - 3, h - 3, c.ShadowColor);
    DrawSegment(1, h - 3, w - 2, h - 3, c.ShadowColor);
    SetPoint(w - 4, h - 4, c.ShadowColor);
    DrawSegment(w - 2, 3, w - 2, h - 2, pressed);
    DrawSegment(3, h - 2, w - 2, h - 2, pressed);
    DrawSegment(w - 2, h - 3, w - 4, h - 1, darker);
    SetPoint(2, h - 2, darker);
    SetPoint(w - 2, 2, darker);
}

// Row 0 is left out here; the outer frame from GradientFramedFrames covers it, so that call has to
// follow.
void ButtonPainter::GradientFramedRows() {
    for (int i = 1; i <= height_; ++i) {
        DrawSegment(0, i, width_, i,
                    OffsetColor(colors_.HighlightColor,
                                buttonrules::GradientOffset(kGradientFramedDepth, height_, i)));
    }
}

// The highlight bands are two pixels thick and lie inside both frames. The left one starts at row
// 4, below the top one; at height 25 it is 19 rows long and ends at row 22, just above the inner
// frame's bottom row 23.
void ButtonPainter::GradientFramedFrames() {
    const ButtonColors& c = colors_;
    FrameBox(0, 0, width_, height_, OffsetColor(c.ShadowColor, -50));
    FrameBox(1, 1, width_ - 2, height_ - 2, OffsetColor(c.FaceColor, -9));
    FillBox(2, 2, width_ - 4, 2, c.HighlightColor);
    FillBox(2, 4, 2, height_ - 6, c.HighlightColor);
}

// When disabled, the caption goes on after the frames; in the up state the frames go on after the
// caption and cover it where they meet. Hovering replaces the gradient with a flat fill.
void ButtonPainter::StyleGradientFramed() {
    const ButtonColors& c = colors_;
    if (!look_.enabled) {
        GradientFramedRows();
        GradientFramedFrames();
        DrawCaption(CaptionDisabledGradientFramed);
        return;
    }
    if (state_ == StateUp) {
        if (look_.hovering) {
            FillBox(0, 0, width_, height_, c.LightColor);
        } else {
            GradientFramedRows();
        }
        // The default button shows its caption in bold, placed for the bold font.
        if (look_.displayAsDefault) {
            // A copy is made bold, so look_.font stays as it was for later drawing.
            QFont bold = look_.font;
            bold.setBold(true);
            const platform::Rect rect = BoldCaptionRect(look_);
            DrawCaptionHover({rect, rect.Moved(1, 1), bold});
        } else {
            DrawCaptionHover();
        }
        GradientFramedFrames();
        DrawFocusMark();
        return;
    }
    FillBox(1, 1, width_, height_, OffsetColor(c.FaceColor, -9));
    FrameBox(0, 0, width_, height_, OffsetColor(c.ShadowColor, -48));
    // Pressed, the highlight moves to the bottom and right edges as single lines in place of the
    // bands at the top and left.
    DrawSegment(2, height_ - 2, width_ - 2, height_ - 2, c.HighlightColor);
    DrawSegment(width_ - 2, 2, width_ - 2, height_ - 1, c.HighlightColor);
    DrawCaption(CaptionDownGradientFramed);
    DrawFocusMark();
}
