/*
 * Holds a grid of typed texts beside an equally large grid of refusals, and gives it to a view
 * whose key handling turns clipboard and delete keys into calls on the model. Whatever changes the
 * number of rows must change both grids together, as data() looks up both with one index. User
 * edits end in edited(), while setTexts and the refusal calls only refresh the views, so an owner
 * can load or mark cells without hearing its own change as an edit. Texts are stored as typed;
 * numbers are read here only to recognise a heading line in a paste.
 */
#include "ui/analysis/market_plan/text_table.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <algorithm>

#include "ui/analysis/common/table_views.h"
#include "ui/analysis/common/typed_values.h"

namespace gainwise::ui {

namespace {

// As a refused line edit is tinted (see labels.cpp).
const QColor kRefusedCellTint(255, 226, 222);

}  // namespace

TextTableModel::TextTableModel(QStringList columnHeadings, int fixedRows, FormatSettings settings, QObject* parent)
    : QAbstractTableModel(parent),
      headings_(std::move(columnHeadings)),
      fixedRows_(fixedRows),
      settings_(std::move(settings)) {
    // With fixed rows this already builds the full grid of empty cells. No begin or end of a model
    // reset is needed, since no view can be attached yet.
    reset({});
}

// The texts given, every row as wide as the table, as many rows as a fixed table has.
void TextTableModel::reset(std::vector<QStringList> rows) {
    // A fixed table pads a short list with empty rows and drops rows past its size; with
    // fixedRows_ at 0 the list keeps its own length.
    if (fixedRows_ > 0) rows.resize(static_cast<std::size_t>(fixedRows_));
    for (QStringList& row : rows) {
        while (row.size() < headings_.size()) row.append(QString());
        row = row.mid(0, headings_.size());
    }
    rows_ = std::move(rows);
    // Replacing the rows also forgets every refusal, because an old one could otherwise end up
    // against a different text.
    refusals_.assign(rows_.size(), QStringList(QList<QString>(headings_.size())));
}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : headings_.size(); }

QString TextTableModel::text(int row, int column) const { return rows_.at(static_cast<std::size_t>(row)).at(column); }

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const QString& refusal = refusals_[static_cast<std::size_t>(index.row())][index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole: return text(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::BackgroundRole: return refusal.isEmpty() ? QVariant() : QVariant(QBrush(kRefusedCellTint));
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: return refusal.isEmpty() ? QVariant() : QVariant(refusal);
    default: return {};
    }
}

bool TextTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const QString typed = value.toString().trimmed();
    // An unchanged text counts as accepted but sends no signal, so opening a cell and leaving it
    // as it was is not an edit. The comparison is made after trimming, so added spaces at the ends
    // do not count either.
    if (typed == text(index.row(), index.column())) return true;
    cell(index.row(), index.column()) = typed;
    Q_EMIT dataChanged(index, index);
    Q_EMIT edited();
    return true;
}

Qt::ItemFlags TextTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    // value() gives an empty string for a section out of range, where indexing would fail.
    if (orientation == Qt::Horizontal) return headings_.value(section);
    return fixedRows_ > 0 ? QVariant() : QVariant(section + 1);
}

void TextTableModel::setTexts(std::vector<QStringList> rows) {
    beginResetModel();
    reset(std::move(rows));
    endResetModel();
}

void TextTableModel::insertEmptyRow(int at) {
    if (fixedRows_ > 0) return;
    // The new row goes in before row `at`; any position past the end appends, and a negative one
    // inserts at the top.
    at = std::clamp(at, 0, rowCount());
    beginInsertRows({}, at, at);
    rows_.insert(rows_.begin() + at, QStringList(QList<QString>(headings_.size())));
    refusals_.insert(refusals_.begin() + at, QStringList(QList<QString>(headings_.size())));
    endInsertRows();
    Q_EMIT edited();
}

void TextTableModel::removeRowsAt(const std::set<int>& rows) {
    if (fixedRows_ > 0 || rows.empty()) return;
    // Rows go from the highest index down, so that each removal leaves the remaining indexes
    // valid. Removing {1, 3} upwards would take row 1 first and then the row that had been number
    // 4.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (*row < 0 || *row >= rowCount()) continue;
        beginRemoveRows({}, *row, *row);
        rows_.erase(rows_.begin() + *row);
        refusals_.erase(refusals_.begin() + *row);
        endRemoveRows();
    }
    Q_EMIT edited();
}

void TextTableModel::clearCells(const QModelIndexList& cells) {
    bool changed = false;
    for (const QModelIndex& index : cells) {
        if (!index.isValid() || text(index.row(), index.column()).isEmpty()) continue;
        cell(index.row(), index.column()).clear();
        Q_EMIT dataChanged(index, index);
        changed = true;
    }
    if (changed) Q_EMIT edited();
}

