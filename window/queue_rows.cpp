/*
 * Turns drags and the Delete key into requests by row index. The base class starts the drag and
 * encodes the row; DraggedRow decodes it again, and InsertionPlace finds the gap under the
 * pointer. DropRow joins the two into a MoveRequested and leaves the rows untouched.
 */
#include "window/queue_rows.h"

#include <QDataStream>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace window {

QueueRows::QueueRows(QWidget* parent) : QTreeWidget(parent) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDropIndicatorShown(true);
    viewport()->setAcceptDrops(true);
}

void QueueRows::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier &&
        currentItem() != nullptr) {
        emit RemoveRequested(indexOfTopLevelItem(currentItem()));
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void QueueRows::dragEnterEvent(QDragEnterEvent* event) {
    if (DraggedRow(*event->mimeData()) < 0) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
}

void QueueRows::dragMoveEvent(QDragMoveEvent* event) {
    if (DraggedRow(*event->mimeData()) < 0) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);
}

void QueueRows::dropEvent(QDropEvent* event) {
    if (!DropRow(*event->mimeData(), event->position().toPoint())) {
        event->ignore();
        return;
    }
    // Taken as a copy: a move would have the view remove the dragged row itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The base class's dropEvent is not called, so the view's dragging state is ended here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

bool QueueRows::DropRow(const QMimeData& data, const QPoint& position) {
    const int from = DraggedRow(data);
    if (from < 0) {
        return false;
    }
    const int place = InsertionPlace(position);
    // Taking the row out shifts those after it up by one: from 1 to gap 4 means place 3. For row
    // 2, gaps 2 and 3 both give 2, so nothing is asked, yet the drop counts as taken.
    const int to = place > from ? place - 1 : place;
    if (to != from) {
        emit MoveRequested(from, to);
    }
    return true;
}

int QueueRows::DraggedRow(const QMimeData& data) const {
    const QStringList formats = model()->mimeTypes();
    if (formats.isEmpty() || !data.hasFormat(formats.front())) {
        return -1;
    }
    QByteArray encoded = data.data(formats.front());
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    int row = -1;
    int column = -1;
    QMap<int, QVariant> roles;
    // Reads the first encoded cell, which is enough since the cells of one row share its number.
    stream >> row >> column >> roles;
    if (stream.status() != QDataStream::Ok || row < 0 || row >= topLevelItemCount()) {
        return -1;
    }
    return row;
}

int QueueRows::InsertionPlace(const QPoint& position) const {
    QTreeWidgetItem* target = itemAt(position);
    if (target == nullptr) {
        return topLevelItemCount();
    }
    // From the row's middle down, the gap is the one below it.
    const bool below = position.y() >= visualItemRect(target).center().y();
    return indexOfTopLevelItem(target) + (below ? 1 : 0);
}

}  // namespace window
