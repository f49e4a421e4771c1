/*
 * Computes a comparison of scenarios, one per column, and lists it for the view. CompareModel
 * fills its texts, differences and marks from the columns, the base column and the row list, and
 * recomputes them all after a change to any of these. CompareRowsModel sits on top: it adds
 * heading lines, can leave out rows without differences, and maps its lines to source rows. It
 * follows the source's signals, so the source must have its cells ready before it signals.
 */
#include "ui/analysis/compare/compare_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>

#include "ui/analysis/common/captions.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

// A row as the analysis window names it (the caption table's words); the CSV keeps the record's.
QString windowCaptionOf(const ComparisonRow& row) {
    switch (row.kind) {
    case ComparisonRow::Kind::Input: return inputCaption(row.slot);
    case ComparisonRow::Kind::Result: return resultCaption(row.result);
    case ComparisonRow::Kind::Fault: break;
    }
    return qText(gainwise::rowCaption(row));
}

// Heading lines share one list with source rows, which count from 0, so a negative number marks a
// heading.
constexpr int kResultsHeadingLine = -1;
constexpr int kInputsHeadingLine = -2;

// A marked cell's text and the headings' in the table: the view's font, bold.
QFont boldFont() {
    // Only the weight is set on this font; Qt takes family and size from the view's font when it
    // merges the two.
    QFont bold;
    bold.setBold(true);
    return bold;
}

}  // namespace

CompareModel::CompareModel(FormatSettings settings, QObject* parent)
    : QAbstractTableModel(parent), settings_(std::move(settings)), rows_(comparisonRows(false)) {
    // Needed even without columns, because it also builds the row headings.
    computeCells();
}

std::vector<ComparedScenario> CompareModel::scenarios() const {
    std::vector<ComparedScenario> all;
    all.reserve(columns_.size());
    for (const ComparedColumn& column : columns_) all.push_back(column.scenario);
    return all;
}

void CompareModel::setColumns(std::vector<ComparedColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    // Keeps the base on a column that exists: base 3 with two columns left becomes 1, and with no
    // columns 0. The base and the row list must both be set before computeCells(), which reads
    // them.
    base_ = std::clamp(base_, 0, std::max(static_cast<int>(columns_.size()) - 1, 0));
    rows_ = comparisonRows(anyFault(scenarios()));
    computeCells();
    endResetModel();
}

