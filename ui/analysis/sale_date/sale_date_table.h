// The Sale date tab's table: a row a day count of the extended input, with the sale date, sale
// weight, price, net return and the marginal value and cost of gain to the next row, the best
// day shaded; the same figures as CSV (the keys and numbers gainwise-cli sale-date writes).
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <string>

#include "model/model.h"
#include "model/sale_date.h"

namespace gainwise::ui {

inline constexpr int kSaleDateColumns = 7;

// The column's heading from the caption table (the days by the extended input's caption).
QString saleDateHeading(int slot, int column, const FormatSettings& settings);
// A cell as the table shows it: figures in the regional settings, empty where the row has none.
QString saleDateCell(const SaleDateRow& row, int column, const FormatSettings& settings);

class SaleDateModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SaleDateModel(FormatSettings settings, QObject* parent = nullptr);

    const SaleDateTable& table() const { return table_; }
    void setTable(SaleDateTable table);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    FormatSettings settings_;
    SaleDateTable table_;
};

}  // namespace gainwise::ui
