#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <cmath>
#include <cstdint>

// The window is laid out in twips (1/1440 inch). At 96 pixels per inch a pixel
// is 15 twips and a point is 20 twips; fonts are sized in pixels so that text
// keeps its place in the pixel layout whatever the screen reports.
namespace window {

inline constexpr double kTwipsPerPixel = 15.0;
inline constexpr double kPixelsPerPoint = 96.0 / 72.0;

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

// A 0x00BBGGRR colour value.
inline QColor ToQColor(std::uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Families the system may lack resolve through fontconfig, "Arial" to its
// metric twin. "MS Sans Serif" first tries Liberation Sans, as narrow as the
// original, so that the path boxes show as much as they did.
inline QFont LayoutFont(const QString& family, double points, bool bold = false,
                        bool underline = false) {
    QFont font(family);
    if (family == u"MS Sans Serif") {
        font.setFamilies({family, QStringLiteral("Liberation Sans")});
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(std::lround(points * kPixelsPerPoint)));
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

}  // namespace window
