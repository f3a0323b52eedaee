#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

// The window's own pictures, drawn once into images that the build stores as
// resources: the background, the program icon and the link cursor.
namespace window {

// The size of the background picture Image1 (9345 x 9000 twips).
inline constexpr QSize kBackgroundSize{623, 600};
// The part of it that is ever seen and not plain white: as wide as the window
// at its widest (7695 twips), down to the end of the header; below it the
// window's own white shows. Only this part is stored and decoded.
inline constexpr QSize kBackgroundDrawnSize{513, 68};
inline constexpr int kLinkCursorSize = 32;
// The tip of the pointing finger.
inline constexpr QPoint kLinkCursorHotSpot{12, 1};

// The drawn part of the background, its curves laid out for the whole picture.
QImage DrawBackground();
QImage DrawProgramIcon(int size);
QImage DrawLinkCursor();

}  // namespace window
