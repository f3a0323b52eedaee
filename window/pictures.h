#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

// The window's own pictures, drawn once into images that the build stores as
// resources: the background, the program icon and the link cursor.
namespace window {

// The size of the background picture Image1 (9345 x 9000 twips).
inline constexpr QSize kBackgroundSize{623, 600};
inline constexpr int kLinkCursorSize = 32;
// The tip of the pointing finger.
inline constexpr QPoint kLinkCursorHotSpot{12, 1};

QImage DrawBackground();
QImage DrawProgramIcon(int size);
QImage DrawLinkCursor();

}  // namespace window
