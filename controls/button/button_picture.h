#pragma once

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <cstdint>

#include "platform/raster_surface.h"

// A picture as the host hands it to the button: its pixels and its physical
// size. A bitmap gives its pixels directly; an icon is drawn at its natural
// size over a background of the mask colour before it is composited, so that
// its transparent parts take that colour.
class ButtonPicture {
  public:
    enum class Kind { None, Bitmap, Icon };

    ButtonPicture() = default;
    // The physical size follows from the image's resolution (96 dpi when it gives none).
    static ButtonPicture FromBitmap(const QImage& image);
    static ButtonPicture FromIcon(const QImage& imageWithAlpha);

    bool IsNull() const { return kind_ == Kind::None; }
    const QImage& Image() const { return image_; }
    // Width and height in HIMETRIC units (0.01 mm).
    QSize HimetricSize() const { return himetric_; }
    // The pixels to composite, read from the top-left corner. An icon is drawn
    // onto a width x height block filled with maskRgb.
    platform::RasterSurface SourcePixels(int width, int height, std::uint32_t maskRgb) const;

    bool operator==(const ButtonPicture& other) const;

  private:
    Kind kind_ = Kind::None;
    QImage image_;
    QSize himetric_;
};

Q_DECLARE_METATYPE(ButtonPicture)

// One picture block composited onto surface at (x, y), width x height pixels.
// Pixels in maskRgb are skipped when useMask is set; a solid colour (solid >= 0)
// paints a silhouette, with darkOnly only where the pixel's channel sum is at
// most 384; otherwise greyscale, a two-to-one blend over the background, or the
// plain pixel.
struct ComposeOptions {
    std::uint32_t maskRgb = 0;
    bool useMask = true;
    std::int64_t solid = -1;
    bool darkOnly = false;
    bool greyscale = false;
    bool blend = false;
};
void ComposePicture(platform::RasterSurface& surface, int x, int y, int width, int height,
                    const ButtonPicture& picture, const ComposeOptions& options);
