#pragma once

#include <QImage>
#include <QString>

// A white sheet of fixed size on which a gallery section places its pictures
// and their labels before it is saved as a PNG.
class GallerySheet {
  public:
    GallerySheet(int width, int height);

    void Place(int x, int y, const QImage& picture);
    // Black text whose top-left corner lies at (x, y).
    void Label(int x, int y, const QString& text);
    bool Save(const QString& path) const;

    static constexpr int kLabelHeight = 14;

  private:
    QImage sheet_;
};
