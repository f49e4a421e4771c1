// The comparison table for a table view: one column per compared scenario, one row per input and
// result, and a row for the fault when a budget has one. The texts and marks are worked out when
// the scenarios change, so that painting only reads them.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

#include "model/comparison.h"
#include "model/model.h"
#include "storage/scenario_record.h"

namespace gainwise::ui {

// What a column stands for: a record of the data file as it was last read, or the inputs in the
// main window ("On screen").
struct ComparedSource {
    std::optional<std::size_t> place;  // the record's index in the data file; none: on screen
    ScenarioRecord record;             // as read; on screen: no name, the main window's positions
    bool likeNamed = false;            // other records of the file had the same name

    bool onScreen() const { return !place; }
};

struct ComparedColumn {
    ComparedSource source;
    ComparedScenario scenario;
};

class CompareModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What stands out in a cell (data role MarkRole, a combination of these).
    enum Mark { NoMark = 0x0, Differs = 0x1, BestNetReturn = 0x2 };
    static constexpr int MarkRole = Qt::UserRole + 1;
    static constexpr const char* kNoValue = "\u2013";  // en dash: a result the budget did not reach

    explicit CompareModel(FormatSettings settings, QObject* parent = nullptr);

    void setColumns(std::vector<ComparedColumn> columns);
    // A column's scenario computed again (the inputs on screen changed); its heading stays.
    void updateScenario(int column, const ComparedScenario& scenario);
    const std::vector<ComparedColumn>& columns() const { return columns_; }
    std::vector<ComparedScenario> scenarios() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const ComparisonRow& comparisonRow(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int firstResultRow() const { return kInputCount; }
    // As the cell shows it: the value as the main window would show it, a dash for a result the
    // budget did not reach, the fault's message (or nothing) on the fault row.
    QString cellText(int row, int column) const;
    bool hasValue(int row, int column) const;
    int marks(int row, int column) const;
    QString rowHeading(int row) const;  // "Purch. price, $/cwt ($ per cwt)"
    QString rowCaption(int row) const;
    QString rowUnit(int row) const;
    QString columnHeading(int column) const;
    // The marks of a cell in words, for screen readers and tooltips; empty without any.
    static QString marksInWords(int marks);

private:
    // Texts, marks and row headings from the columns, for the rows as they stand.
    void computeCells();
    // After a column's values changed: adds or removes the fault row, then tells the view of
    // every cell (the marks of all may change).
    void cellsChanged();
    std::size_t at(int row, int column) const;

    FormatSettings settings_;
    std::vector<ComparedColumn> columns_;
    std::vector<ComparisonRow> rows_;
    std::vector<std::optional<QString>> texts_;  // column-major: column * rows + row
    std::vector<int> marks_;
    QStringList rowHeadings_;
};

}  // namespace gainwise::ui
