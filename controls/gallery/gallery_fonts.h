#pragma once

#include <QFont>
#include <QString>

#include "platform/raster_surface.h"

// The gallery draws its buttons in the font the main window stores with its
// own, so that its pictures show what the window shows.
inline QFont GalleryButtonFont() {
    QFont font = platform::ControlFont(QStringLiteral("MS Sans Serif"), 8.25);
    font.setBold(true);
    return font;
}
