/*
 * Turns the grid model into a page of plain texts and shades, then draws that page. gridPrintout()
 * copies everything out of the model, so orientationFor() and drawGridPage() need only the page.
 * Both of them size the table with measure(), and drawTable() lays it out at full scale from those
 * sizes. drawGridPage() works from the top down, giving the table whatever height the head and the
 * closing paragraphs leave.
 */
#include "ui/analysis/grid/grid_printout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>

#include "model/whatif.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/page_layout.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

constexpr double kTablePoints = 9;
const QColor kHeadingShade(225, 225, 225);
const QColor kRuleColour(150, 150, 150);

// The table's size at full scale in the metrics' units, with its column widths.
struct TableMeasure {
    // All in one unit, that of the metrics given to measure(). The heading column has its own
    // width; the other columns share cellWidth.
    double headingWidth = 0, cellWidth = 0, rowHeight = 0, padding = 0;
    int rows = 0, columns = 0;
    double width() const { return headingWidth + columns * cellWidth; }
    // One row more than the grid has, for the column headings.
    double height() const { return (rows + 1) * rowHeight; }
    QSizeF size() const { return {width(), height()}; }
};

// One pass over all texts finds the widest. If the widest heading or cell text is 40 and an
// average character 5, each column is 40 + 2 * 5 = 50 wide.
TableMeasure measure(const GridPrintout& page, const QFontMetricsF& metrics) {
    TableMeasure table;
    table.rows = static_cast<int>(page.rowHeadings.size());
    table.columns = static_cast<int>(page.columnHeadings.size());
    table.padding = metrics.averageCharWidth();
    for (const QString& heading : page.rowHeadings)
        table.headingWidth = std::max(table.headingWidth, metrics.horizontalAdvance(heading));
    for (const QString& text : page.columnHeadings)
        table.cellWidth = std::max(table.cellWidth, metrics.horizontalAdvance(text));
    for (const QString& text : page.cells) table.cellWidth = std::max(table.cellWidth, metrics.horizontalAdvance(text));
    table.headingWidth += 2 * table.padding;
    table.cellWidth += 2 * table.padding;
    table.rowHeight = metrics.height() + table.padding;
    return table;
}

