#pragma once

#include <QFont>
#include <QString>
#include <cmath>

#include "platform/font_families.h"

// Fonts of the window's layout, sized in pixels so that text keeps its place
// in the pixel layout whatever the screen reports.
namespace window {

// A point at 96 pixels per inch.
inline constexpr double kPixelsPerPoint = 96.0 / 72.0;

// Families the system lacks resolve through the one font table, as the
// owner-drawn controls' fonts do, so that labels and buttons share a typeface.
inline QFont LayoutFont(const QString& family, double points, bool bold = false,
                        bool underline = false) {
    QFont font = platform::WithFamily(QFont(), family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(std::lround(points * kPixelsPerPoint)));
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

}  // namespace window
