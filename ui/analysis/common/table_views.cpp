/*
 * Gives the tables limited repainting, copy keys, a shared set-up and the text that Copy takes. In
 * FramedTableView each paint starts a clock that dataChanged reads, to pass a change on at once or
 * leave it to one timer. For copying, copiedBlock picks the rows and columns and copiedText asks
 * the TableText callbacks for their fields.
 */
#include "ui/analysis/common/table_views.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTimer>

namespace gainwise::ui {

// A change that comes 5 ms after a paint waits 11 ms; further changes in that time are dropped, as
// the timer then reports the whole table. A view not yet painted counts as a full frame old, so
// its change passes at once.
void FramedTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    if (framePending_) return;  // the whole table is painted when the frame comes
    const qint64 since = lastPaint_.isValid() ? lastPaint_.elapsed() : kFrameMs;
    if (since >= kFrameMs) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    framePending_ = true;
    QTimer::singleShot(kFrameMs - since, this, [this] {
        framePending_ = false;
        // The model may have been emptied while the timer ran, and then there is no first or last
        // cell to name.
        if (model()->rowCount() > 0 && model()->columnCount() > 0)
            QTableView::dataChanged(model()->index(0, 0),
                                    model()->index(model()->rowCount() - 1, model()->columnCount() - 1), {});
    });
}

void FramedTableView::paintEvent(QPaintEvent* event) {
    lastPaint_.start();
    QTableView::paintEvent(event);
}

void CopyKeysTableView::keyPressEvent(QKeyEvent* event) {
    // With no onCopy set, the key falls through to Qt's own copying.
    if (event->matches(QKeySequence::Copy) && onCopy) {
        onCopy();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void setUpReadOnlyTable(QTableView* view, int rowHeight, const QString& cornerName) {
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setTabKeyNavigation(false);
    view->setWordWrap(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    for (QAbstractButton* corner : view->findChildren<QAbstractButton*>()) corner->setAccessibleName(cornerName);
}

// The block is the full crossing of rows and columns: selecting (0,1) and (2,3) gives rows 0 and 2
// with columns 1 and 3, so four cells. The sets put them in ascending order and drop repeats.
CopiedBlock copiedBlock(const QAbstractItemView* view) {
    CopiedBlock block;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
        block.rows.insert(index.row());
        block.columns.insert(index.column());
    }
    if (block.rows.empty()) {
        for (int row = 0; row < view->model()->rowCount(); ++row) block.rows.insert(row);
        for (int column = 0; column < view->model()->columnCount(); ++column) block.columns.insert(column);
    }
    return block;
}

// Cells line up under their headings only if rowHeadings gives as many fields as corner has.
QString copiedText(const QAbstractItemView* view, const TableText& table) {
    const auto [rows, columns] = copiedBlock(view);
    QString text = table.corner.join(QLatin1Char('\t'));
    for (int column : columns) text += QLatin1Char('\t') + table.columnHeading(column);
    text += QLatin1Char('\n');
    for (int row : rows) {
        const QStringList headings = table.rowHeadings(row);
        if (headings.isEmpty()) continue;
        text += headings.join(QLatin1Char('\t'));
        for (int column : columns) text += QLatin1Char('\t') + table.cell(row, column);
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace gainwise::ui
