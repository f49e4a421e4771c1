/*
 * Turns a SaleDateTable into headings, cell texts and a Qt table model. The free functions
 * saleDateHeading() and saleDateCell() decide what a column holds, and the model calls them for
 * its display and header roles, so a caller that uses them directly gets the same wording. Their
 * column numbers must stay in step with each other and with kSaleDateColumns. setTable() is the
 * one way new rows come in, and it tells the views how much has changed.
 */
#include "ui/analysis/sale_date/sale_date_table.h"

#include <QBrush>
#include <QFont>

#include "model/captions.h"
#include "model/format.h"
#include "ui/analysis/common/captions.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

// As the Compare tab marks its best net return.
const QColor kBestDayShade(190, 234, 196);

// A missing figure becomes an empty text, so that it cannot be taken for a zero.
QString saleMoney(const std::optional<double>& value, const FormatSettings& settings) {
    return value ? QString::fromStdString(formatMoney(*value, 2, 1, settings)).trimmed() : QString();
}

}  // namespace

QString saleDateHeading(int slot, int column, const FormatSettings& settings) {
    switch (column) {
    case 0: return qText(gainwise::inputCaption(slot, settings).caption);
    case 1: return qText(figureCaption("saleDate", settings).caption);
    case 2: return qText(gainwise::resultCaption(Result::SaleWeight, settings).caption);
    case 3: return qText(figureCaption("salePrice", settings).caption);
    case 4: return qText(gainwise::resultCaption(Result::NetReturn, settings).caption);
    case 5: return qText(figureCaption("marginalValueOfGain", settings).caption);
    default: return qText(figureCaption("marginalCostOfGain", settings).caption);
    }
}

QString saleDateCell(const SaleDateRow& row, int column, const FormatSettings& settings) {
    // resultsReached counts the results computed before the budget stopped, and results are
    // numbered from 0: if SaleWeight were number 4, at least 5 would have to be reached. Short of
    // that, weight and price stay empty.
    const bool weighed = row.budget.resultsReached > static_cast<int>(Result::SaleWeight);
    switch (column) {
    case 0: return QString::number(row.days);
    case 1: return QString::fromStdString(formatDate(calendarTm(row.date), settings));
    case 2:
        return weighed ? QString::fromStdString(formatNumber(row.budget[Result::SaleWeight], 0, 1, settings)).trimmed()
                       : QString();
    case 3: return weighed ? saleMoney(row.price(), settings) : QString();
    case 4: return saleMoney(row.netReturn(), settings);
    case 5: return saleMoney(row.marginalValueOfGain, settings);
    default: return saleMoney(row.marginalCostOfGain, settings);
    }
}

SaleDateModel::SaleDateModel(FormatSettings settings, QObject* parent)
    : QAbstractTableModel(parent), settings_(std::move(settings)) {}

void SaleDateModel::setTable(SaleDateTable table) {
    // The slot counts as part of the shape because the first column's heading depends on it. With
    // the same shape, dataChanged lets a view keep its current row and scroll position, which a
    // reset would lose. An empty table that stays empty signals nothing, as it has no last cell to
    // name.
    const bool sameShape = table.rows.size() == table_.rows.size() && table.slot == table_.slot;
    if (!sameShape) beginResetModel();
    table_ = std::move(table);
    if (!sameShape)
        endResetModel();
    else if (!table_.rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kSaleDateColumns - 1));
}

int SaleDateModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int SaleDateModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kSaleDateColumns; }

QVariant SaleDateModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const SaleDateRow& shown = table_.rows[row];
    // An empty best equals no row number, so no row is marked then.
    const bool best = table_.best == row;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return saleDateCell(shown, index.column(), settings_);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::BackgroundRole: return best ? QVariant(QBrush(kBestDayShade)) : QVariant();
    case Qt::FontRole: {
        if (!best) return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        // A fault takes precedence and explains why cells of the row are empty.
        if (shown.budget.fault != Fault::None) return qText(faultMessage(shown.budget.fault));
        return best ? QVariant(QStringLiteral("The best day: the highest net return of the range")) : QVariant();
    default: return {};
    }
}

QVariant SaleDateModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const QString heading = saleDateHeading(table_.slot, section, settings_);
    // Only the heading on display is broken into lines, to keep the columns narrow; the tool tip
    // has it in one piece.
    return role == Qt::DisplayRole ? inLines(heading, 14) : heading;
}

}  // namespace gainwise::ui

#include "moc_sale_date_table.cpp"
