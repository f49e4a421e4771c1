/*
 * Holds one computed grid and answers the view's questions about it. setGrid() is the one way in:
 * it replaces the budgets, then derives the headings, the marked cell and the largest amount, and
 * tells the view as little as the change allows. The accessors work from that state, and data()
 * and headerData() map Qt's roles onto them. The derived members are valid only for the current
 * grid_, so they have to be renewed together with it.
 */
#include "ui/analysis/grid/grid_model.h"

#include <QBrush>
#include <cmath>
#include <cstdlib>

#include "model/whatif.h"
#include "ui/analysis/common/captions.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

// The index of the position closest to target; of two equally close, the first.
int nearestIndex(const std::vector<std::int32_t>& positions, std::int32_t target) {
    // Stays -1 when there are no positions, which setGrid() takes to mean that nothing is marked.
    int best = -1;
    std::int64_t bestDistance = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Widened to 64 bits first, since the difference of two 32-bit positions can overflow.
        const std::int64_t distance = std::llabs(std::int64_t{positions[i]} - target);
        // Strictly less, so a tie keeps the earlier one: for positions 10 and 20 and a target of
        // 15 the result is index 0.
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

bool isReturnResult(Result result) {
    return result == Result::NetReturn || result == Result::BreakevenPurchase || result == Result::BreakevenSale;
}

}  // namespace

GridModel::GridModel(FormatSettings settings, QObject* parent)
    : QAbstractTableModel(parent), settings_(std::move(settings)) {}

