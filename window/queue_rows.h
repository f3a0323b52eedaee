#pragma once

#include <QTreeWidget>

// The rows of the queue panel: the user reorders them by dragging and
// removes the current one with Delete. Both are asked for through signals;
// the rows themselves move or go only when the queue has changed.
namespace window {

class QueueRows : public QTreeWidget {
    Q_OBJECT
  public:
    explicit QueueRows(QWidget* parent);

    // What a drop at position (in the viewport) does: asks to move the row
    // data carries there. False when data carries no row of this list.
    bool DropRow(const QMimeData& data, const QPoint& position);

  signals:
    void RemoveRequested(int index);
    // to counts places in the list as it stands after the move.
    void MoveRequested(int from, int to);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Only a row of this list is taken; files dragged in from outside go on
    // to the window, which adds them.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // The row a drag of this list carries, or -1 for anything else.
    int DraggedRow(const QMimeData& data) const;
    // Where a drop at position puts a row, counted in the list as it stands.
    int InsertionPlace(const QPoint& position) const;
};

}  // namespace window