bool TextTableModel::isNumber(const QString& text) const { return readNumber(text, settings_).value.has_value(); }

void TextTableModel::paste(int row, int column, const QString& clipboard) {
    std::vector<QStringList> lines;
    for (const QString& line : clipboard.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (line.trimmed().isEmpty()) continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        for (QString& field : fields) field = field.trimmed();
        lines.push_back(fields);
    }
    // The heading line is dropped before the one-column test below, so a heading over a single
    // column is not laid across as a value. "Weight, Price" above "500, 300" goes, but a line with
    // even one number stays, and so does a lone line of words.
    if (lines.size() > 1 && std::none_of(lines.front().begin(), lines.front().end(),
                                         [this](const QString& field) { return isNumber(field); }))
        lines.erase(lines.begin());  // a spreadsheet's headings
    if (lines.empty()) return;
    const bool oneColumn =
        std::all_of(lines.begin(), lines.end(), [](const QStringList& fields) { return fields.size() == 1; });
    // For example, twelve lines of one field each become one line of twelve fields, which then
    // fills the single row from the current column on.
    if (fixedRows_ == 1 && oneColumn && lines.size() > 1) {
        QStringList across;
        for (const QStringList& fields : lines) across.append(fields.front());
        lines = {across};
    }

    row = std::max(row, 0);
    column = std::clamp(column, 0, columnCount() - 1);
    const int needed = row + static_cast<int>(lines.size());
    // With 3 rows, pasting 4 lines at row 2 needs 2 + 4 = 6 rows, so the table grows. A table of
    // fixed rows never does.
    const bool grows = fixedRows_ == 0 && needed > rowCount();
    if (grows) beginResetModel();
    if (grows) {
        // reset() works on a copy of the present rows, lengthened with empty lists that it then
        // fills out to the table's width. It also clears all refusals, which a paste that fits in
        // the table leaves standing.
        std::vector<QStringList> rows = rows_;
        rows.resize(static_cast<std::size_t>(needed));
        reset(std::move(rows));
    }
    // Fields beyond the last column and lines beyond the last row are dropped. A line with fewer
    // fields than the table leaves the cells to its right untouched.
    for (std::size_t i = 0; i < lines.size() && row + static_cast<int>(i) < rowCount(); ++i)
        for (int j = 0; j < lines[i].size() && column + j < columnCount(); ++j)
            cell(row + static_cast<int>(i), column + j) = lines[i][j];
    // The end of a reset makes the views read everything again. Otherwise the whole table is
    // reported as changed, and it has at least one row here, since a paste into an empty growing
    // table takes the other branch.
    if (grows)
        endResetModel();
    else
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    Q_EMIT edited();
}

void TextTableModel::setRefusal(int row, int column, const QString& refusal) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    refusals_[static_cast<std::size_t>(row)][column] = refusal;
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

void TextTableModel::clearRefusals() {
    for (QStringList& row : refusals_)
        for (QString& refusal : row) refusal.clear();
    // An empty table has no last cell to report, as index(-1, ...) is not a valid index.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

TextTableView::TextTableView(QWidget* parent) : QTableView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(false);  // Tab leaves the table; the arrows move in it
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

TextTableModel* TextTableView::textModel() const { return qobject_cast<TextTableModel*>(model()); }

void TextTableView::keyPressEvent(QKeyEvent* event) {
    TextTableModel* table = textModel();
    // While a cell is being edited the keys belong to its editor, so Delete or Ctrl+V must not
    // reach the table's own handling. The same path serves a view whose model is of another class,
    // where textModel() is null.
    if (!table || state() == QAbstractItemView::EditingState) {
        QTableView::keyPressEvent(event);
        return;
    }
    const QModelIndex current = currentIndex();
    if (event->matches(QKeySequence::Paste)) {
        table->paste(current.isValid() ? current.row() : 0, current.isValid() ? current.column() : 0,
                     QApplication::clipboard()->text());
    } else if (event->matches(QKeySequence::Copy)) {
        const auto [rows, columns] = copiedBlock(this);  // the selected cells, or all
        QString text;
        for (int row : rows) {
            QStringList fields;
            for (int column : columns) fields << table->text(row, column);
            text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        QApplication::clipboard()->setText(text);
    } else if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace) {
        // With nothing selected, the current cell alone is emptied. If there is no current cell
        // either, its invalid index is skipped by clearCells.
        table->clearCells(selectionModel()->selectedIndexes().isEmpty() ? QModelIndexList{current}
                                                                        : selectionModel()->selectedIndexes());
    } else {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
}

}  // namespace gainwise::ui

#include "moc_text_table.cpp"
