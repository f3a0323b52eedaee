#pragma once

#include <QRect>
#include <cmath>

// The window is laid out in twips (1/1440 inch). At 96 pixels per inch a pixel
// is 15 twips.
namespace window {

inline constexpr double kTwipsPerPixel = 15.0;

inline int TwipsToPixels(int twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

// Left, top, width and height in twips, relative to the container.
struct TwipRect {
    int Left;
    int Top;
    int Width;
    int Height;
};

inline QRect ToPixels(const TwipRect& rect) {
    return QRect(TwipsToPixels(rect.Left), TwipsToPixels(rect.Top), TwipsToPixels(rect.Width),
                 TwipsToPixels(rect.Height));
}

}  // namespace window
