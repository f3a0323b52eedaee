#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>
#include <cstdint>

// A 32-bit RGB raster surface for the owner-drawn controls. Coordinates are
// integer pixels, origin top left, x to the right, y down. Colours are
// 0x00BBGGRR values; a value with the top bit set is a system colour and is
// resolved through platform::ResolveSystemColor before it is drawn. Drawing
// outside the surface is clipped silently.
namespace platform {

// Surfaces lay text out at 96 dots per inch, whatever the screen says.
constexpr int kSurfaceDotsPerMeter = 3780;

// Left, top, right, bottom; right and bottom are exclusive.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    Rect Moved(std::int32_t dx, std::int32_t dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// How text and hatch fills treat the space between their strokes.
enum class BackgroundMode {
    Transparent,  // left as it is
    Opaque,       // filled with the background colour
};

// The classic 8 x 8 hatch patterns, tiled from the surface origin.
enum class HatchStyle : int {
    Horizontal = 0,
    Vertical = 1,
    DiagonalDown = 2,  // lines running down to the right
    DiagonalUp = 3,    // lines running up to the right
    Cross = 4,
    DiagonalCross = 5,
};

// 3-D borders in the system's 3-D colours. A ring's top and left sides are
// drawn in its first colour, then its right and bottom sides (which own the
// top-right and bottom-left corner pixels) in its second colour.
//   RaisedOuter: 3-D light / 3-D dark shadow     SunkenOuter: button shadow / button highlight
//   RaisedInner: button highlight / button shadow  SunkenInner: 3-D dark shadow / 3-D light
// The two-ring edges put their inner ring one pixel inside the outer one.
enum class Edge {
    RaisedOuter,
    SunkenOuter,
    RaisedInner,
    SunkenInner,
    Raised,  // RaisedOuter + RaisedInner
    Sunken,  // SunkenOuter + SunkenInner
    Etched,  // SunkenOuter + RaisedInner
    Bump,    // RaisedOuter + SunkenInner
};

// A QFont for family at pointSize that falls back to the installed families of
// the font table (font_families.h) when family is missing. Drawn without antialiasing,
// like the classic desktop, so that text pixels are either text or untouched.
QFont ControlFont(const QString& family = QStringLiteral("MS Sans Serif"), double pointSize = 8.25);

// On a screen with scale (device pixels per pixel) above 1 every coordinate
// stays in pixels: a pixel is drawn as the block of device pixels it covers,
// so shapes keep their pixel rules, while text and pictures are drawn at the
// screen's own resolution.
class RasterSurface {
  public:
    // A null surface: zero size, every drawing call does nothing.
    RasterSurface() = default;
    // A width x height surface filled with fill. A size of zero or less gives a null surface.
    RasterSurface(std::int32_t width, std::int32_t height, std::uint32_t fill = 0xFFFFFF,
                  double scale = 1.0);
    // A copy of image's pixels (alpha dropped), for reading a picture pixel by pixel.
    explicit RasterSurface(const QImage& image);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    bool IsNull() const;
    Rect Bounds() const;
    double Scale() const { return scale_; }

    // The pixels, for showing the surface on screen or saving it; its device
    // pixel ratio is the scale.
    const QImage& Image() const { return image_; }

    // The colour at (x, y), from the top-left device pixel of its block; 0
    // outside the surface.
    std::uint32_t Pixel(std::int32_t x, std::int32_t y) const;
    void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t color);

