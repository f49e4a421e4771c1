/*
 * Sets the protections of a plan side by side, led by a row for no protection, so that each can be
 * weighed against doing nothing. protectionRows gathers the figures from the budget and, where
 * there is one, a risk run; a figure that is not known stays an empty optional. One table of
 * columns then drives the headings, the cell texts and the CSV, which therefore share an order and
 * differ only in how they write a number. The model keeps its rows together with the settings they
 * are formatted in, and takes its texts from the same functions.
 */
#include "ui/analysis/protection/protection_figures.h"

#include <QBrush>

#include "model/calculation_values.h"
#include "model/csv.h"
#include "model/format.h"
#include "model/strategies.h"
#include "model/whatif.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/shades.h"

namespace gainwise::ui {

namespace {

// A column: its heading (broken where the table's heading may take two lines), CSV key, whether
// it is a share shown in percent (else money), and its figure.
struct Column {
    const char* heading;
    const char* key;
    bool percent;
    std::optional<double> ProtectionRow::*figure;
};
// isNetReturn knows these columns by index, so moving or inserting one means changing its ranges
// too: 2 is the net return, 3 the probability, 4 to 7 the spread in money.
const Column kColumns[kProtectionColumns] = {
    {"Cost per head\n(premium, commissions)", "costPerHead", false, &ProtectionRow::costPerHead},
    {"Floor\n$/cwt", "floor", false, &ProtectionRow::floor},
    {"Net return per head\nat the expected price", "netReturnAtExpectedPrice", false, &ProtectionRow::netReturn},
    {"Probability\nof a profit", "probabilityOfProfit", true, &ProtectionRow::probabilityOfProfit},
    {"Mean\nnet return", "mean", false, &ProtectionRow::mean},
    {"5th\npercentile", "percentile5", false, &ProtectionRow::percentile5},
    {"1st\npercentile", "percentile1", false, &ProtectionRow::percentile1},
    {"Mean loss of\nthe losing trials", "meanLoss", false, &ProtectionRow::meanLoss},
};

// The net returns, whose losses are coloured.
bool isNetReturn(int column) { return column == 2 || (column >= 4 && column <= 7); }

}  // namespace

std::vector<ProtectionRow> protectionRows(const SalePricing& pricing, const Positions& positions, const RiskRun* run) {
    const CalculationValues values(positions);
    const BudgetResult budget = computeBudget(values, &pricing, nullptr);
    const std::vector<StrategyOutcome> outcomes = strategyOutcomes(pricing, values, budget);
    const auto& protection = pricing.plan().protection;
    std::vector<ProtectionRow> rows;
    ProtectionRow none;
    none.name = QStringLiteral("None");
    // A known zero, unlike the floor, which stays empty: the cost shows as an amount, the floor as
    // a dash.
    none.costPerHead = 0;
    if (reached(budget, Result::NetReturn)) none.netReturn = budget[Result::NetReturn];
    if (run) {
        const RiskFigures& f = run->figures;
        none.probabilityOfProfit = f.probabilityOfProfit;
        none.mean = f.mean;
        // The first of the run's percentiles is the 5th; the 1st is worked out from the net
        // returns of the trials.
        none.percentile5 = f.percentiles[0];
        none.percentile1 = percentileOf(run->netReturns, 1);
        none.meanLoss = f.meanLoss;
    }
    // None goes in first, so protection k of the plan is in row k + 1.
    rows.push_back(std::move(none));
    const double head = values.noAn;
    for (std::size_t k = 0; k < protection.size(); ++k) {
        const Protection& p = protection[k];
        ProtectionRow row;
        row.name = QString::fromStdString(p.name);
        // The cost of the whole position spread over the head: 1,500 for 100 head is 15 a head.
        row.costPerHead = protectionCost(p, values.noAn) / head;
        row.floor = protectionFloor(p, pricing.basisOf());
        if (k < outcomes.size()) row.netReturn = outcomes[k].netReturn;
        // Strategies are matched to protections by position; where the run has fewer, the
        // remaining rows keep these columns empty.
        if (run && k < run->strategies.size()) {
            const StrategyFigures& s = run->strategies[k];
            row.probabilityOfProfit = s.probabilityOfProfit;
            row.mean = s.mean;
            row.percentile5 = s.percentiles[0];
            row.percentile1 = s.percentile1;
            row.meanLoss = s.meanLoss;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString moneyText(double value, const FormatSettings& settings) {
    return resultText(Result::NetReturn, value, settings);
}

QString protectionColumnHeading(int column) { return QString::fromUtf8(kColumns[column].heading); }

QString protectionCellText(const ProtectionRow& row, int column, const FormatSettings& settings) {
    const Column& c = kColumns[column];
    const std::optional<double>& value = row.*c.figure;
    if (!value) return QStringLiteral("-");
    // Shares are held as fractions: 0.625 shows as 62.5 %.
    if (c.percent)
        return QString::fromStdString(formatNumber(*value * 100, 1, 1, settings)).trimmed() + QStringLiteral(" %");
    return moneyText(*value, settings);
}

std::string protectionCsv(const std::vector<ProtectionRow>& rows) {
    std::vector<std::string> fields{"protection"};
    for (const Column& c : kColumns) fields.emplace_back(c.key);
    std::string csv = csvRecord(fields);
    for (const ProtectionRow& row : rows) {
        fields = {row.name.toStdString()};
        // A share stays a fraction here (0.625, not 62.5), and an empty figure still gives its
        // field, so that every record has as many fields as the heading.
        for (const Column& c : kColumns)
            fields.push_back(row.*c.figure ? shortestNumber(*(row.*c.figure)) : std::string());
        csv += csvRecord(fields);
    }
    return csv;
}

// ----- the table model

void ProtectionFiguresModel::setRows(std::vector<ProtectionRow> rows, const FormatSettings& settings) {
    // The settings change inside the reset as well, since every cell's text depends on them.
    beginResetModel();
    rows_ = std::move(rows);
    settings_ = settings;
    endResetModel();
}

int ProtectionFiguresModel::rowCount(const QModelIndex& parent) const {
    // Only the root has rows; a cell has no children, as Qt expects of a table.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProtectionFiguresModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kProtectionColumns;
}

QVariant ProtectionFiguresModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const ProtectionRow& row = rows_[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: return protectionCellText(row, column, settings_);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // Read out as one line, so the heading's break becomes a space: the floor of the first row
    // reads "None, Floor $/cwt: -".
    case Qt::AccessibleTextRole:
        return row.name + QStringLiteral(", ") + protectionColumnHeading(column).replace(QLatin1Char('\n'), ' ') +
               QStringLiteral(": ") + protectionCellText(row, column, settings_);
    case Qt::ForegroundRole:
        // Losses in the shades' loss colour, as the grid and the histogram show them.
        if (isNetReturn(column) && row.*kColumns[column].figure && *(row.*kColumns[column].figure) < 0)
            return QBrush(returnShade(-1, 1).background.darker(180));
        return {};
    default: return {};
    }
}

QVariant ProtectionFiguresModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // The name that heads a row comes from here, not from a column, so column 0 is already the
    // cost.
    if (orientation == Qt::Vertical)
        return section < rowCount() ? rows_[static_cast<std::size_t>(section)].name : QString();
    return protectionColumnHeading(section);
}

}  // namespace gainwise::ui

#include "moc_protection_figures.cpp"