void GridModel::setGrid(GridData grid) {
    const bool sameShape = grid.rowPositions.size() == grid_.rowPositions.size() &&
                           grid.columnPositions.size() == grid_.columnPositions.size();
    // A grid that follows the main window keeps its axes: only the cells change.
    const bool sameAxes = sameShape && grid.rowSlot == grid_.rowSlot && grid.columnSlot == grid_.columnSlot &&
                          grid.rowPositions == grid_.rowPositions && grid.columnPositions == grid_.columnPositions;
    // Has to come before grid_ is replaced, because rowCount() and columnCount() read it and the
    // view must not see the new shape unannounced.
    if (!sameShape) beginResetModel();
    grid_ = std::move(grid);

    // Outside the test of the axes, as the result shown can change while they stay the same.
    resultCaption_ = resultCaption(grid_.result);
    if (!sameAxes) {
        rowCaption_ = inputCaption(grid_.rowSlot);
        columnCaption_ = inputCaption(grid_.columnSlot);
        rowHeadings_.clear();
        for (std::int32_t position : grid_.rowPositions)
            rowHeadings_.append(boxText(grid_.rowSlot, position, settings_));
        columnHeadings_.clear();
        for (std::int32_t position : grid_.columnPositions)
            columnHeadings_.append(boxText(grid_.columnSlot, position, settings_));
    }

    const std::int32_t baseRow = grid_.base[static_cast<std::size_t>(grid_.rowSlot)];
    const std::int32_t baseColumn = grid_.base[static_cast<std::size_t>(grid_.columnSlot)];
    markedRow_ = nearestIndex(grid_.rowPositions, baseRow);
    markedColumn_ = nearestIndex(grid_.columnPositions, baseColumn);
    // Both axes must hit the base exactly. With rows at 80 and 90 and a base of 84, the row at 80
    // is marked but only as the nearest, even if the column matches.
    markExact_ = markedRow_ >= 0 && markedColumn_ >= 0 &&
                 grid_.rowPositions[static_cast<std::size_t>(markedRow_)] == baseRow &&
                 grid_.columnPositions[static_cast<std::size_t>(markedColumn_)] == baseColumn;

    // The scale for shade(): the largest net return by size, profit or loss, among the budgets
    // that got that far. It stays 0 for results that are not coloured.
    largestAmount_ = 0;
    if (colouredByReturn())
        for (const BudgetResult& budget : grid_.cells)
            if (reached(budget, Result::NetReturn))
                largestAmount_ = std::max(largestAmount_, std::fabs(budget[Result::NetReturn]));

    if (!sameShape) {
        endResetModel();
        return;
    }
    // Covers the whole grid, since a new largest amount or base can alter the shade or mark of a
    // cell whose own value is the same. The test keeps index() from being asked for corners that
    // an empty grid lacks.
    if (rowCount() > 0 && columnCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (sameAxes) return;
    if (rowCount() > 0) Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    if (columnCount() > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(grid_.rowPositions.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(grid_.columnPositions.size());
}

const BudgetResult& GridModel::cell(int row, int column) const {
    // Row by row: with 5 columns, row 2 and column 3 give 2 * 5 + 3 = 13. Nothing is checked here,
    // so row and column must lie within the grid.
    return grid_.cells[static_cast<std::size_t>(row) * grid_.columnPositions.size() + static_cast<std::size_t>(column)];
}

bool GridModel::hasValue(int row, int column) const { return reached(cell(row, column), grid_.result); }

// Does not ask whether the budget reached the result; call hasValue() first, as cellText() does.
double GridModel::value(int row, int column) const { return cell(row, column)[grid_.result]; }

QString GridModel::cellText(int row, int column) const {
    if (!hasValue(row, column)) return QString::fromUtf8(kNoValue);
    return resultText(grid_.result, value(row, column), settings_);
}

// QStringList::value gives an empty string for a row outside the list.
QString GridModel::rowHeading(int row) const { return rowHeadings_.value(row); }
QString GridModel::columnHeading(int column) const { return columnHeadings_.value(column); }

GridModel::Mark GridModel::mark(int row, int column) const {
    // At most one cell passes. Without positions the marked row or column is -1, which no cell
    // matches.
    if (row != markedRow_ || column != markedColumn_) return Mark::None;
    return markExact_ ? Mark::Scenario : Mark::Nearest;
}

bool GridModel::colouredByReturn() const { return isReturnResult(grid_.result); }

std::optional<CellShade> GridModel::shade(int row, int column) const {
    if (!colouredByReturn()) return std::nullopt;
    const BudgetResult& budget = cell(row, column);
    // Both are needed: the net return sets the colour, and a cell that shows only a dash gets
    // none. A breakeven price is thus shaded by its budget's net return, not by the price.
    if (!reached(budget, Result::NetReturn) || !hasValue(row, column)) return std::nullopt;
    return returnShade(budget[Result::NetReturn], largestAmount_);
}

QString GridModel::description(int row, int column) const {
    QString text = rowCaption_ + QStringLiteral(" = ") + rowHeading(row) + QStringLiteral("; ") + columnCaption_ +
                   QStringLiteral(" = ") + columnHeading(column) + QStringLiteral("; ") + resultCaption_;
    const BudgetResult& budget = cell(row, column);
    if (!hasValue(row, column)) {
        text += QStringLiteral(": no value, the budget stops before it (") + qText(faultMessage(budget.fault)) +
                QLatin1Char(')');
    } else {
        text += QStringLiteral(" = ") + cellText(row, column);
        // For a breakeven price the net return behind the colour is spelled out; when the result
        // is the net return itself, it has just been given.
        if (colouredByReturn() && reached(budget, Result::NetReturn) && grid_.result != Result::NetReturn)
            text += QStringLiteral(" (net return ") +
                    resultText(Result::NetReturn, budget[Result::NetReturn], settings_) + QLatin1Char(')');
        // A net return of exactly 0 is called neither a profit nor a loss.
        if (colouredByReturn() && reached(budget, Result::NetReturn) && budget[Result::NetReturn] != 0)
            text += budget[Result::NetReturn] > 0 ? QStringLiteral(", a profit") : QStringLiteral(", a loss");
    }
    switch (mark(row, column)) {
    case Mark::Scenario: text += QStringLiteral(". The scenario on screen"); break;
    case Mark::Nearest: text += QStringLiteral(". The cell nearest the scenario on screen"); break;
    case Mark::None: break;
    }
    return text;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row(), column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return cellText(row, column);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::BackgroundRole:
        // No shade gives an empty QVariant, which leaves the view's own colours in place.
        if (const auto cellShade = shade(row, column)) return QBrush(cellShade->background);
        return {};
    case Qt::ForegroundRole:
        if (const auto cellShade = shade(row, column)) return QBrush(cellShade->text);
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: return description(row, column);
    case MarkRole: return static_cast<int>(mark(row, column));
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const bool rows = orientation == Qt::Vertical;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return rows ? rowHeading(section) : columnHeading(section);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return (rows ? rowCaption_ : columnCaption_) + QStringLiteral(" = ") +
               (rows ? rowHeading(section) : columnHeading(section));
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    default: return {};
    }
}

}  // namespace gainwise::ui

#include "moc_grid_model.cpp"
