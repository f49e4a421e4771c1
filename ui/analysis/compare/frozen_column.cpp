/*
 * Lays a second view over the table and decides, at each sideways scroll, resize or column change,
 * whether it is needed and at which edge. The constructor shares the table's model and selection
 * and wires the signals. From then on place() shows, moves or hides the view, and keepInSight()
 * scrolls the table when the current cell would lie beneath it. Both ask column_() afresh each
 * time.
 */
#include "ui/analysis/compare/frozen_column.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <utility>

#include "ui/analysis/common/table_views.h"

namespace gainwise::ui {

FrozenColumn::FrozenColumn(QTableView* table, std::function<int()> column, const QString& name)
    : QTableView(table), table_(table), column_(std::move(column)) {
    setAccessibleName(name);
    setFocusPolicy(Qt::NoFocus);
    setModel(table->model());
    // Must follow setModel, which gives the view a selection model of its own.
    setSelectionModel(table->selectionModel());
    setUpReadOnlyTable(this, table->verticalHeader()->defaultSectionSize(), name);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    hide();
    // Sideways by pixels, so that the columns slide under the frozen one rather than jump.
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tied both ways, so scrolling over either view moves both; the echo ends because setValue
    // emits nothing when the value is unchanged.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, table->verticalScrollBar(), &QScrollBar::setValue);
    const auto placed = [this] { place(); };
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, placed);
    connect(table->horizontalScrollBar(), &QScrollBar::rangeChanged, this, placed);
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, placed);
    connect(table->horizontalHeader(), &QHeaderView::geometriesChanged, this, placed);
    QAbstractItemModel* rows = table->model();
    connect(rows, &QAbstractItemModel::modelReset, this, placed);
    connect(rows, &QAbstractItemModel::columnsInserted, this, placed);
    connect(rows, &QAbstractItemModel::columnsRemoved, this, placed);
    connect(rows, &QAbstractItemModel::layoutChanged, this, placed);
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { keepInSight(current); });
}

void FrozenColumn::keepInSight(const QModelIndex& current) {
    if (!isVisible() || !current.isValid() || current.column() == column_()) return;
    const int left = table_->columnViewportPosition(current.column());
    const int right = left + table_->columnWidth(current.column());
    // The geometry is in the table's coordinates, while column positions count from its viewport,
    // hence the shift.
    const QRect over = geometry().translated(-table_->viewport()->x(), 0);
    QScrollBar* bar = table_->horizontalScrollBar();
    // With the frozen column over pixels 0 to 79 and the cell starting at 50, the table scrolls
    // back by 80 - 50 = 30.
    if (over.left() == 0 && left < over.right() + 1)
        bar->setValue(bar->value() - (over.right() + 1 - left));
    else if (over.left() > 0 && right > over.left())
        bar->setValue(bar->value() + (right - over.left()));
}

void FrozenColumn::place() {
    const int frozen = column_();
    const int columns = model()->columnCount();
    if (frozen < 0 || frozen >= columns) {
        hide();
        return;
    }
    const QRect viewport = table_->viewport()->geometry();
    const int left = table_->columnViewportPosition(frozen);
    const int width = table_->columnWidth(frozen);
    // A column cut by even one pixel counts as out of view: in a viewport of 400, one 80 wide at
    // 350 ends at 430 and is shown at x = 320.
    if (width >= viewport.width() || (left >= 0 && left + width <= viewport.width())) {
        hide();  // in view where it stands, or nothing else would show beside it
        return;
    }
    // Scrolled past on the left: over the left edge; not reached yet on the right: the right one.
    const int x = left < 0 ? 0 : viewport.width() - width;
    // Done at each placing, as a reset or inserted columns may have changed which ones exist.
    for (int column = 0; column < columns; ++column) setColumnHidden(column, column != frozen);
    setColumnWidth(frozen, width);
    const int header = table_->horizontalHeader()->height();
    horizontalHeader()->setFixedHeight(header);
    // Starts one header's height above the viewport, so that headings and rows line up with the
    // table's.
    setGeometry(viewport.x() + x, viewport.y() - header, width, viewport.height() + header);
    verticalScrollBar()->setValue(table_->verticalScrollBar()->value());
    show();
    raise();
}

}  // namespace gainwise::ui

#include "moc_frozen_column.cpp"
