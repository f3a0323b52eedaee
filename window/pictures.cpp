/*
 * Paints the background, the program icon and the link cursor from fixed coordinates. Each Draw
 * function makes an image, turns on antialiasing and calls its helpers from back to front, so
 * their order decides what covers what. The background is laid out for a larger picture than is
 * stored, the icon on a scaled grid, and the cursor directly in pixels.
 */
#include "window/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace window {
namespace {

// The background lies 8 pixels above the window's client area.
constexpr int kBackgroundOffset = 8;
// 60 + 8 = 68, exactly the height of the drawn part.
constexpr int kHeaderBottom = 60 + kBackgroundOffset;
static_assert(kBackgroundDrawnSize.height() >= kHeaderBottom, "the header is drawn whole");

const QColor kPageWhite(255, 255, 255);
const QColor kHeaderTop(226, 234, 251);
const QColor kWaveLight(236, 241, 252);
const QColor kWaveDeep(214, 225, 248);

void drawPage(QPainter& painter, const QSize& size) {
    painter.fillRect(QRect(QPoint(0, 0), size), kPageWhite);
}

// Fades to the page's own white at kHeaderBottom, so no edge shows where the wash ends.
void drawHeaderWash(QPainter& painter, const QSize& size) {
    QLinearGradient wash(0, 0, 0, kHeaderBottom);
    wash.setColorAt(0.0, kHeaderTop);
    wash.setColorAt(1.0, kPageWhite);
    painter.fillRect(QRect(0, 0, size.width(), kHeaderBottom), wash);
}

// Two soft swells that run out under the link row.
void drawHeaderWaves(QPainter& painter, const QSize& size) {
    const qreal w = size.width();
    QPainterPath light;
    // The curve is the lower edge, from y 30 at the left to y 22 at the right; the lines then
    // close the shape along the top.
    light.moveTo(0, 30);
    light.cubicTo(w * 0.25, 12, w * 0.45, 56, w, 22);
    light.lineTo(w, 0);
    light.lineTo(0, 0);
    light.closeSubpath();
    painter.fillPath(light, kWaveLight);

    // Painted second and ending higher (16 to 8), so a band of the light swell stays visible
    // beneath it.
    QPainterPath deep;
    deep.moveTo(0, 16);
    deep.cubicTo(w * 0.3, 2, w * 0.5, 36, w, 8);
    deep.lineTo(w, 0);
    deep.lineTo(0, 0);
    deep.closeSubpath();
    painter.fillPath(deep, kWaveDeep);
}

// The icon is drawn on a 256-unit grid and scaled to the wanted size.
constexpr qreal kIconGrid = 256.0;

void drawIconTile(QPainter& painter) {
    QLinearGradient face(0, 0, 0, kIconGrid);
    face.setColorAt(0.0, QColor(86, 130, 210));
    face.setColorAt(1.0, QColor(40, 74, 148));
    // This pen setting also holds for the strip and the arrow, which set only brushes; the tile
    // must therefore be drawn first.
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 52, 52);
}

void drawFilmStrip(QPainter& painter) {
    const QRectF strip(44, 56, 100, 144);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRoundedRect(strip, 12, 12);
    painter.setBrush(QColor(40, 74, 148));
    for (int hole = 0; hole < 5; ++hole) {
        // Holes start at y 70, 95, 120, 145 and 170; the last ends at 184, inside the strip's
        // bottom at 200.
        const qreal y = strip.top() + 14 + hole * 25;
        painter.drawRoundedRect(QRectF(strip.left() + 9, y, 14, 14), 3, 3);
        painter.drawRoundedRect(QRectF(strip.right() - 23, y, 14, 14), 3, 3);
    }
    painter.setBrush(QColor(255, 196, 92));
    // Spans x 76 to 112, leaving 9 units to the holes on either side, which end at 67 and begin at
    // 121.
    painter.drawRect(QRectF(strip.left() + 32, strip.top() + 16, 36, 112));
}

void drawConvertArrow(QPainter& painter) {
    QPainterPath arrow;
    // Symmetric about y 128, the middle of the grid, and starting 6 units right of the strip's
    // edge at 144.
    arrow.moveTo(150, 104);
    arrow.lineTo(176, 104);
    arrow.lineTo(176, 76);
    arrow.lineTo(224, 128);
    arrow.lineTo(176, 180);
    arrow.lineTo(176, 152);
    arrow.lineTo(150, 152);
    arrow.closeSubpath();
    painter.setBrush(QColor(255, 255, 255));
    painter.drawPath(arrow);
}

// A hand with its index finger raised, built from rounded pieces.
QPainterPath HandOutline() {
    QPainterPath finger;
    finger.addRoundedRect(QRectF(9.5, 0.5, 6, 17), 3, 3);
    QPainterPath fist;
    fist.addRoundedRect(QRectF(8.5, 11.5, 17, 17), 4, 4);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(3.5, 14.5, 9, 7), 3.5, 3.5);
    // Uniting the overlapping pieces removes their inner edges, so the pen strokes one outer
    // contour. At half-pixel coordinates a stroke one pixel wide covers whole pixels on the
    // straight parts.
    return finger.united(fist).united(thumb).simplified();
}

void drawHand(QPainter& painter) {
    painter.setPen(QPen(QColor(0, 0, 0), 1.0));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawPath(HandOutline());
}

void drawKnuckles(QPainter& painter) {
    painter.setPen(QPen(QColor(0, 0, 0), 1.0));
    // The lines lie within the fist, so they have to be drawn after its white fill.
    for (const qreal x : {15.5, 18.5, 21.5}) {
        painter.drawLine(QPointF(x, 12), QPointF(x, 17));
    }
}

}  // namespace

QImage DrawBackground() {
    QImage image(kBackgroundDrawnSize, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A new QImage has undefined pixels; this fill sets them all before the header is painted.
    drawPage(painter, kBackgroundDrawnSize);
    // Laid out on the whole picture, so the curves keep their shape.
    drawHeaderWash(painter, kBackgroundSize);
    drawHeaderWaves(painter, kBackgroundSize);
    return image;
}

QImage DrawProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 64 the factor is 0.25, so the tile from 8 to 248 lands on 2 to 62.
    painter.scale(size / kIconGrid, size / kIconGrid);
    drawIconTile(painter);
    drawFilmStrip(painter);
    drawConvertArrow(painter);
    return image;
}

QImage DrawLinkCursor() {
    QImage image(kLinkCursorSize, kLinkCursorSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawHand(painter);
    drawKnuckles(painter);
    return image;
}

}  // namespace window
