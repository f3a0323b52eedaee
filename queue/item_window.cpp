/*
 * Answers the preset routine from the item's request; a later message replaces the earlier one,
 * and title and icon are dropped.
 */
#include "queue/item_window.h"

#include <QFileInfo>

namespace queue {

QString ItemWindow::FileTitle() const {
    return QFileInfo(request_.input).fileName();
}

void ItemWindow::ShowMessage(const QString& text, const QString&, presets::MessageIcon) {
    messageShown_ = true;
    message_ = text;
}

}  // namespace queue
