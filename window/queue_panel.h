#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "engine/conversion.h"
#include "queue/queue_item.h"
#include "window/form_widgets.h"
#include "window/queue_rows.h"

class Button;
class QMenu;
class QSpinBox;
class QTreeWidgetItem;

// The panel below the progress bar that lists the files of a queue.
namespace window {

// One row per file: its name, its state and its percentage, the full paths
// and any failure reason in the row's tooltip. The rows follow the queue's
// indexes; the panel asks for changes through its signals and never changes
// the queue itself.
class QueuePanel : public Panel {
    Q_OBJECT
  public:
    enum Column { NameColumn, StateColumn, PercentColumn };

    explicit QueuePanel(QWidget* parent);

    void InsertRow(int index, const engine::Conversion& item);
    void UpdateRow(int index, const engine::Conversion& item);
    void RemoveRow(int index);
    // The row follows its item; it stays the current one.
    void MoveRow(int from, int to);
    // What the row's file is, shown under the row's tooltip from now on.
    void SetRowDescription(int index, const QString& description);

    // The field that sets how many files convert at once.
    void SetParallelRuns(int runs);
    int ParallelRuns() const;

    QTreeWidget* Rows() const { return rows_; }
    QSpinBox* RunsField() const { return runs_; }
    // "Remove" takes the current row away, "Clear" the finished ones (every
    // one while nothing converts).
    Button* RemoveButton() const { return remove_; }
    Button* ClearButton() const { return clear_; }
    // The context menu of a row: "Pause" or "Resume" while it converts or is
    // paused, "Open Containing Folder" and "Remove".
    std::unique_ptr<QMenu> RowMenu(int index);

  signals:
    void OpenResult(int index);
    void OpenFolder(int index);
    void RemoveItem(int index);
    void MoveItem(int from, int to);
    void ClearItems();
    void PauseItem(int index);
    void ResumeItem(int index);
    void ParallelRunsChanged(int runs);

  private:
    void ShowRowMenu(const QPoint& position);
    void RemoveCurrent();
    // "Remove" is offered for a current row that is not converting.
    void UpdateRemoveButton();

    QueueRows* rows_;
    QSpinBox* runs_;
    Button* remove_;
    Button* clear_;
};

// "Waiting", "Converting", "Paused", "Done", "Failed", "Cancelled", "Refused",
// "Skipped", "Missing".
QString StateText(queue::ItemState state);
// The state column: StateText, or "Interrupted" for a file that waits again
// because its run was cut off.
QString RowStateText(const engine::Conversion& item);
// "42%" while the part is known, "100%" when done, else nothing.
QString PercentText(const engine::Conversion& item);
// The input, the result and the reason, one a line.
QString RowToolTip(const engine::Conversion& item);

}  // namespace window
