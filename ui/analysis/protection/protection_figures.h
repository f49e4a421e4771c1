// The Protection tab's figures: a row for no protection ("None") and one for each protection of
// the market plan, with what it costs, the floor it sets and the net return at the expected
// price (from the budget), and the spread of the net return with it over the trials of one risk
// run (the same draws for every row). The rows as a table model, as CSV and as text.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/risk.h"
#include "model/sale_pricing.h"

namespace gainwise::ui {

struct ProtectionRow {
    QString name;
    // From the budget of the scenario at the futures price and basis the plan expects.
    std::optional<double> costPerHead, floor, netReturn;
    // From the run: empty before one, and where the run has no such figure.
    std::optional<double> probabilityOfProfit, mean, percentile5, percentile1, meanLoss;
};

// The rows of the scenario `positions` priced by `pricing`, with the figures of `run` where it is
// a run of these protections (a run of other ones, or none, leaves those columns empty).
std::vector<ProtectionRow> protectionRows(const SalePricing& pricing, const Positions& positions, const RiskRun* run);

// The columns: the figures in ProtectionRow's order (the rows' names head the rows).
inline constexpr int kProtectionColumns = 8;
// "Cost per head" (and a line for the unit, where the table's heading has room for it).
QString protectionColumnHeading(int column);
// An amount of money as the results show it ("-$12.50" in en_US).
QString moneyText(double value, const FormatSettings& settings);
// A figure as the table shows it in the regional settings; "-" where there is none.
QString protectionCellText(const ProtectionRow& row, int column, const FormatSettings& settings);

// `protection,costPerHead,...` records (the name, then the figures) (RFC 4180, CR LF), a row each, every figure unrounded as the
// shortest text that reads back to the same number, empty where there is none.
std::string protectionCsv(const std::vector<ProtectionRow>& rows);

class ProtectionFiguresModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ProtectionFiguresModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setRows(std::vector<ProtectionRow> rows, const FormatSettings& settings);
    const std::vector<ProtectionRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ProtectionRow> rows_;
    FormatSettings settings_;
};

}  // namespace gainwise::ui
