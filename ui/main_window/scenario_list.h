// The OPEN and DELETE lists of the files panel: one line for each scenario of the data file, a
// view over the names as the file holds them. A million scenarios take their names' bytes and no
// list item each (a QListWidget of them took over 300 MB).
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <string>
#include <vector>

namespace gainwise::ui {

// The stored names (raw Windows-1252 bytes), each shown as UTF-8 when it is drawn.
class ScenarioNames : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Fills an empty list (rows inserted, as a list widget's addItems does), or replaces the lines.
    void fill(std::vector<std::string> names);
    void clear();
    const std::string& storedName(int row) const { return names_[static_cast<std::size_t>(row)]; }

private:
    std::vector<std::string> names_;
};

// A single-selection list of scenario names, with the few ways of a QListWidget that the window
// and its tests use. itemSelectionChanged is this widget's own signal, so that blocking its
// signals while it is filled or emptied keeps those changes from choosing a line. It shows that it
// has the keyboard focus with a frame inside its border, also while it is empty or has no current
// line (the style marks only a current line).
class ScenarioListBox : public QListView {
    Q_OBJECT

public:
    explicit ScenarioListBox(QWidget* parent = nullptr);

    // Fills the list with these names (raw bytes), or empties it; neither chooses a line.
    void fill(std::vector<std::string> names);
    void empty();

    int count() const { return names_->rowCount(); }
    int currentRow() const;
    // The selected line, or -1: the line the user chose.
    int chosenRow() const;
    QString lineText(int row) const;
    const std::string& storedName(int row) const { return names_->storedName(row); }
    QRect lineRect(int row) const;
    void scrollToLine(int row);

Q_SIGNALS:
    void itemSelectionChanged();

protected:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ScenarioNames* names_;
};

}  // namespace gainwise::ui
