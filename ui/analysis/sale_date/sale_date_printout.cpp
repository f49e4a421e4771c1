/*
 * Lays out one page from top to bottom: the head, a sentence, the table in blocks side by side, a
 * note when rows are left out, and the chart in the height that remains. drawSaleDatePage()
 * measures a block in the table's font, works out how many rows fit, has printedRows() thin the
 * table to that number and deals the rows out to the blocks in order. Blocks are measured and
 * drawn with the painter's font, so the table's font must stay set until the last block is drawn.
 */
#include "ui/analysis/sale_date/sale_date_printout.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <numeric>

#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/page_layout.h"
#include "ui/analysis/sale_date/sale_date_chart.h"
#include "ui/analysis/sale_date/sale_date_table.h"

namespace gainwise::ui {

namespace {

constexpr double kSaleDateTablePoints = 7.5;
constexpr double kSaleDateTextPoints = 9;
constexpr double kSaleDateChartShare = 0.3;  // of the page's height, at least
const QColor kSaleDateHeadingShade(225, 225, 225);
const QColor kSaleDateBestShade(190, 234, 196);
const QColor kSaleDateRuleColour(150, 150, 150);

// A block of the table at full scale from (0, 0): the heading of up to three lines, then its rows.
struct SaleDateBlock {
    // Held by reference, so the printout must outlive the block.
    const SaleDatePrintout& page;
    double pad, rowHeight, headingHeight;
    std::vector<double> widths;

