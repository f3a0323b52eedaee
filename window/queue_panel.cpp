/*
 * Builds the list of queued files and turns each conversion into the text, colour and tooltip of a
 * row. FillRow is the one place that writes a conversion into a row, and it also leaves the state
 * and the tooltip text in the row's data roles. The button, the menu and the double-click read
 * those roles, so they need no access to the queue. User actions leave as signals carrying a row
 * index, and the rows change when the owner calls InsertRow, UpdateRow, RemoveRow or MoveRow.
 * Those calls must follow the queue's own order, since the index is the only tie between a row and
 * its item.
 */
#include "window/queue_panel.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "platform/color_value.h"
#include "queue/parallel_runs.h"
#include "window/form1_layout.h"
#include "window/plain_tooltip.h"
#include "window/queue_rows.h"

namespace window {
namespace {

using namespace layout;

// The upper end of the "At once" field. The spin box pulls larger values down to it, so
// SetParallelRuns(100) shows 64.
constexpr int kMostParallelRuns = 64;

// Changes three roles in a copy of the widget's palette, so its other colours stay as they were.
void PaintWhite(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Highlight, platform::ToQColor(kProgressColor));
    widget.setPalette(palette);
}

// A cell's text with the margins the view draws around it.
int CellWidth(const QTreeWidget& rows, const QString& text) {
    // The style's margin and one pixel more, on both sides: a metric of 2 gives a margin of 3 and
    // adds 6 to the text's width.
    const int margin = rows.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &rows) + 1;
    return rows.fontMetrics().horizontalAdvance(text) + 2 * margin;
}

// Measures every text the state column can show, in the font the rows have now. The column is
// fixed, so a new state must be added to this list too, or its text may be cut off.
int StateColumnWidth(const QTreeWidget& rows) {
    using queue::ItemState;
    int widest = 0;
    for (const ItemState state : {ItemState::Waiting, ItemState::Running, ItemState::Paused,
                                  ItemState::Done, ItemState::Failed, ItemState::Cancelled,
                                  ItemState::Skipped, ItemState::Refused, ItemState::Missing}) {
        widest = std::max(widest, CellWidth(rows, StateText(state)));
    }
    // A restored run that was cut off.
    return std::max(widest, CellWidth(rows, QStringLiteral("Interrupted")));
}