    // Every pixel with left <= x < right and top <= y < bottom.
    void Fill(const Rect& rect, std::uint32_t color);
    // The one-pixel ring along the inside of rect: its outermost rows and columns.
    void Frame(const Rect& rect, std::uint32_t color);
    // A one-pixel line from (x1, y1) toward (x2, y2) by Bresenham stepping; the end
    // point itself is not drawn, so a line to its own start draws nothing.
    void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::uint32_t color);

    // The ellipse inscribed in box: every pixel whose centre lies inside it.
    void FillEllipse(const Rect& box, std::uint32_t color);
    // The ellipse's outline, penWidth pixels wide, centred on its boundary
    // (half of a wide pen falls outside box).
    void FrameEllipse(const Rect& box, std::uint32_t color, std::int32_t penWidth = 1);
    // The pixels that FillEllipse covers, as a region (for window shapes).
    static QRegion EllipseRegion(const Rect& box);

    // 3-D border on all four sides of rect.
    void DrawEdge(const Rect& rect, Edge edge);

    // Hatch lines in color; between them the background colour in opaque mode,
    // the old pixels in transparent mode.
    void FillHatch(const Rect& rect, HatchStyle style, std::uint32_t color);
    // rect tiled with pattern, the tiles aligned to the surface origin. A null
    // pattern draws nothing.
    void FillPattern(const Rect& rect, const QImage& pattern);
    // picture at (x, y) at its natural size, blended by its alpha channel.
    void DrawImage(std::int32_t x, std::int32_t y, const QImage& picture);

    // The dotted focus mark: every other pixel of rect's one-pixel ring is inverted,
    // starting with its top-left corner. Drawing it twice restores the pixels.
    void DrawFocusRect(const Rect& rect);

    // Copies width x height pixels from source at (xSrc, ySrc) to this surface at
    // (xDst, yDst), clipped to both surfaces. The source may be this surface.
    void CopyFrom(const RasterSurface& source, std::int32_t xSrc, std::int32_t ySrc,
                  std::int32_t width, std::int32_t height, std::int32_t xDst, std::int32_t yDst);

    // State kept between calls, as the controls rely on it. Text is drawn
    // without antialiasing whatever the font asks, so Font() returns it that way.
    void SetFont(const QFont& font);
    const QFont& Font() const { return font_; }
    void SetTextColor(std::uint32_t color) { textColor_ = color; }
    std::uint32_t TextColor() const { return textColor_; }
    void SetBackgroundColor(std::uint32_t color) { backgroundColor_ = color; }
    void SetBackgroundMode(BackgroundMode mode) { backgroundMode_ = mode; }
    BackgroundMode CurrentBackgroundMode() const { return backgroundMode_; }
    // Whether "&x" underlines x; hidden, x is drawn plain in the same place.
    void SetAccessKeysShown(bool shown) { accessKeysShown_ = shown; }
    bool AccessKeysShown() const { return accessKeysShown_; }

    // Text in the current font and text colour; in opaque mode the text's cell is
    // first filled with the background colour. In every text call "&x" draws x
    // underlined (plain while access keys are hidden) and "&&" draws one "&".
    //
    // One line: its width and height in pixels.
    Size MeasureText(const QString& text) const;
    // One line at the top left of rect, clipped to rect.
    void DrawText(const Rect& rect, const QString& text);
    // Word-wrapped at width (a word wider than width keeps its own line; line
    // breaks in the text are kept): the widest line's width and the block's height.
    Size MeasureWrappedText(const QString& text, std::int32_t width) const;
    // Word-wrapped at rect's width, each line centred horizontally, the first line
    // at rect's top, clipped to rect.
    void DrawWrappedText(const Rect& rect, const QString& text);

  private:
    // The first device pixel of pixel coordinate v.
    int Device(std::int32_t v) const;
    // Every device pixel of the pixels in rect, which lies inside the surface.
    void FillDevice(int left, int top, int right, int bottom, QRgb rgb);
    void PutPixel(int x, int y, QRgb rgb);

    QImage image_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    double scale_ = 1.0;
    QFont font_ = ControlFont();
    std::uint32_t textColor_ = 0x000000;
    std::uint32_t backgroundColor_ = 0xFFFFFF;
    BackgroundMode backgroundMode_ = BackgroundMode::Opaque;
    bool accessKeysShown_ = true;
};

}  // namespace platform
