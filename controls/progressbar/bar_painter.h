/*
 * Draws one repaint of the bar in a single pass that starts at Compose, picks a style from the
 * look and ends with the caption. The painter holds references to the surface, the look and the
 * geometry, so all three must outlive it. The geometry outlasts the pass: for the XP-style bar the
 * layout step writes the bar rectangle there and the fill and gap steps read it, so they run in
 * that order. A style that fails ends the pass before the caption.
 */
#pragma once

#include "controls/progressbar/bar_render.h"
#include "controls/progressbar/xp_progressbar.h"

// One repaint of the bar: the styles and the caption drawn from a look onto a
// surface, with the working geometry they share.
class BarPainter {
  public:
    BarPainter(platform::RasterSurface& surface, const BarLook& look, BarGeometry& geometry);

    BarStatus Compose();

  private:
    using enum XP_ProgressBar::ScrollingStyle;
    using enum XP_ProgressBar::OrientationStyle;

    void FillSolid(const platform::Rect& rect, std::uint32_t c);
    void FrameSolid(const platform::Rect& rect, std::uint32_t c);
    void Line(std::int32_t x, std::int32_t y, std::int32_t x2, std::int32_t y2, std::uint32_t c);
    void Gradient(std::uint32_t endColor, std::uint32_t startColor, std::int32_t x, std::int32_t y,
                  std::int32_t x2, std::int32_t y2, bool vertical);
    // Gradient over the inclusive ranges a..b (columns) and t..u (rows).
    BarStatus VerticalLineGradient(std::uint32_t c1, std::uint32_t c2, std::int32_t a,
                                   std::int32_t b, std::int32_t t, std::int32_t u);
    BarStatus HorizontalLineGradient(std::uint32_t c1, std::uint32_t c2, std::int32_t a,
                                     std::int32_t b, std::int32_t t, std::int32_t u);
    std::uint32_t L(std::int32_t amount) const;
    std::uint32_t D(std::int32_t weight) const;

    BarStatus LayoutBlocks();
    BarStatus DrawXPFill();
    BarStatus DrawSearchingBlocks();
    void CutBlockGaps();
    void DrawXPFrame();
    BarStatus DrawFlatStyle();
    BarStatus DrawEtchedStyle();
    BarStatus DrawShadedStyle();
    BarStatus DrawDarkStyle();
    BarStatus DrawHatchStyle();
    BarStatus DrawPictureStyle();
    BarStatus DrawMetallicStyle();

    BarStatus DrawBarCaption();
    BarStatus CentreCaption(const QString& text);
    BarStatus DrawInverseCaption(const QString& text);

    platform::RasterSurface& surface_;
    const BarLook& look_;
    BarGeometry& geometry_;
    // Capped at 100 on construction but not raised to 0, so negative percentages reach the styles.
    const std::int32_t percent_;
};
