/*
 * Keeps one image and draws on it with a painter made for each call, so pictures and labels may
 * come in any order, later ones covering earlier ones, and saving writes whatever has been drawn
 * so far.
 */
#include "controls/gallery/gallery_sheet.h"

#include <QPainter>

#include "platform/raster_surface.h"

GallerySheet::GallerySheet(int width, int height) : sheet_(width, height, QImage::Format_RGB32) {
    // Qt turns point sizes into pixels by the image's resolution, so this has to be set before any
    // label is drawn.
    sheet_.setDotsPerMeterX(platform::kSurfaceDotsPerMeter);
    sheet_.setDotsPerMeterY(platform::kSurfaceDotsPerMeter);
    sheet_.fill(Qt::white);
}

void GallerySheet::Place(int x, int y, const QImage& picture) {
    QPainter painter(&sheet_);
    painter.drawImage(x, y, picture);
}

void GallerySheet::Label(int x, int y, const QString& text) {
    QPainter painter(&sheet_);
    painter.setFont(platform::ControlFont());
    painter.setPen(Qt::black);
    painter.drawText(QRect(x, y, sheet_.width() - x, kLabelHeight), Qt::AlignLeft | Qt::AlignTop,
                     text);
}

bool GallerySheet::Save(const QString& path) const {
    return sheet_.save(path, "PNG");
}