// The table at full scale from (0, 0): the headings shaded, the cells in their shades, the rules,
// and the frame round the cell of the scenario on screen.
void drawTable(QPainter& painter, const GridPrintout& page, const TableMeasure& table) {
    const double pad = table.padding;
    // Row -1 comes out at y = 0, and row 0 one row height below it.
    auto cellRect = [&](int row, int column) {  // row and column -1: the headings
        return QRectF(column < 0 ? 0 : table.headingWidth + column * table.cellWidth, (row + 1) * table.rowHeight,
                      column < 0 ? table.headingWidth : table.cellWidth, table.rowHeight);
    };
    auto drawCell = [&](const QRectF& rect, const QString& text, const QColor& background, const QColor& ink) {
        painter.fillRect(rect, background);
        painter.setPen(ink);
        painter.drawText(rect.adjusted(pad, 0, -pad, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    };
    // The corner where the two sets of headings meet: shaded, without text.
    drawCell(cellRect(-1, -1), {}, kHeadingShade, Qt::black);
    for (int column = 0; column < table.columns; ++column)
        drawCell(cellRect(-1, column), page.columnHeadings[column], kHeadingShade, Qt::black);
    for (int row = 0; row < table.rows; ++row) {
        drawCell(cellRect(row, -1), page.rowHeadings[row], kHeadingShade, Qt::black);
        for (int column = 0; column < table.columns; ++column) {
            // The same row-by-row order in which gridPrintout() appends the cells and shades; the
            // two must change together.
            const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(table.columns) +
                                   static_cast<std::size_t>(column);
            const std::optional<CellShade>& shade = page.shades[at];
            drawCell(cellRect(row, column), page.cells[static_cast<qsizetype>(at)],
                     shade ? shade->background : QColor(Qt::white), shade ? shade->text : QColor(Qt::black));
        }
    }
    // Width 0 makes a cosmetic pen: one device pixel at whatever scale the table is drawn. Drawn
    // after the cells, whose fills would otherwise cover the rules.
    painter.setPen(QPen(kRuleColour, 0));
    // Both ends count: 4 rows and the headings make 5 bands, which need 6 lines, 0 to 5.
    for (int row = 0; row <= table.rows + 1; ++row)
        painter.drawLine(QPointF(0, row * table.rowHeight), QPointF(table.width(), row * table.rowHeight));
    // Here -1 is the table's left edge, 0 the end of the heading column, and the last value the
    // right edge.
    for (int column = -1; column <= table.columns; ++column) {
        const double x = column < 0 ? 0 : table.headingWidth + column * table.cellWidth;
        painter.drawLine(QPointF(x, 0), QPointF(x, table.height()));
    }
    if (page.markedRow >= 0 && page.markedColumn >= 0) {
        // Unlike the rules, the frame has a real width, an eighth of a row, so it shrinks with the
        // table. It comes last so as to lie over them.
        painter.setPen(QPen(Qt::black, table.rowHeight / 8, page.markedBetween ? Qt::DashLine : Qt::SolidLine));
        painter.drawRect(cellRect(page.markedRow, page.markedColumn));
    }
}

// "The scenario on screen: 85.5 down the rows, 75 across the columns; Net return (loss) per head =
// ($89.45). It lies between the table's values; ..." The round values of the axes seldom hold the
// scenario itself, so the page gives its own figures. The subtitle names the two inputs.
QString scenarioText(const GridPrintout& page, const GridData& grid, const FormatSettings& settings) {
    // Reads the base positions, not the marked cell's headings, which may be only the nearest
    // values.
    auto value = [&](int slot) { return boxText(slot, grid.base[static_cast<std::size_t>(slot)], settings); };
    QString text = QStringLiteral("The scenario on screen: ") + value(grid.rowSlot) +
                   QStringLiteral(" down the rows, ") + value(grid.columnSlot) +
                   QStringLiteral(" across the columns; ") + resultCaption(grid.result);
    // Taken from the scenario's own budget, as the nearest cell can have a different result.
    if (reached(grid.scenario, grid.result))
        text +=
            QStringLiteral(" = ") + resultText(grid.result, grid.scenario[grid.result], settings) + QLatin1Char('.');
    else
        text += QStringLiteral(": no value, the budget stops before it (") + qText(faultMessage(grid.scenario.fault)) +
                QStringLiteral(").");
    // Reads the marks and headings, so the page must have them before this is called.
    if (page.markedRow < 0 || page.markedColumn < 0) return text;
    if (!page.markedBetween) return text + QStringLiteral(" Its cell is framed.");
    return text +
           QStringLiteral(" It lies between the table's values; the dashed frame marks the cell nearest to it, at ") +
           page.rowHeadings[page.markedRow] + QStringLiteral(" and ") + page.columnHeadings[page.markedColumn] +
           QLatin1Char('.');
}

}  // namespace

GridPrintout gridPrintout(const GridModel& model, Handout head, QString subtitle, QString legend,
                          const FormatSettings& settings) {
    GridPrintout page;
    const GridData& grid = model.grid();
    // Replaces whatever assumptions the caller's head carried with those of the grid's base.
    head.assumptions = assumptionsOf(grid.base, {grid.rowSlot, grid.columnSlot}, settings);
    page.head = std::move(head);
    page.subtitle = std::move(subtitle);
    page.legend = std::move(legend);
    for (int row = 0; row < model.rowCount(); ++row) page.rowHeadings.append(model.rowHeading(row));
    for (int column = 0; column < model.columnCount(); ++column)
        page.columnHeadings.append(model.columnHeading(column));
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column) {
            // One text and one shade for each cell, even an empty one, so that a single index
            // serves both lists.
            page.cells.append(model.cellText(row, column));
            page.shades.push_back(model.shade(row, column));
            const GridModel::Mark mark = model.mark(row, column);
            // The model marks at most one cell, so these are set no more than once.
            if (mark != GridModel::Mark::None) {
                page.markedRow = row;
                page.markedColumn = column;
                page.markedBetween = mark == GridModel::Mark::Nearest;
            }
        }
    // Last, because scenarioText() reads the marks and headings filled in above.
    page.scenario = scenarioText(page, grid, settings);
    return page;
}

// Judges by the table's full size alone, without the head or the paragraphs. It needs no painter,
// so it can be asked before painting starts.
PageOrientation orientationFor(const GridPrintout& page) {
    // Measured in points: a font of 9 pixels stands for the 9-point font of the page.
    return orientationToFit(measure(page, QFontMetricsF(fontMeasuringInPoints(kTablePoints))).size());
}

void drawGridPage(QPainter& painter, const GridPrintout& page) {
    const double width = painter.device()->width();
    const double height = painter.device()->height();

    double top = drawHandoutHead(painter, page.head, width);
    // Set before the metrics are taken: they follow the painter's current font, and the table is
    // measured with them.
    painter.setFont(pageFont(kTablePoints));
    top += drawParagraph(painter, page.subtitle, top, width);
    const QFontMetricsF metrics = painter.fontMetrics();
    top += metrics.lineSpacing();

    // Measured before the table is drawn, to hold back room for both paragraphs. On a page 1000
    // high with top at 200 and a foot of 100, the table may take 700.
    const double footHeight =
        footParagraphHeight(painter, page.scenario, width) + footParagraphHeight(painter, page.legend, width);
    const TableMeasure table = measure(page, metrics);
    const double scale = drawFitted(painter, table.size(), QRectF(0, top, width, height - top - footHeight),
                                    [&] { drawTable(painter, page, table); });

    painter.setPen(Qt::black);
    // The table was measured at full scale, so its height on the page needs the factor: 400 at a
    // scale of 0.5 takes up 200.
    top += table.height() * scale + metrics.lineSpacing();
    top += drawParagraph(painter, page.scenario, top, width) + metrics.lineSpacing();
    drawParagraph(painter, page.legend, top, width);
}

}  // namespace gainwise::ui
