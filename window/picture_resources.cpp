#include "window/picture_resources.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <map>

#include "window/pictures.h"

namespace window {
namespace {

// The window and the application each hold the icon, and the desktop asks for
// a few small sizes only: decoding all seven stored sizes up front was a good
// part of the start.
class ProgramIconEngine : public QIconEngine {
  public:
    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }
    QString key() const override { return QStringLiteral("QuorvaneProgramIcon"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : kWindowIconSizes) {
            sizes << QSize(size, size);
        }
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const int side = std::min(size.width(), size.height());
        if (side <= 0) {
            return {};
        }
        QPixmap shown = Stored(side);
        if (shown.width() != side) {
            shown = shown.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        // The greyed and selected looks are Qt's usual ones.
        return mode == QIcon::Normal ? shown : QIcon(shown).pixmap(shown.size(), mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

  private:
    // The smallest stored size that is not smaller than side, else the largest.
    QPixmap Stored(int side) {
        const auto larger = std::find_if(kIconSizes.begin(), kIconSizes.end(),
                                         [side](int stored) { return stored >= side; });
        const int stored = larger == kIconSizes.end() ? kIconSizes.back() : *larger;
        auto [place, added] = decoded_.try_emplace(stored);
        if (added) {
            place->second.load(ResourcePath(IconFile(stored)));
        }
        return place->second;
    }

    std::map<int, QPixmap> decoded_;
};

}  // namespace

QIcon ProgramIcon() {
    return QIcon(new ProgramIconEngine);
}

QCursor LinkCursor() {
    const QPixmap hand(ResourcePath(kLinkCursorFile));
    if (hand.isNull()) {
        return QCursor(Qt::PointingHandCursor);
    }
    return QCursor(hand, kLinkCursorHotSpot.x(), kLinkCursorHotSpot.y());
}

}  // namespace window
