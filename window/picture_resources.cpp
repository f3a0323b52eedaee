#include "window/picture_resources.h"

#include <QPixmap>

#include "window/pictures.h"

namespace window {

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : kIconSizes) {
        icon.addFile(ResourcePath(IconFile(size)), QSize(size, size));
    }
    return icon;
}

QCursor LinkCursor() {
    const QPixmap hand(ResourcePath(kLinkCursorFile));
    if (hand.isNull()) {
        return QCursor(Qt::PointingHandCursor);
    }
    return QCursor(hand, kLinkCursorHotSpot.x(), kLinkCursorHotSpot.y());
}

}  // namespace window
