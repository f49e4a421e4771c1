// Qt's frozen-column pattern: a second view of the same rows over a table, showing one column
// only (Compare's base column), its rows kept in step with the table's. It stands over the
// table's left edge (or its right edge) while the table is scrolled so far that the column would
// leave the view, so that every column can be read against it. It takes no focus: the keys, the
// current cell and Copy stay the table's, and the two share the selection.
#pragma once

#include <QTableView>
#include <functional>

namespace gainwise::ui {

class FrozenColumn : public QTableView {
    Q_OBJECT
public:
    // Over `table`, which must have its model; `column` names the column to keep in sight, or
    // one outside the model for none. Screen readers call it `name`.
    FrozenColumn(QTableView* table, std::function<int()> column, const QString& name);

    // Shows the column over the table's edge while it is scrolled out of view, else hides it.
    void place();

private:
    // The table's current cell never hides under the column: the table scrolls it out from under.
    void keepInSight(const QModelIndex& current);

    QTableView* table_;
    std::function<int()> column_;
};

}  // namespace gainwise::ui
