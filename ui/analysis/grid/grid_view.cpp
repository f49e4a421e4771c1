#include "ui/analysis/grid/grid_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QPen>
#include <QStyledItemDelegate>

#include "ui/analysis/common/table_views.h"
#include "ui/analysis/grid/grid_model.h"

namespace gainwise::ui {

namespace {

const QColor kSelectedShade(50, 50, 50);

// Draws a cell straight from the grid model: its shade (or the selection's highlight), its
// text, and a frame round the cell of the scenario on screen (dashed round the nearest cell
// when the scenario lies between the grid's values). A grid repaints after every change of
// the main window, so this stays with plain fills and one line of text per cell.
class GridCellDelegate : public QStyledItemDelegate {
public:
    explicit GridCellDelegate(const GridModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row(), column = index.column();
        const QPalette& palette = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        QColor ink = palette.color(QPalette::Text);
        const std::optional<CellShade> shade = model_.shade(row, column);
        if (selected && shade) {
            // The usual highlight is blue, which here means profit: a selected cell is darkened
            // instead, keeping a hint of its own colour.
            painter->fillRect(option.rect, mixColours(shade->background, kSelectedShade, 0.6));
            ink = Qt::white;
        } else if (selected) {
            painter->fillRect(option.rect, palette.brush(QPalette::Highlight));
            ink = palette.color(QPalette::HighlightedText);
        } else if (shade) {
            painter->fillRect(option.rect, shade->background);
            ink = shade->text;
        }
        painter->setPen(ink);
        const int pad = option.fontMetrics.averageCharWidth();
        painter->drawText(option.rect.adjusted(pad, 0, -pad, 0), Qt::AlignRight | Qt::AlignVCenter,
                          model_.cellText(row, column));

        const GridModel::Mark mark = model_.mark(row, column);
        if (mark != GridModel::Mark::None) {
            painter->setPen(QPen(palette.color(QPalette::WindowText), 2,
                                 mark == GridModel::Mark::Scenario ? Qt::SolidLine : Qt::DashLine));
            painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        }
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(ink, 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(2, 2, -3, -3));
        }
    }

private:
    const GridModel& model_;
};

}  // namespace

FramedTableView* makeGridView(GridModel& model, QWidget* parent) {
    auto* view = new FramedTableView(parent);
    view->setObjectName(QStringLiteral("gridView"));
    view->setAccessibleName(QStringLiteral("What-if grid"));
    view->setModel(&model);
    view->setItemDelegate(new GridCellDelegate(model, view));
    setUpReadOnlyTable(view, view->fontMetrics().height() + 6, QStringLiteral("Select the whole grid"));
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // the tab sets the columns' width
    return view;
}

}  // namespace gainwise::ui