// An out-of-range column is clamped first, so a call that ends at the present base does nothing.
// Otherwise the whole table is reported, since differences and marks in any column may change with
// the base.
void CompareModel::setBaseColumn(int column) {
    column = std::clamp(column, 0, std::max(columnCount() - 1, 0));
    if (column == base_) return;
    base_ = column;
    computeCells();
    if (rowCount() > 0 && columnCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void CompareModel::updateScenario(int column, const ComparedScenario& scenario) {
    updateScenarios({{column, scenario}});
}

// Takes all the changes before computing once. Each column keeps its own heading whatever the new
// scenario carries, and a column number outside the table makes at() throw.
void CompareModel::updateScenarios(const std::vector<std::pair<int, ComparedScenario>>& changed) {
    for (const auto& [column, scenario] : changed) {
        ComparedColumn& updated = columns_.at(static_cast<std::size_t>(column));
        const std::string heading = updated.scenario.heading;
        updated.scenario = scenario;
        updated.scenario.heading = heading;
    }
    // Computes with the present row list; cellsChanged() then adds or removes the fault row if the
    // new scenarios call for it, and computes again.
    computeCells();
    cellsChanged();
}

// The three vectors hold the table column after column, so a cell is at c * rows + r: with 40
// rows, row 5 of column 2 is at 85. The row count is part of that sum, so any change to rows_
// makes the vectors useless until this has run again.
void CompareModel::computeCells() {
    const std::vector<ComparedScenario> all = scenarios();
    const std::size_t rows = rows_.size();
    texts_.assign(rows * all.size(), std::nullopt);
    differences_.assign(rows * all.size(), QString());
    marks_.assign(rows * all.size(), NoMark);
    for (std::size_t c = 0; c < all.size(); ++c)
        for (std::size_t r = 0; r < rows; ++r) {
            // A missing text stays nullopt, which hasValue() and cellText() tell apart from an
            // empty one.
            const std::optional<std::string> text = shownText(rows_[r], all[c], settings_);
            if (text) texts_[c * rows + r] = QString::fromStdString(*text);
        }
    const auto base = static_cast<std::size_t>(base_);
    for (std::size_t c = 0; c < all.size(); ++c) {
        // The base column is not compared with itself, so it has neither a difference nor the
        // Differs mark.
        if (c == base) continue;
        for (std::size_t r = 0; r < rows; ++r) {
            // Compares the texts as shown, so two values that format alike do not differ, while a
            // text against no text does.
            if (texts_[c * rows + r] != texts_[base * rows + r]) marks_[c * rows + r] |= Differs;
            if (const std::optional<std::string> difference =
                    gainwise::differenceText(rows_[r], all[c], all[base], settings_))
                differences_[c * rows + r] = QString::fromStdString(*difference);
        }
    }
    // Relies on the result rows standing in the order of the Result values. Each column that
    // bestNetReturns names gets the mark, and |= keeps a Differs mark already set.
    const std::size_t netReturnRow = static_cast<std::size_t>(firstResultRow() + static_cast<int>(Result::NetReturn));
    for (std::size_t best : bestNetReturns(all, settings_)) marks_[best * rows + netReturnRow] |= BestNetReturn;

    rowHeadings_.clear();
    for (const ComparisonRow& row : rows_) {
        const QString unit = qText(gainwise::rowUnit(row));
        rowHeadings_.append(windowCaptionOf(row) +
                            (unit.isEmpty() ? QString() : QStringLiteral(" (") + unit + QLatin1Char(')')));
    }
}

// The fault row, when there is one, stands right after the results, and a row count above results
// plus inputs tells that it is there. The new rows and cells are put in place between the begin
// and end calls, because views and CompareRowsModel read the model as soon as the end call
// signals.
void CompareModel::cellsChanged() {
    const int faultRow = kResultCount;
    const bool withFault = anyFault(scenarios());
    const bool hasFaultRow = rowCount() > kResultCount + kInputCount;
    if (withFault && !hasFaultRow) {
        beginInsertRows({}, faultRow, faultRow);
        rows_ = comparisonRows(true);
        computeCells();
        endInsertRows();
    } else if (!withFault && hasFaultRow) {
        beginRemoveRows({}, faultRow, faultRow);
        rows_ = comparisonRows(false);
        computeCells();
        endRemoveRows();
    }
    // Also needed after an insertion or removal, as those signals do not say that the other cells
    // changed.
    if (rowCount() > 0 && columnCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int CompareModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CompareModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

std::size_t CompareModel::at(int row, int column) const {
    return static_cast<std::size_t>(column) * rows_.size() + static_cast<std::size_t>(row);
}

// Only a result without a value shows kNoValue; an input or fault row stays empty.
QString CompareModel::cellText(int row, int column) const {
    const std::optional<QString>& text = texts_.at(at(row, column));
    if (text) return *text;
    return comparisonRow(row).kind == ComparisonRow::Kind::Result ? QString::fromUtf8(kNoValue) : QString();
}

QString CompareModel::differenceText(int row, int column) const { return differences_.at(at(row, column)); }

// With text A and difference B the cell reads "A  (B)"; without a difference, A alone.
QString CompareModel::shownCellText(int row, int column) const {
    const QString& difference = differences_.at(at(row, column));
    return difference.isEmpty() ? cellText(row, column)
                                : cellText(row, column) + QStringLiteral("  (") + difference + QLatin1Char(')');
}

bool CompareModel::rowDiffers(int row) const {
    for (int column = 0; column < columnCount(); ++column)
        if (marks(row, column) & Differs) return true;
    return false;
}

// Tells a missing value from the placeholder that cellText() puts in its place.
bool CompareModel::hasValue(int row, int column) const { return texts_.at(at(row, column)).has_value(); }

int CompareModel::marks(int row, int column) const { return marks_.at(at(row, column)); }

QString CompareModel::rowHeading(int row) const { return rowHeadings_.at(row); }
QString CompareModel::rowCaption(int row) const { return windowCaptionOf(comparisonRow(row)); }
QString CompareModel::rowUnit(int row) const { return qText(gainwise::rowUnit(comparisonRow(row))); }

QString CompareModel::columnHeading(int column) const {
    return QString::fromStdString(columns_.at(static_cast<std::size_t>(column)).scenario.heading);
}

QString CompareModel::marksInWords(int marks) {
    QStringList words;
    if (marks & BestNetReturn) words << QStringLiteral("Best net return");
    if (marks & Differs) words << QStringLiteral("Differs from the base column");
    return words.join(QStringLiteral("; "));
}

QVariant CompareModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const int row = index.row(), column = index.column();
    const int marked = marks(row, column);
    switch (role) {
    case Qt::DisplayRole: return shownCellText(row, column);
    case Qt::TextAlignmentRole:
        return comparisonRow(row).kind == ComparisonRow::Kind::Fault ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                                     : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (marked == NoMark) return {};
        return boldFont();
    case Qt::BackgroundRole:
        // A cell with both marks takes the best shade; its tooltip still names both.
        if (marked & BestNetReturn) return QBrush(kBestShade);
        if (marked & Differs) return QBrush(kDiffersShade);
        return {};
    case Qt::ForegroundRole:
        if (marked == NoMark) return {};
        return QBrush(Qt::black);  // on the pale shades, whatever the palette's text colour
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        // This reason takes the place of the marks' words, even where the cell also differs from
        // the base.
        if (!hasValue(row, column) && comparisonRow(row).kind == ComparisonRow::Kind::Result)
            return QStringLiteral("No value: the budget stops at a fault before this result");
        return marksInWords(marked);
    // The raw bits, which CompareCellDelegate tests to draw its star.
    case MarkRole: return marked;
    default: return {};
    }
}

QVariant CompareModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && section < columnCount())
        return columnHeading(section);  // whole, however the heading is broken into lines
    // Other roles go to Qt's defaults; only the text of the headings is this model's own.
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section < columnCount() ? inLines(columnHeading(section), 20) : QVariant();
    return section < rowCount() ? rowHeading(section) : QVariant();
}

const QString CompareRowsModel::kResultsHeading = QStringLiteral("Results");
const QString CompareRowsModel::kInputsHeading = QStringLiteral("Inputs");

// Lines hold source row numbers, which shift when the fault row comes or goes, so both row signals
// rebuild the list, as a reset does. Changed data goes through sourceDataChanged(), which may get
// by without a rebuild.
CompareRowsModel::CompareRowsModel(CompareModel& source, QObject* parent)
    : QAbstractTableModel(parent), source_(source), lines_(listedLines()) {
    const auto relisted = [this] { relist(); };
    connect(&source_, &QAbstractItemModel::modelReset, this, relisted);
    connect(&source_, &QAbstractItemModel::rowsInserted, this, relisted);
    connect(&source_, &QAbstractItemModel::rowsRemoved, this, relisted);
    connect(&source_, &QAbstractItemModel::dataChanged, this, [this] { sourceDataChanged(); });
}

// With inputs starting at source row 2 of 4, the list is -1, 0, 1, -2, 2, 3. If only row 3 differs
// and only_ is set, it is -1, -2, 3: the headings stay even with no row under them.
std::vector<int> CompareRowsModel::listedLines() const {
    std::vector<int> lines{kResultsHeadingLine};
    const int firstInput = source_.firstInputRow();
    for (int row = 0; row < source_.rowCount(); ++row) {
        if (row == firstInput) lines.push_back(kInputsHeadingLine);
        if (!only_ || source_.rowDiffers(row)) lines.push_back(row);
    }
    return lines;
}

void CompareRowsModel::relist() {
    beginResetModel();
    lines_ = listedLines();
    endResetModel();
    // Sent after the reset has ended, so that a listener asking for the headings reads the new
    // lines.
    Q_EMIT headingsMoved();
}

// A reset makes views drop their selection, so it is kept for the case where the set of lines
// really changes, as when a row starts or stops differing under only_. Otherwise the cells are
// reported as changed in place.
void CompareRowsModel::sourceDataChanged() {
    if (listedLines() != lines_) return relist();
    if (rowCount() > 0 && columnCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void CompareRowsModel::setOnlyDifferences(bool only) {
    if (only == only_) return;
    only_ = only;
    relist();
}

// -1 means the row is left out at present, because it does not differ and only_ is set.
int CompareRowsModel::lineOf(int sourceRow) const {
    const auto found = std::find(lines_.begin(), lines_.end(), sourceRow);
    return found == lines_.end() ? -1 : static_cast<int>(found - lines_.begin());
}

int CompareRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int CompareRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : source_.columnCount();
}

QVariant CompareRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const int row = sourceRow(index.row());
    // Every role of an ordinary line is answered by the source, so marks, shades and tooltips need
    // no copy here.
    if (row >= 0) return source_.index(row, index.column()).data(role);
    // A heading answers once, in the first column, so that a screen reader does not get it again
    // from each column.
    if (index.column() != 0) return {};
    switch (role) {
    case Qt::AccessibleTextRole:  // the row's heading shows it
        return row == kResultsHeadingLine ? kResultsHeading : kInputsHeading;
    case Qt::FontRole: return boldFont();
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant CompareRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Columns are the same in both models; only vertical sections have to be mapped to a source
    // row.
    if (orientation == Qt::Horizontal || section < 0 || section >= rowCount())
        return source_.headerData(section, orientation, role);
    const int row = sourceRow(section);
    if (row >= 0) return source_.headerData(row, orientation, role);
    if (role == Qt::DisplayRole) return row == kResultsHeadingLine ? kResultsHeading : kInputsHeading;
    if (role == Qt::FontRole) return boldFont();
    return {};
}

// A heading can't be selected, so copying a selection leaves it out.
Qt::ItemFlags CompareRowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    return isHeading(index.row()) ? Qt::ItemIsEnabled : QAbstractTableModel::flags(index);
}

// Copies in column order, so place i belongs to column i.
std::vector<ComparedSource> CompareModel::sources() const {
    std::vector<ComparedSource> sources;
    for (const ComparedColumn& column : columns_) sources.push_back(column.source);
    return sources;
}

}  // namespace gainwise::ui

#include "moc_compare_model.cpp"