QueueRows* MakeRows(QWidget* parent) {
    auto* rows = new QueueRows(parent);
    rows->setObjectName(QStringLiteral("QueueRows"));
    rows->setGeometry(ToPixels(kQueueRows));
    rows->setColumnCount(3);
    rows->setHeaderHidden(true);
    rows->setRootIsDecorated(false);
    rows->setUniformRowHeights(true);
    rows->setFrameShape(QFrame::NoFrame);
    rows->setSelectionMode(QAbstractItemView::SingleSelection);
    rows->setContextMenuPolicy(Qt::CustomContextMenu);
    // Set before the columns are sized below, since CellWidth measures with this font.
    rows->setFont(LayoutFont(QStringLiteral("Arial"), 8.25));
    QHeaderView* header = rows->header();
    // Otherwise the last column, the percentage, would take the spare width that is meant for the
    // name.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QueuePanel::NameColumn, QHeaderView::Stretch);
    // As wide as their widest text can be: sizing them to their contents
    // measured every row at each change, seconds for a cancelled thousand.
    header->setSectionResizeMode(QueuePanel::StateColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(QueuePanel::PercentColumn, QHeaderView::Fixed);
    header->resizeSection(QueuePanel::StateColumn, StateColumnWidth(*rows));
    header->resizeSection(QueuePanel::PercentColumn, CellWidth(*rows, QStringLiteral("100%")));
    PaintWhite(*rows);
    return rows;
}

// The range starts at kFollowTheWork, and the spin box shows its special text only at the minimum.
// The two have to stay the same value for "Auto" to mean that.
QSpinBox* MakeRunsField(QWidget* parent) {
    auto* runs = new QSpinBox(parent);
    runs->setObjectName(QStringLiteral("ParallelRuns"));
    runs->setGeometry(ToPixels(kQueueRunsField));
    runs->setRange(queue::kFollowTheWork, kMostParallelRuns);
    // Left at its lowest, the number follows the work (see parallel_runs.h).
    runs->setSpecialValueText(QStringLiteral("Auto"));
    runs->setFont(LayoutFont(QStringLiteral("Arial"), 8.25));
    return runs;
}

// What the file is, once the converter tool has told (see SetRowDescription).
constexpr int kDescriptionRole = Qt::UserRole + 1;
// The tooltip without the description, kept so that SetRowDescription can build the whole again
// without the conversion.
constexpr int kRowTipRole = Qt::UserRole + 2;

// Joins the two parts, the description last, and sets the result on all three columns, so the
// tooltip is the same wherever the pointer rests on the row. With no description there is no
// trailing line break.
void ShowToolTip(QTreeWidgetItem& row, const QString& rowTip) {
    const QString description = row.data(QueuePanel::NameColumn, kDescriptionRole).toString();
    const QString tip = description.isEmpty() ? rowTip : rowTip + u'\n' + description;
    for (int column = 0; column < 3; ++column) {
        row.setToolTip(column, PlainToolTip(tip));
    }
}

// Writes everything the row shows afresh on each call, but leaves kDescriptionRole alone: a
// description set earlier survives every later update and is added to the new tooltip.
void FillRow(QTreeWidgetItem& row, const engine::Conversion& item) {
    row.setText(QueuePanel::NameColumn, QFileInfo(item.Request().input).fileName());
    row.setText(QueuePanel::StateColumn, RowStateText(item));
    row.setText(QueuePanel::PercentColumn, PercentText(item));
    row.setTextAlignment(QueuePanel::PercentColumn, Qt::AlignRight | Qt::AlignVCenter);
    row.setData(QueuePanel::NameColumn, kRowTipRole, RowToolTip(item));
    ShowToolTip(row, RowToolTip(item));
    const bool failed =
        item.State() == queue::ItemState::Failed || item.State() == queue::ItemState::Refused;
    // Set in both cases, so a row that was red loses the colour once its item is no longer failed
    // or refused.
    row.setForeground(QueuePanel::StateColumn,
                      failed ? QColor(Qt::red) : platform::ToQColor(kHeadingColor));
    // What a double-click or the menu may ask for.
    row.setData(QueuePanel::NameColumn, Qt::UserRole, item.State() == queue::ItemState::Done);
    // UpdateRemoveButton and RowMenu turn this number back into an ItemState.
    row.setData(QueuePanel::StateColumn, Qt::UserRole, int(item.State()));
}

}  // namespace

QueuePanel::QueuePanel(QWidget* parent)
    : Panel(parent, kPanelLineColor, AllSides),
      rows_(MakeRows(this)),
      runs_(MakeRunsField(this)),
      remove_(MakeButton(this, kQueueRemove, QStringLiteral("&Remove"), QStringLiteral("Remove"))),
      clear_(MakeButton(this, kQueueClear, QStringLiteral("C&lear"), QStringLiteral("Clear"))) {
    setObjectName(QStringLiteral("QueuePanel"));
    setFont(LayoutFont(QStringLiteral("Arial"), 8.25, true));
    auto* heading = new CaptionLabel(this);
    heading->setGeometry(ToPixels(kQueueHeading));
    heading->setText(QStringLiteral("Files"));
    heading->setColor(kHeadingColor);
    auto* runsLabel = new CaptionLabel(this, Qt::AlignRight | Qt::AlignVCenter);
    runsLabel->setGeometry(ToPixels(kQueueRunsLabel));
    runsLabel->setText(QStringLiteral("At once"));

    // Double-clicks on rows that are not done are dropped here, by the flag FillRow stored.
    connect(rows_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row, int) {
        if (row->data(NameColumn, Qt::UserRole).toBool()) {
            emit OpenResult(rows_->indexOfTopLevelItem(row));
        }
    });
    connect(rows_, &QWidget::customContextMenuRequested, this, &QueuePanel::ShowRowMenu);
    connect(runs_, &QSpinBox::valueChanged, this, &QueuePanel::ParallelRunsChanged);
    connect(rows_, &QueueRows::RemoveRequested, this, &QueuePanel::RemoveItem);
    connect(rows_, &QueueRows::MoveRequested, this, &QueuePanel::MoveItem);
    connect(rows_, &QTreeWidget::currentItemChanged, this, &QueuePanel::UpdateRemoveButton);
    connect(remove_, &Button::Click, this, &QueuePanel::RemoveCurrent);
    connect(clear_, &Button::Click, this, &QueuePanel::ClearItems);
    // No row is current yet, so this starts the button off disabled.
    UpdateRemoveButton();
}

