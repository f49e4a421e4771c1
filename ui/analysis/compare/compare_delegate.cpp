/*
 * Paints over what the style has drawn: a star at the left of cells marked BestNetReturn and a
 * rule along the top of heading rows. The mark comes through the index's MarkRole, the headings
 * from rows_, so the indexes must belong to that model.
 */
#include "ui/analysis/compare/compare_delegate.h"

#include <QPainter>
#include <QPen>

#include "ui/analysis/compare/compare_model.h"

namespace gainwise::ui {

void CompareCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // The pen set below must not leak into the next cell, which is drawn with the same painter.
    painter->save();
    if (index.data(CompareModel::MarkRole).toInt() & CompareModel::BestNetReturn) {
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black));
        const int pad = option.fontMetrics.averageCharWidth() / 2;
        painter->drawText(option.rect.adjusted(pad, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("\u2605"));
    }
    // The first row has nothing above it to be parted from, so it gets no rule.
    if (rows_.isHeading(index.row()) && index.row() > 0) {
        painter->setPen(QPen(option.palette.color(QPalette::WindowText), 2));
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
    }
    painter->restore();
}

QSize CompareCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.rwidth() += 2 * option.fontMetrics.horizontalAdvance(QStringLiteral("\u2605 "));  // room for the star
    return size;
}

}  // namespace gainwise::ui