    SaleDateBlock(const SaleDatePrintout& p, const QFontMetricsF& metrics) : page(p) {
        pad = metrics.averageCharWidth() / 2;
        rowHeight = metrics.height() + pad;
        headingHeight = 3 * metrics.height() + pad;
        // Widths come from every row of the table, not just the printed ones, so they are known
        // before the rows are chosen and all blocks have the same columns.
        for (int column = 0; column < kSaleDateColumns; ++column) {
            double width = 0;
            for (const QString& line : heading(column).split(QLatin1Char('\n')))
                width = std::max(width, metrics.horizontalAdvance(line));
            for (const SaleDateRow& row : page.table.rows)
                width = std::max(width, metrics.horizontalAdvance(saleDateCell(row, column, page.settings)));
            // Drawing insets the text by one pad on each side, which leaves one pad to spare: with
            // a pad of 3, a text 40 wide gets a column of 49 and a rectangle of 43.
            widths.push_back(width + 3 * pad);
        }
    }
    QString heading(int column) const { return inLines(saleDateHeading(page.table.slot, column, page.settings), 14); }
    double width() const { return std::accumulate(widths.begin(), widths.end(), 0.0); }
    // `rows` holds indexes into the table's rows, so a block can draw any selection of them.
    void draw(QPainter& painter, const std::vector<std::size_t>& rows) const {
        const double whole = width(), height = headingHeight + static_cast<double>(rows.size()) * rowHeight;
        painter.fillRect(QRectF(0, 0, whole, headingHeight), kSaleDateHeadingShade);
        painter.setPen(Qt::black);
        double left = 0;
        for (int column = 0; column < kSaleDateColumns; ++column) {
            const double w = widths[static_cast<std::size_t>(column)];
            painter.drawText(QRectF(left + pad, 0, w - 2 * pad, headingHeight), Qt::AlignRight | Qt::AlignBottom,
                             heading(column));
            left += w;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double top = headingHeight + static_cast<double>(i) * rowHeight;
            // The shade goes down before the row's text, which it would otherwise cover. Without a
            // best day the comparison is false for each row.
            if (page.table.best == rows[i]) painter.fillRect(QRectF(0, top, whole, rowHeight), kSaleDateBestShade);
            left = 0;
            for (int column = 0; column < kSaleDateColumns; ++column) {
                const double w = widths[static_cast<std::size_t>(column)];
                painter.drawText(QRectF(left + pad, top, w - 2 * pad, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                                 saleDateCell(page.table.rows[rows[i]], column, page.settings));
                left += w;
            }
        }
        // A pen of width 0 stays one device pixel wide at whatever scale the block is drawn.
        painter.setPen(QPen(kSaleDateRuleColour, 0));
        painter.drawLine(QPointF(0, headingHeight), QPointF(whole, headingHeight));
        painter.drawRect(QRectF(0, 0, whole, height));
    }
};

}  // namespace

// Picks at most `room` row indexes in ascending order, evenly spaced from the first row, and makes
// sure the best day is among them.
std::vector<std::size_t> printedRows(const SaleDateTable& table, std::size_t room) {
    const std::size_t count = table.rows.size();
    std::vector<std::size_t> rows;
    if (room == 0 || count == 0) return rows;
    // Rounding up keeps the count within the room: 10 rows in room for 4 give a step of 3 and rows
    // 0, 3, 6 and 9; a step of 2 would give five.
    const std::size_t every = (count + room - 1) / room;
    for (std::size_t row = 0; row < count; row += every) rows.push_back(row);
    // With rows 0, 3, 6 and 9 and the best day at 5, upper_bound() finds 6 and the 3 before it
    // becomes 5, so order and count hold. Row 0 is always picked, so there is an entry before the
    // best day.
    if (table.best && std::find(rows.begin(), rows.end(), *table.best) == rows.end()) {
        // The best day takes the place of the printed row before it.
        auto beside = std::upper_bound(rows.begin(), rows.end(), *table.best);
        *std::prev(beside) = *table.best;
    }
    return rows;
}

void drawSaleDatePage(QPainter& painter, const SaleDatePrintout& page) {
    const double width = painter.device()->width();
    const double height = painter.device()->height();
    double top = drawHandoutHead(painter, page.head, width);
    painter.setFont(pageFont(kSaleDateTextPoints, true));
    painter.setPen(Qt::black);
    // Taken from the text font and kept as the unit for the gaps further down, even after the font
    // changes.
    const double line = painter.fontMetrics().lineSpacing();
    top += drawParagraph(painter, page.sentence, top, width);
    top += line / 2;

    painter.setFont(pageFont(kSaleDateTablePoints));
    const SaleDateBlock block(page, painter.fontMetrics());
    const double gap = line;
    // n blocks need only n - 1 gaps, hence the gap added to the width: with a width of 1000,
    // blocks of 490 and a gap of 20, 1020 / 510 gives 2. At least one block is drawn, even when it
    // is wider than the page.
    const auto blocks = static_cast<std::size_t>(std::max(1.0, std::floor((width + gap) / (block.width() + gap))));
    // Sets aside the chart's share and two lines of text before the table gets its room.
    const double tableRoom = std::max(0.0, height - top - height * kSaleDateChartShare - 2 * line);
    // The minimum of 1 also keeps a negative height from being converted to an unsigned count.
    const auto rowsABlock =
        static_cast<std::size_t>(std::max(1.0, std::floor((tableRoom - block.headingHeight) / block.rowHeight)));
    const std::vector<std::size_t> rows = printedRows(page.table, blocks * rowsABlock);
    // Spreads the rows evenly instead of filling the first block: 41 rows in two blocks that hold
    // 30 each become 21 and 20.
    const std::size_t perBlock = std::min(rowsABlock, std::max<std::size_t>(1, (rows.size() + blocks - 1) / blocks));
    double tableHeight = 0;
    for (std::size_t first = 0, b = 0; first < rows.size(); first += perBlock, ++b) {
        const std::vector<std::size_t> part(
            rows.begin() + static_cast<std::ptrdiff_t>(first),
            rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), first + perBlock)));
        const QSizeF size(block.width(), block.headingHeight + static_cast<double>(part.size()) * block.rowHeight);
        const double left = static_cast<double>(b) * (block.width() + gap);
        const double scale = drawFitted(painter, size, QRectF(left, top, std::max(0.0, width - left), tableRoom),
                                        [&] { block.draw(painter, part); });
        // The height is scaled as the block was drawn, and the tallest block decides where the
        // text below starts.
        tableHeight = std::max(tableHeight, size.height() * scale);
    }
    top += tableHeight;
    painter.setFont(pageFont(kSaleDateTextPoints));
    painter.setPen(Qt::black);
    // True only when rows were left out, so there is at least one printed row to divide by.
    // Rounding up gives back the step: 10 rows with 4 printed is one in 3.
    if (rows.size() < page.table.rows.size())
        top += drawParagraph(painter,
                             QStringLiteral("One row in %1 of the %2 is printed, the best day among them; the CSV "
                                            "file has them all.")
                                 .arg((page.table.rows.size() + rows.size() - 1) / rows.size())
                                 .arg(page.table.rows.size()),
                             top, width);
    top += line;
    // The chart takes all the height still left, so a short table gives it more than its minimum
    // share.
    drawChart(painter, QRectF(0, top, width, std::max(0.0, height - top)),
              makeSaleDateChart(page.table, page.settings));
}

}  // namespace gainwise::ui