// The row is filled before it joins the tree, so the view sees one insertion instead of a change
// for each cell. The tree owns it from then on.
void QueuePanel::InsertRow(int index, const engine::Conversion& item) {
    auto* row = new QTreeWidgetItem;
    FillRow(*row, item);
    rows_->insertTopLevelItem(index, row);
}

// An index without a row is ignored. A new state does not change which row is current, so no
// signal would refresh "Remove"; that is done here when the current row is the one updated.
void QueuePanel::UpdateRow(int index, const engine::Conversion& item) {
    if (QTreeWidgetItem* row = rows_->topLevelItem(index)) {
        FillRow(*row, item);
        if (row == rows_->currentItem()) {
            UpdateRemoveButton();
        }
    }
}

// Works before or after an UpdateRow: the description is stored in the row, and the tooltip is
// rebuilt from the stored first part.
void QueuePanel::SetRowDescription(int index, const QString& description) {
    if (QTreeWidgetItem* row = rows_->topLevelItem(index)) {
        row->setData(NameColumn, kDescriptionRole, description);
        ShowToolTip(*row, row->data(NameColumn, kRowTipRole).toString());
    }
}

// Taking the row out hands it to the caller, hence the delete, which does nothing for an index
// without a row. The button is then set for whichever row is current now, or disabled if none is
// left.
void QueuePanel::RemoveRow(int index) {
    delete rows_->takeTopLevelItem(index);
    UpdateRemoveButton();
}

// The row is taken out first, so "to" counts places in the list without it. With rows A, B, C,
// MoveRow(0, 2) leaves B, C and puts A back at 2: B, C, A. Taking it out also makes it lose its
// place as the current row, which is why that is set again at the end.
void QueuePanel::MoveRow(int from, int to) {
    QTreeWidgetItem* row = rows_->takeTopLevelItem(from);
    if (row == nullptr) {
        return;
    }
    rows_->insertTopLevelItem(to, row);
    rows_->setCurrentItem(row);
}

void QueuePanel::RemoveCurrent() {
    if (QTreeWidgetItem* row = rows_->currentItem()) {
        emit RemoveItem(rows_->indexOfTopLevelItem(row));
    }
}

// Reads the state FillRow stored, so it must run after FillRow. The 0 used when there is no row
// has no effect, because the test below asks for a row first.
void QueuePanel::UpdateRemoveButton() {
    const QTreeWidgetItem* row = rows_->currentItem();
    // A file that converts, or is paused, holds its run: Cancel stops it.
    const auto state =
        queue::ItemState(row == nullptr ? 0 : row->data(StateColumn, Qt::UserRole).toInt());
    remove_->setEnabled(row != nullptr && state != queue::ItemState::Running &&
                        state != queue::ItemState::Paused);
}

// A number that differs from the present one also emits ParallelRunsChanged, just as an edit by
// the user does.
void QueuePanel::SetParallelRuns(int runs) {
    runs_->setValue(runs);
}

// Gives kFollowTheWork while the field shows "Auto".
int QueuePanel::ParallelRuns() const {
    return runs_->value();
}

