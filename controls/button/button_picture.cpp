/*
 * Holds a host picture with its physical size and composites it onto a surface pixel by pixel.
 * FromBitmap derives the HIMETRIC size from the image's resolution, and FromIcon builds on it,
 * changing just the kind. ComposePicture takes a block from SourcePixels, then decides for each
 * pixel whether to skip, recolour or copy it.
 */
#include "controls/button/button_picture.h"

#include "platform/color_value.h"
#include "platform/rounding.h"

namespace {

// A metre in HIMETRIC units (0.01 mm).
constexpr double kHimetricPerMetre = 100000.0;
constexpr int kDarkOnlyLimit = 384;

// A resolution of zero or below falls back to the surface default, which also keeps the divisor
// from being zero. The arithmetic is in double: 96 pixels at 3780 dots per metre give 9600000 /
// 3780 = 2539.68, so 2540.
int HimetricFromPixels(int pixels, int dotsPerMetre) {
    const int dpm = dotsPerMetre > 0 ? dotsPerMetre : platform::kSurfaceDotsPerMeter;
    return static_cast<int>(platform::RoundHalfEven(pixels * kHimetricPerMetre / dpm));
}

QSize HimetricSizeOf(const QImage& image) {
    return {HimetricFromPixels(image.width(), image.dotsPerMeterX()),
            HimetricFromPixels(image.height(), image.dotsPerMeterY())};
}

using platform::ChannelsOf;
using platform::ColorChannels;
using platform::RgbColor;

std::uint32_t Greyscale(const ColorChannels& p) {
    // Red is rounded by itself before the sum is rounded, which can change the result: red 2,
    // green 1, blue 0 gives 1 + 0.59, so 2, where a single rounding of 1.19 would give 1.
    const double red = platform::RoundHalfEven(p.red * 0.3);
    const int v = static_cast<int>(platform::RoundHalfEven(p.green * 0.59 + red + p.blue * 0.11));
    return RgbColor(v, v, v);
}

std::uint32_t Blend(const ColorChannels& p, const ColorChannels& b) {
    return RgbColor((2 * p.red + b.red) / 3, (2 * p.green + b.green) / 3,
                    (2 * p.blue + b.blue) / 3);
}

}  // namespace

ButtonPicture ButtonPicture::FromBitmap(const QImage& image) {
    ButtonPicture picture;
    if (image.isNull()) {
        return picture;
    }
    picture.kind_ = Kind::Bitmap;
    picture.image_ = image;
    picture.himetric_ = HimetricSizeOf(image);
    return picture;
}

ButtonPicture ButtonPicture::FromIcon(const QImage& imageWithAlpha) {
    ButtonPicture picture = FromBitmap(imageWithAlpha);
    // A null image stays Kind::None, so IsNull still holds for it.
    if (!picture.IsNull()) {
        picture.kind_ = Kind::Icon;
    }
    return picture;
}

platform::RasterSurface ButtonPicture::SourcePixels(int width, int height,
                                                    std::uint32_t maskRgb) const {
    if (kind_ == Kind::Bitmap) {
        return platform::RasterSurface(image_);
    }
    // This is the same colour ComposePicture compares against, so pixels the icon leaves untouched
    // drop out when useMask is set.
    platform::RasterSurface block(width, height, maskRgb);
    block.DrawImage(0, 0, image_);
    return block;
}

bool ButtonPicture::operator==(const ButtonPicture& other) const {
    return kind_ == other.kind_ && himetric_ == other.himetric_ && image_ == other.image_;
}

void ComposePicture(platform::RasterSurface& surface, int x, int y, int width, int height,
                    const ButtonPicture& picture, const ComposeOptions& options) {
    if (width <= 0 || height <= 0 || picture.IsNull()) {
        return;
    }
    const platform::RasterSurface source = picture.SourcePixels(width, height, options.maskRgb);
    const bool solid = options.solid >= 0;
    const auto solidColor = static_cast<std::uint32_t>(options.solid & 0xFFFFFF);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::uint32_t pixel = source.Pixel(column, row);
            // The test uses the source colour, before any recolouring, and needs an exact match.
            if (options.useMask && pixel == options.maskRgb) {
                continue;
            }
            const ColorChannels p = ChannelsOf(pixel);
            std::uint32_t result = pixel;
            if (solid) {
                // Solid is tested before greyscale, and greyscale before blend. Grey 128 sums to
                // 384 and is painted; grey 129 sums to 387 and is left out.
                if (options.darkOnly && p.red + p.green + p.blue > kDarkOnlyLimit) {
                    continue;
                }
                result = solidColor;
            } else if (options.greyscale) {
                result = Greyscale(p);
            } else if (options.blend) {
                result = Blend(p, ChannelsOf(surface.Pixel(x + column, y + row)));
            }
            surface.SetPixel(x + column, y + row, result);
        }
    }
}
