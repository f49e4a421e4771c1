// How the comparison table draws a cell: as the style does, then the star of the best net return
// and the rule over a heading.
#pragma once

#include <QStyledItemDelegate>

namespace gainwise::ui {

class CompareRowsModel;

class CompareCellDelegate : public QStyledItemDelegate {
public:
    CompareCellDelegate(const CompareRowsModel& rows, QObject* parent) : QStyledItemDelegate(parent), rows_(rows) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const CompareRowsModel& rows_;
};

}  // namespace gainwise::ui
