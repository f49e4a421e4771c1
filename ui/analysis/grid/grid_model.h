// The cells of a what-if grid for a table view. The budgets are kept as the model computed
// them; texts, colours, tooltips and accessible texts are worked out when the view asks.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/budget.h"
#include "model/inputs.h"
#include "model/model.h"
#include "ui/analysis/common/shades.h"

namespace gainwise::ui {

struct GridData {
    Positions base{};  // the scenario on screen
    int rowSlot = Slot::purchPrice;
    int columnSlot = Slot::sellPrice;
    std::vector<std::int32_t> rowPositions, columnPositions;
    Result result = Result::NetReturn;
    std::vector<BudgetResult> cells;  // row-major, as budgetGrid gives them
    BudgetResult scenario;            // the budget of `base` itself, priced as the cells are
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // How a cell stands to the scenario on screen (data role MarkRole).
    enum class Mark { None, Scenario, Nearest };
    static constexpr int MarkRole = Qt::UserRole + 1;

    explicit GridModel(FormatSettings settings, QObject* parent = nullptr);

    // The new cells; the view is told what changed (only the values when the shape stays).
    void setGrid(GridData grid);
    const GridData& grid() const { return grid_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const BudgetResult& cell(int row, int column) const;
    bool hasValue(int row, int column) const;  // the budget reached the result shown
    double value(int row, int column) const;
    // As the cell shows it: the result as its label shows it, or a dash without a value.
    QString cellText(int row, int column) const;
    QString rowHeading(int row) const;  // the row input's value as its box shows it
    QString columnHeading(int column) const;
    const QStringList& columnHeadings() const { return columnHeadings_; }
    Mark mark(int row, int column) const;

    // Net return and the breakeven prices are coloured by the cell's net return.
    bool colouredByReturn() const;
    double largestAmount() const { return largestAmount_; }  // largest |net return| coloured
    std::optional<CellShade> shade(int row, int column) const;
    // Why a cell has no value, or what it shows, in words.
    QString description(int row, int column) const;

    static constexpr const char* kNoValue = "\u2013";  // en dash

private:
    FormatSettings settings_;
    GridData grid_;
    QString rowCaption_, columnCaption_, resultCaption_;
    QStringList rowHeadings_, columnHeadings_;
    int markedRow_ = -1, markedColumn_ = -1;
    bool markExact_ = false;
    double largestAmount_ = 0;
};

}  // namespace gainwise::ui
