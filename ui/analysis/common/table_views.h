// The analysis window's tables: views whose copy keys run the window's Copy, a view that paints
// at most once a frame, the read-only set-up they share, and what Copy takes from them.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <set>

class QAbstractItemView;

namespace gainwise::ui {

// A table view whose copy keys copy what the window's Copy does (the cells with their headings),
// not only the current cell as Qt's own view does.
class CopyKeysTableView : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void()> onCopy;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A CopyKeysTableView that paints changed cells at most once a frame: a dragged bar changes a
// table far more often than a screen can show, and painting a table costs more than computing
// it. The model itself is always up to date.
class FramedTableView : public CopyKeysTableView {
public:
    using CopyKeysTableView::CopyKeysTableView;
    static constexpr qint64 kFrameMs = 16;  // a frame at 60 per second

    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QElapsedTimer lastPaint_;
    bool framePending_ = false;
};

// A table to read and copy from, not to edit: cells are selected in blocks, Tab leaves the table
// (the arrow keys move inside it), a cell keeps to one line, rows are `rowHeight` high and cannot
// be resized, and the corner button is named `cornerName` for screen readers.
void setUpReadOnlyTable(QTableView* view, int rowHeight, const QString& cornerName);

// What Copy takes from a table: the rows and columns of the selected cells, or every row and
// column when no cell is selected.
struct CopiedBlock {
    std::set<int> rows, columns;
};
CopiedBlock copiedBlock(const QAbstractItemView* view);

// A table as Copy puts it on the clipboard.
struct TableText {
    QStringList corner;  // the first fields of the heading line
    std::function<QString(int column)> columnHeading;
    // The fields that head a row of the view; none leaves the row out (a heading among the rows).
    std::function<QStringList(int row)> rowHeadings;
    std::function<QString(int row, int column)> cell;  // as shown; empty where there is no value
};
// The copied block of `view` (see copiedBlock) as lines of tab-separated fields, each ending in a
// line feed: the corner and the columns' headings, then each row's headings and cells.
QString copiedText(const QAbstractItemView* view, const TableText& table);

}  // namespace gainwise::ui
