// The comparison table for a table view: one column per compared scenario, one row per result,
// a row for the fault when a budget has one, then one row per input. The texts and marks are worked out when
// the scenarios change, so that painting only reads them.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

#include "model/comparison.h"
#include "model/model.h"
#include "storage/scenario_record.h"

namespace gainwise::ui {

// The marks' shades, on screen and on paper: pale enough for black text; told apart without
// colour by the bold text and the star.
inline const QColor kDiffersShade(255, 241, 168);
inline const QColor kBestShade(190, 234, 196);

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
    // The column the others are measured against (default the first); kept within the columns.
    void setBaseColumn(int column);
    int baseColumn() const { return base_; }
    // A column's scenario computed again (the inputs on screen changed); its heading stays.
    void updateScenario(int column, const ComparedScenario& scenario);
    // The same for several columns at once: (column, scenario).
    void updateScenarios(const std::vector<std::pair<int, ComparedScenario>>& changed);
    const std::vector<ComparedColumn>& columns() const { return columns_; }
    // Where each column comes from, in order.
    std::vector<ComparedSource> sources() const;
    std::vector<ComparedScenario> scenarios() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const ComparisonRow& comparisonRow(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int firstResultRow() const { return 0; }
    int firstInputRow() const { return static_cast<int>(rows_.size()) - kInputCount; }
    // The value as the main window would show it, a dash for a result the budget did not reach,
    // the fault's message (or nothing) on the fault row.
    QString cellText(int row, int column) const;
    // The signed difference from the base column's cell ("+$12.50"); empty where they show alike.
    QString differenceText(int row, int column) const;
    // As the table shows the cell: its value, then its difference in brackets.
    QString shownCellText(int row, int column) const;
    // Some column's cell differs from the base column's.
    bool rowDiffers(int row) const;
    bool hasValue(int row, int column) const;
    int marks(int row, int column) const;
    QString rowHeading(int row) const;  // "Purch. price, $/cwt ($ per cwt)"
    QString rowCaption(int row) const;
    QString rowUnit(int row) const;
    QString columnHeading(int column) const;

private:
    // The marks of a cell in words, for screen readers and tooltips; empty without any.
    static QString marksInWords(int marks);
    // Texts, marks and row headings from the columns, for the rows as they stand.
    void computeCells();
    // After a column's values changed: adds or removes the fault row, then tells the view of
    // every cell (the marks of all may change).
    void cellsChanged();
    std::size_t at(int row, int column) const;

    FormatSettings settings_;
    std::vector<ComparedColumn> columns_;
    std::vector<ComparisonRow> rows_;
    int base_ = 0;
    std::vector<std::optional<QString>> texts_;  // column-major: column * rows + row
    std::vector<QString> differences_;
    std::vector<int> marks_;
    QStringList rowHeadings_;
};

// The rows as the table view lists them: a heading over the results and one over the inputs,
// and, with only differences asked for, just the rows where some column differs from the base.
// Everything else is the comparison's own.
class CompareRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static const QString kResultsHeading;  // "Results"
    static const QString kInputsHeading;   // "Inputs"

    explicit CompareRowsModel(CompareModel& source, QObject* parent = nullptr);

    void setOnlyDifferences(bool only);
    // The comparison's row of a line, or -1 for a heading.
    int sourceRow(int line) const { return lines_.at(static_cast<std::size_t>(line)); }
    int lineOf(int sourceRow) const;  // -1 when the row is not listed
    bool isHeading(int line) const { return sourceRow(line) < 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    void headingsMoved();  // the heading lines changed place: their spans must be set again

private:
    std::vector<int> listedLines() const;
    void relist();
    void sourceDataChanged();

    CompareModel& source_;
    bool only_ = false;
    std::vector<int> lines_;  // kResultsHeading is -1, kInputsHeading -2
};

}  // namespace gainwise::ui
