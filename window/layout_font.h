#pragma once

#include <QFont>
#include <QString>
#include <cmath>

// Fonts of the window's layout, sized in pixels so that text keeps its place
// in the pixel layout whatever the screen reports.
namespace window {

// A point at 96 pixels per inch.
inline constexpr double kPixelsPerPoint = 96.0 / 72.0;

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
