// A small table of typed values that the user edits in place, for the Market plan tab's weight-price
// table and seasonal index: the cells keep what was typed (read later, as the boxes read typed
// values), a refused cell is tinted and says why, and a block of rows copied from a spreadsheet
// (tab-separated fields, a line a row) is pasted in one go.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <set>
#include <vector>

#include "model/model.h"

namespace gainwise::ui {

class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `fixedRows` rows always (0: as many as the texts have, growing as rows are added or pasted).
    TextTableModel(QStringList columnHeadings, int fixedRows, FormatSettings settings, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Every row's texts, a string a column; shown without sending edited().
    const std::vector<QStringList>& texts() const { return rows_; }
    void setTexts(std::vector<QStringList> rows);
    QString text(int row, int column) const;

    // The user's edits: each sends edited() once.
    void insertEmptyRow(int at);
    void removeRowsAt(const std::set<int>& rows);
    void clearCells(const QModelIndexList& cells);
    // Lines of tab-separated fields from (row, column) on, rows added as needed (a table of fixed
    // rows keeps its rows; a single column pasted into a one-row table is laid across it). Blank
    // lines are left out, and so is a first line of no numbers at all above others: a spreadsheet's
    // headings.
    void paste(int row, int column, const QString& clipboard);

    // A refused cell is tinted, with the refusal as its tooltip.
    void setRefusal(int row, int column, const QString& refusal);
    void clearRefusals();

Q_SIGNALS:
    void edited();

private:
    bool isNumber(const QString& text) const;
    QString& cell(int row, int column) { return rows_[static_cast<std::size_t>(row)][column]; }
    void reset(std::vector<QStringList> rows);

    QStringList headings_;
    int fixedRows_;
    FormatSettings settings_;
    std::vector<QStringList> rows_;
    std::vector<QStringList> refusals_;  // as rows_; empty where a cell is not refused
};

// A view of a TextTableModel: Ctrl+V pastes at the current cell, Ctrl+C copies the selected cells
// as tab-separated lines, Delete empties them; the arrow keys move between cells and Tab leaves.
class TextTableView : public QTableView {
public:
    explicit TextTableView(QWidget* parent = nullptr);
    TextTableModel* textModel() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace gainwise::ui
