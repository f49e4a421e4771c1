/*
 * Lines are converted to text one at a time, when the view asks the model for a row, while the
 * model keeps the raw bytes. The widget fills and empties that model with only its own signals
 * blocked, so the model and the selection model still tell the view what changed. A selection
 * change outside those calls goes out as itemSelectionChanged, after which chosenRow gives the row
 * for storedName.
 */
#include "ui/main_window/scenario_list.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QSignalBlocker>
#include <utility>

#include "storage/scenario_record.h"
#include "ui/kit/controls.h"

namespace gainwise::ui {

int ScenarioNames::rowCount(const QModelIndex& parent) const {
    // A flat list: rows exist only under the invalid root index.
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant ScenarioNames::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return QString::fromStdString(nameToUtf8(names_[static_cast<std::size_t>(index.row())]));
}

Qt::ItemFlags ScenarioNames::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void ScenarioNames::fill(std::vector<std::string> names) {
    if (!names_.empty()) clear();
    // With no names the last row would be -1, which beginInsertRows does not accept; three names
    // insert rows 0 to 2.
    if (names.empty()) return;
    beginInsertRows({}, 0, static_cast<int>(names.size()) - 1);
    names_ = std::move(names);
    endInsertRows();
}

void ScenarioNames::clear() {
    beginResetModel();
    names_.clear();
    // clear() alone keeps the capacity, which a long list would go on holding.
    names_.shrink_to_fit();
    endResetModel();
}

ScenarioListBox::ScenarioListBox(QWidget* parent) : QListView(parent), names_(new ScenarioNames(this)) {
    setModel(names_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one line and use its size for all, instead of asking for each name.
    setUniformItemSizes(true);
}

void ScenarioListBox::fill(std::vector<std::string> names) {
    const QSignalBlocker quiet(this);
    names_->fill(std::move(names));
}

void ScenarioListBox::empty() {
    const QSignalBlocker quiet(this);
    selectionModel()->clear();  // as a list widget's clear() does: the chosen line is deselected first
    names_->clear();
}

int ScenarioListBox::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

int ScenarioListBox::chosenRow() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// A row out of range gives an invalid index and so an empty string, whereas storedName does not
// check its row.
QString ScenarioListBox::lineText(int row) const { return names_->index(row, 0).data().toString(); }

QRect ScenarioListBox::lineRect(int row) const { return visualRect(names_->index(row, 0)); }

void ScenarioListBox::scrollToLine(int row) { scrollTo(names_->index(row, 0)); }

void ScenarioListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListView::selectionChanged(selected, deselected);
    Q_EMIT itemSelectionChanged();
}

void ScenarioListBox::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(viewport());
    drawFocusMark(painter, *this, viewport()->rect());
}

void ScenarioListBox::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    // The frame follows the viewport's edge, so the whole viewport is repainted, not just the
    // current line.
    viewport()->update();
}

void ScenarioListBox::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    viewport()->update();
}

}  // namespace gainwise::ui

#include "moc_scenario_list.cpp"
