/*
 * Copies a comparison into plain lists, then lays those lists out on one page. comparePrintout
 * takes the texts and marks from the model once and sorts the inputs: those alike in every column
 * go to the head, the others stay as rows. orientationFor and drawComparePage both size the table
 * through measure, so the orientation is chosen from the same layout that is later drawn. The page
 * fills from the top with head, table and chart, while the legend's height is set aside at the
 * foot beforehand. Cells and marks are row-major and must keep the same order and length.
 */
#include "ui/analysis/compare/compare_printout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <numeric>
#include <set>

#include "ui/analysis/common/page_layout.h"
#include "ui/analysis/compare/compare_model.h"
#include "ui/analysis/compare/cost_chart.h"

namespace gainwise::ui {

namespace {

constexpr double kTablePoints = 8;
// The table takes at most this share of the height under the title; the chart has the rest.
constexpr double kTableShare = 0.6;
const QColor kHeadingShade(225, 225, 225);
const QColor kRuleColour(150, 150, 150);
const QString kStar = QStringLiteral("\u2605 ");
const QString kBaseMark = QStringLiteral(" (base)");

QFont tableFont(bool bold = false) { return pageFont(kTablePoints, bold); }

// The table's size at full scale in the metrics' units, with its column widths.
struct TableMeasure {
    // All sizes are at full scale, before the table is shrunk to its place. The row count leaves
    // out the line of column headings, which height() adds: 3 rows stand 4 row heights tall.
    double headingWidth = 0, rowHeight = 0, padding = 0;
    std::vector<double> columnWidths;
    int rows = 0;
    // The sum starts from the heading column's width, which also makes it a sum of doubles.
    double width() const { return std::accumulate(columnWidths.begin(), columnWidths.end(), headingWidth); }
    double height() const { return (rows + 1) * rowHeight; }
    QSizeF size() const { return {width(), height()}; }
};

// A column is as wide as its widest text plus padding on both sides. Marked cells are measured in
// bold because drawTable draws them in bold; measured plain, they could run out of their cells.
TableMeasure measure(const ComparePrintout& page, const QFontMetricsF& plain, const QFontMetricsF& bold) {
    TableMeasure table;
    table.rows = static_cast<int>(page.rowHeadings.size());
    table.padding = plain.averageCharWidth();
    for (const QString& heading : page.rowHeadings)
        table.headingWidth = std::max(table.headingWidth, plain.horizontalAdvance(heading));
    table.headingWidth += 2 * table.padding;
    for (qsizetype column = 0; column < page.columnHeadings.size(); ++column) {
        double width = plain.horizontalAdvance(page.columnHeadings[column]);
        for (int row = 0; row < table.rows; ++row) {
            // Row-major place of the cell: with 3 columns, row 2 and column 1 is at 2 * 3 + 1 = 7.
            const qsizetype at = row * page.columnHeadings.size() + column;
            const int marks = page.marks[static_cast<std::size_t>(at)];
            // The star and the value are drawn apart, at the left and right edges of the same
            // cell. Measuring them as one text keeps them from overlapping.
            const QString text = (marks & CompareModel::BestNetReturn ? kStar : QString()) + page.cells[at];
            width = std::max(width, (marks ? bold : plain).horizontalAdvance(text));
        }
        table.columnWidths.push_back(width + 2 * table.padding);
    }
    table.rowHeight = plain.height() + table.padding;
    return table;
}

// Draws at full scale from the origin; the caller sets the painter's position and scale. The order
// matters: shades first, then the text over them, then the rules, which a later fill would cover.
void drawTable(QPainter& painter, const ComparePrintout& page, const TableMeasure& table) {
    const double pad = table.padding;
    const int columns = static_cast<int>(page.columnHeadings.size());
    // Left edges of the value columns, with the table's right edge as one extra entry: a heading
    // width of 100 and columns of 40 and 50 give 100, 140, 190.
    std::vector<double> lefts{table.headingWidth};
    for (double width : table.columnWidths) lefts.push_back(lefts.back() + width);
    auto cellRect = [&](int row, int column) {  // row and column -1: the headings
        const double left = column < 0 ? 0 : lefts[static_cast<std::size_t>(column)];
        const double width = column < 0 ? table.headingWidth : table.columnWidths[static_cast<std::size_t>(column)];
        return QRectF(left, (row + 1) * table.rowHeight, width, table.rowHeight);
    };
    auto drawText = [&](const QRectF& rect, const QString& text, Qt::Alignment alignment, bool bold) {
        painter.setFont(tableFont(bold));
        painter.setPen(Qt::black);
        painter.drawText(rect.adjusted(pad, 0, -pad, 0), alignment | Qt::AlignVCenter, text);
    };

    painter.fillRect(QRectF(0, 0, table.width(), table.rowHeight), kHeadingShade);
    painter.fillRect(QRectF(0, 0, table.headingWidth, table.height()), kHeadingShade);
    for (int column = 0; column < columns; ++column)
        drawText(cellRect(-1, column), page.columnHeadings[column], Qt::AlignRight, false);
    for (int row = 0; row < table.rows; ++row) {
        drawText(cellRect(row, -1), page.rowHeadings[row], Qt::AlignLeft, false);
        for (int column = 0; column < columns; ++column) {
            const qsizetype at = static_cast<qsizetype>(row) * columns + column;
            const int marks = page.marks[static_cast<std::size_t>(at)];
            const QRectF rect = cellRect(row, column);
            // A cell can carry both marks. The green of the best net return then wins over the
            // yellow, and the text is bold either way.
            if (marks & CompareModel::BestNetReturn)
                painter.fillRect(rect, kBestShade);
            else if (marks & CompareModel::Differs)
                painter.fillRect(rect, kDiffersShade);
            drawText(rect, page.cells[at], Qt::AlignRight, marks != CompareModel::NoMark);
            if (marks & CompareModel::BestNetReturn) drawText(rect, kStar, Qt::AlignLeft, true);
        }
    }
    // A pen of width 0 is cosmetic: it stays one device pixel wide however far the table is scaled
    // down.
    painter.setPen(QPen(kRuleColour, 0));
    // The headings and the rows make rows + 1 bands, which have rows + 2 edges: 3 rows take five
    // lines, numbered 0 to 4.
    for (int row = 0; row <= table.rows + 1; ++row)
        painter.drawLine(QPointF(0, row * table.rowHeight), QPointF(table.width(), row * table.rowHeight));
    // The first entry is the right edge of the row headings, so the table's own left edge needs
    // the separate line below.
    for (double x : lefts) painter.drawLine(QPointF(x, 0), QPointF(x, table.height()));
    painter.drawLine(QPointF(0, 0), QPointF(0, table.height()));
    // A rule between the inputs and the results.
    painter.setPen(QPen(Qt::black, table.rowHeight / 10));
    for (std::size_t row = 1; row < page.inputRows.size(); ++row)
        if (page.inputRows[row] != page.inputRows[row - 1]) {
            // The top edge of this row, one row height further down because of the column
            // headings: a change at row 2 is ruled at 3 row heights.
            const double between = static_cast<double>(row + 1) * table.rowHeight;
            painter.drawLine(QPointF(0, between), QPointF(table.width(), between));
        }
}

}  // namespace

ComparePrintout comparePrintout(const CompareModel& model, Handout head, QString legend, FormatSettings settings) {
    ComparePrintout page;
    page.scenarios = model.scenarios();
    // The inputs every column holds alike: the assumptions under the title.
    std::set<int> differing;
    // Comparing with the first column is enough: if every column equals the first, all are equal.
    // Positions 5, 5, 7 put the slot in the set. A single column differs from nothing, so all its
    // inputs become assumptions.
    for (const ComparedScenario& scenario : page.scenarios)
        for (int slot = 0; slot < kInputCount; ++slot)
            if (scenario.positions[static_cast<std::size_t>(slot)] !=
                page.scenarios.front().positions[static_cast<std::size_t>(slot)])
                differing.insert(slot);
    if (!page.scenarios.empty())
        head.assumptions = assumptionsOf(page.scenarios.front().positions, differing, settings);
    // The head is moved only after its assumptions are filled in; likewise the settings, which the
    // assumptions still need, are moved at the very end.
    page.head = std::move(head);
    page.legend = std::move(legend);
    // Paper has no base choice beside the table: the base column says so in its heading.
    for (int column = 0; column < model.columnCount(); ++column)
        page.columnHeadings.append(model.columnHeading(column) +
                                   (column == model.baseColumn() && model.columnCount() > 1 ? kBaseMark : QString()));
    for (int row = 0; row < model.rowCount(); ++row) {
        const ComparisonRow& kind = model.comparisonRow(row);
        const bool input = kind.kind == ComparisonRow::Kind::Input;
        // The input already stands among the assumptions. Skipping it before anything is appended
        // keeps headings, input flags, cells and marks in step. Without scenarios no assumptions
        // were made, so the input rows stay.
        if (input && !page.scenarios.empty() && differing.count(kind.slot) == 0) continue;
        page.rowHeadings.append(model.rowHeading(row));
        page.inputRows.push_back(input);
        for (int column = 0; column < model.columnCount(); ++column) {
            page.cells.append(model.shownCellText(row, column));  // with its difference, as on screen
            page.marks.push_back(model.marks(row, column));
        }
    }
    page.settings = std::move(settings);
    return page;
}

PageOrientation orientationFor(const ComparePrintout& page) {
    // Measured in points, as for the grid: a font of 8 pixels stands for the page's 8 points.
    const TableMeasure table = measure(page, QFontMetricsF(fontMeasuringInPoints(kTablePoints)),
                                       QFontMetricsF(fontMeasuringInPoints(kTablePoints, true)));
    // The same share of the height as in drawComparePage, so that the orientation is judged by the
    // room the table will get.
    return orientationToFit(table.size(), kTableShare);
}

// Everything is in the device's own units. The font is set again before each part that measures or
// draws with it, because the drawing steps between them, such as drawTable, change the painter's
// font.
void drawComparePage(QPainter& painter, const ComparePrintout& page) {
    const double width = painter.device()->width();
    const double height = painter.device()->height();

    double top = drawHandoutHead(painter, page.head, width);
    painter.setFont(tableFont());
    const QFontMetricsF metrics = painter.fontMetrics();
    top += metrics.lineSpacing() / 2;

    // The legend is measured before anything below the head is placed, so that table and chart
    // share what is left between head and legend.
    const double legendHeight = footParagraphHeight(painter, page.legend, width);
    const double room = height - top - legendHeight;
    // The bold metrics are made for the painter's device. Metrics for the screen would have
    // another resolution and give widths that do not match the plain ones.
    const TableMeasure table = measure(page, metrics, QFontMetricsF(tableFont(true), painter.device()));
    // Returns the scale it drew at. The chart's top is reckoned from it: a table 1000 units high
    // at scale 0.8 takes 800.
    const double scale = drawFitted(painter, table.size(), QRectF(0, top, width, room * kTableShare),
                                    [&] { drawTable(painter, page, table); });

    // The chart with its legend at its right.
    const double chartTop = top + table.height() * scale + metrics.lineSpacing();
    painter.setFont(tableFont());
    const QSizeF key = costLegendSize(painter.fontMetrics());
    const QRectF chartArea(0, chartTop, width - key.width() - 2 * metrics.averageCharWidth(),
                           height - legendHeight - chartTop);
    // With a long head or legend there may be no height left; the chart and its key are then left
    // out together.
    if (!page.scenarios.empty() && chartArea.height() > 0) {
        auto* chart = new CostChart(page.settings);
        chart->setScenarios(page.scenarios);
        drawChart(painter, chartArea, chart);
        painter.setFont(tableFont());
        drawCostLegend(painter, QPointF(width - key.width(), chartArea.center().y() - key.height() / 2));
    }

    painter.setFont(tableFont());
    painter.setPen(Qt::black);
    drawParagraph(painter, page.legend, height - legendHeight + metrics.lineSpacing(), width);
}

}  // namespace gainwise::ui