// The entries depend on the state stored in the row, and each carries the index given here. An
// index without a row gets a menu too. The caller owns the menu and has to keep it alive while it
// is open.
std::unique_ptr<QMenu> QueuePanel::RowMenu(int index) {
    auto menu = std::make_unique<QMenu>(this);
    const QTreeWidgetItem* row = rows_->topLevelItem(index);
    const auto state =
        row ? queue::ItemState(row->data(StateColumn, Qt::UserRole).toInt()) : queue::ItemState{};
    if (state == queue::ItemState::Running) {
        connect(menu->addAction(QStringLiteral("Pause")), &QAction::triggered, this,
                [this, index] { emit PauseItem(index); });
    } else if (state == queue::ItemState::Paused) {
        connect(menu->addAction(QStringLiteral("Resume")), &QAction::triggered, this,
                [this, index] { emit ResumeItem(index); });
    }
    connect(menu->addAction(QStringLiteral("Open Containing Folder")), &QAction::triggered, this,
            [this, index] { emit OpenFolder(index); });
    connect(menu->addAction(QStringLiteral("Remove")), &QAction::triggered, this,
            [this, index] { emit RemoveItem(index); });
    return menu;
}

void QueuePanel::ShowRowMenu(const QPoint& position) {
    QTreeWidgetItem* row = rows_->itemAt(position);
    if (row == nullptr) {
        return;
    }
    // The position is in the viewport's coordinates, as itemAt takes it, so it is the viewport
    // that maps it to the screen. The menu lives until exec returns, at the end of this statement.
    RowMenu(rows_->indexOfTopLevelItem(row))->exec(rows_->viewport()->mapToGlobal(position));
}

// Has no default case, so a compiler can warn when a state is added without a text. Refused leaves
// the switch and shares the final return.
QString StateText(queue::ItemState state) {
    switch (state) {
        case queue::ItemState::Waiting:
            return QStringLiteral("Waiting");
        case queue::ItemState::Running:
            return QStringLiteral("Converting");
        case queue::ItemState::Paused:
            return QStringLiteral("Paused");
        case queue::ItemState::Done:
            return QStringLiteral("Done");
        case queue::ItemState::Failed:
            return QStringLiteral("Failed");
        case queue::ItemState::Cancelled:
            return QStringLiteral("Cancelled");
        case queue::ItemState::Skipped:
            return QStringLiteral("Skipped");
        case queue::ItemState::Missing:
            return QStringLiteral("Missing");
        case queue::ItemState::Refused:
            break;
    }
    return QStringLiteral("Refused");
}

// The reason counts only while the item waits; once it runs again, the usual state text takes
// over.
QString RowStateText(const engine::Conversion& item) {
    if (item.State() == queue::ItemState::Waiting &&
        item.Reason() == QLatin1String(queue::kInterruptedReason)) {
        return QStringLiteral("Interrupted");
    }
    return StateText(item.State());
}

// Done is tested first, so a finished file shows "100%" whatever its last progress said. Otherwise
// the fraction is held between 0 and 1 and rounded down: 0.426 gives "42%" and 0.999 gives "99%",
// not "100%".
QString PercentText(const engine::Conversion& item) {
    if (item.State() == queue::ItemState::Done) {
        return QStringLiteral("100%");
    }
    if (!engine::IsUnderWay(item.State()) || !item.Progress().totalKnown) {
        return QString();
    }
    const double fraction = std::clamp(item.Progress().fraction, 0.0, 1.0);
    return QString::number(int(std::floor(fraction * 100))) + u'%';
}

// Empty parts are left out rather than shown as blank lines, so the text has one to three lines.
QString RowToolTip(const engine::Conversion& item) {
    QStringList lines{item.Request().input};
    if (!item.Destination().isEmpty()) {
        lines << QStringLiteral("\u2192 ") + item.Destination();
    }
    if (!item.Reason().isEmpty()) {
        lines << item.Reason();
    }
    return lines.join(u'\n');
}

}  // namespace window
