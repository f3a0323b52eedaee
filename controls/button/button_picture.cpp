#include "controls/button/button_picture.h"

#include "platform/rounding.h"

namespace {

// A metre in HIMETRIC units (0.01 mm).
constexpr double kHimetricPerMetre = 100000.0;
constexpr int kDefaultDotsPerMetre = 3780;  // 96 dpi
constexpr int kDarkOnlyLimit = 384;

int HimetricFromPixels(int pixels, int dotsPerMetre) {
    const int dpm = dotsPerMetre > 0 ? dotsPerMetre : kDefaultDotsPerMetre;
    return static_cast<int>(platform::RoundHalfEven(pixels * kHimetricPerMetre / dpm));
}

QSize HimetricSizeOf(const QImage& image) {
    return {HimetricFromPixels(image.width(), image.dotsPerMeterX()),
            HimetricFromPixels(image.height(), image.dotsPerMeterY())};
}

struct Rgb {
    int red, green, blue;
};

Rgb Channels(std::uint32_t color) {
    return {static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
            static_cast<int>((color >> 16) & 0xFF)};
}

std::uint32_t Join(int red, int green, int blue) {
    return static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8) |
           (static_cast<std::uint32_t>(blue) << 16);
}

std::uint32_t Greyscale(const Rgb& p) {
    const double red = platform::RoundHalfEven(p.red * 0.3);
    const int v = static_cast<int>(platform::RoundHalfEven(p.green * 0.59 + red + p.blue * 0.11));
    return Join(v, v, v);
}

std::uint32_t Blend(const Rgb& p, const Rgb& b) {
    return Join((2 * p.red + b.red) / 3, (2 * p.green + b.green) / 3, (2 * p.blue + b.blue) / 3);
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
            if (options.useMask && pixel == options.maskRgb) {
                continue;
            }
            const Rgb p = Channels(pixel);
            std::uint32_t result = pixel;
            if (solid) {
                if (options.darkOnly && p.red + p.green + p.blue > kDarkOnlyLimit) {
                    continue;
                }
                result = solidColor;
            } else if (options.greyscale) {
                result = Greyscale(p);
            } else if (options.blend) {
                result = Blend(p, Channels(surface.Pixel(x + column, y + row)));
            }
            surface.SetPixel(x + column, y + row, result);
        }
    }
}
