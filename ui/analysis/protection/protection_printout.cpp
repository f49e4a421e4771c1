/*
 * Draws the protections on one printed page: the head, the status, a line of words for each entry,
 * the table of figures, two charts side by side and the notes at the foot. drawProtectionPage
 * works downwards, with the next free height in one running value, and sets aside room for the
 * charts and the notes before it fits the table between them. The table is measured at full scale
 * in its own font and then drawn through a scaling helper, so its drawing code never deals with
 * the room on the page. protectionLine words a single entry.
 */
#include "ui/analysis/protection/protection_printout.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <numeric>

#include "model/format.h"
#include "model/market_plan.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/page_layout.h"
#include "ui/analysis/protection/protection_charts.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

constexpr double kProtectionTablePoints = 8;
constexpr double kProtectionTextPoints = 9;
// The charts take at least this share of the page's height; the table shrinks first.
constexpr double kChartsShare = 0.32;
const QColor kProtectionHeadingShade(225, 225, 225);
const QColor kProtectionRuleColour(150, 150, 150);

// Trimmed so that the number can stand inside a sentence without stray spaces.
QString numberText(double value, int decimals, const FormatSettings& settings) {
    return QString::fromStdString(formatNumber(value, decimals, 1, settings)).trimmed();
}

// The table at full scale from (0, 0): a heading row of two lines, then a row for each protection.
struct FiguresTable {
    // Held by reference, so the page must outlive the table.
    const ProtectionPrintout& page;
    // Every size below comes from these metrics, so the painter must have the same font set when
    // draw is called.
    QFontMetricsF metrics;
    double pad, rowHeight, headingHeight, nameWidth;
    std::vector<double> widths;

    FiguresTable(const ProtectionPrintout& p, const QFontMetricsF& m) : page(p), metrics(m) {
        pad = metrics.averageCharWidth();
        rowHeight = metrics.height() + pad;
        // Room for two lines only; a column heading with a second line break would not fit.
        headingHeight = 2 * metrics.height() + pad;
        nameWidth = metrics.horizontalAdvance(QStringLiteral("Protection"));
        for (const ProtectionRow& row : page.rows) nameWidth = std::max(nameWidth, metrics.horizontalAdvance(row.name));
        nameWidth += 2 * pad;
        for (int column = 0; column < kProtectionColumns; ++column) {
            double width = 0;
            // A heading is as wide as its widest line, not as its whole text: "Floor" and "$/cwt"
            // are measured apart.
            for (const QString& line : protectionColumnHeading(column).split(QLatin1Char('\n')))
                width = std::max(width, metrics.horizontalAdvance(line));
            for (const ProtectionRow& row : page.rows)
                width = std::max(width, metrics.horizontalAdvance(protectionCellText(row, column, page.settings)));
            // One pad on each side; draw takes the same two off again when it places the text.
            widths.push_back(width + 2 * pad);
        }
    }
    QSizeF size() const {
        // The sum starts from nameWidth, a double, which also keeps the addition in floating
        // point.
        return {std::accumulate(widths.begin(), widths.end(), nameWidth),
                headingHeight + static_cast<double>(page.rows.size()) * rowHeight};
    }
    void draw(QPainter& painter) const {
        const QSizeF whole = size();
        // Both shades go down before any text, which they would otherwise cover; they overlap in
        // the top left corner.
        painter.fillRect(QRectF(0, 0, whole.width(), headingHeight), kProtectionHeadingShade);
        painter.fillRect(QRectF(0, 0, nameWidth, whole.height()), kProtectionHeadingShade);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(pad, 0, nameWidth - 2 * pad, headingHeight), Qt::AlignLeft | Qt::AlignBottom,
                         QStringLiteral("Protection"));
        double left = nameWidth;
        for (int column = 0; column < kProtectionColumns; ++column) {
            const double width = widths[static_cast<std::size_t>(column)];
            painter.drawText(QRectF(left + pad, 0, width - 2 * pad, headingHeight), Qt::AlignRight | Qt::AlignBottom,
                             protectionColumnHeading(column));
            for (std::size_t row = 0; row < page.rows.size(); ++row)
                painter.drawText(QRectF(left + pad, headingHeight + static_cast<double>(row) * rowHeight,
                                        width - 2 * pad, rowHeight),
                                 Qt::AlignRight | Qt::AlignVCenter,
                                 protectionCellText(page.rows[row], column, page.settings));
            left += width;
        }
        for (std::size_t row = 0; row < page.rows.size(); ++row)
            painter.drawText(
                QRectF(pad, headingHeight + static_cast<double>(row) * rowHeight, nameWidth - 2 * pad, rowHeight),
                Qt::AlignLeft | Qt::AlignVCenter, page.rows[row].name);
        // A pen of width 0 is cosmetic in Qt: it stays one pixel wide however far the table is
        // scaled down.
        painter.setPen(QPen(kProtectionRuleColour, 0));
        // One rule more than there are rows: the first lies under the heading, the last on the
        // bottom edge.
        for (std::size_t row = 0; row <= page.rows.size(); ++row) {
            const double y = headingHeight + static_cast<double>(row) * rowHeight;
            painter.drawLine(QPointF(0, y), QPointF(whole.width(), y));
        }
        painter.drawRect(QRectF(QPointF(0, 0), whole));
    }
};

}  // namespace

// A put of 2 contracts named "Fall", strike 180, premium 5.5 and commission 25 reads in en_US
// "Fall: put, 2 contracts, strike $180.00/cwt, premium $5.50/cwt, commission $25.00 a contract".
QString protectionLine(const Protection& p, const FormatSettings& settings) {
    const QString perCwt = QStringLiteral("/cwt");
    QString line = QString::fromStdString(p.name) + QStringLiteral(": ");
    if (p.kind == ProtectionKind::Lrp) {
        // A fraction, printed times 100: 0.95 gives "95.0 %".
        const double level = lrpCoverageLevel(p);
        line += QStringLiteral("LRP, ") + qText(cattleTypeName(p.cattle)) + QStringLiteral(" of ") +
                numberText(p.targetWeight, 0, settings) + QStringLiteral(" lb, coverage ") +
                moneyText(p.coveragePrice, settings) + perCwt + QStringLiteral(" (") +
                numberText(level * 100, 1, settings) + QStringLiteral(" % of ") +
                moneyText(p.expectedEndingValue, settings) + QStringLiteral("), premium ") +
                moneyText(p.costPerCwt, settings) + perCwt + QStringLiteral(", producer's ") +
                moneyText(lrpProducerPremium(p), settings) + perCwt;
        // No head count means that the whole lot is covered, which is said in words.
        line += p.head ? QStringLiteral(", ") + numberText(*p.head, 0, settings) + QStringLiteral(" head")
                       : QStringLiteral(", every head");
        // The share is already in percent, unlike the coverage level; the full 100 goes
        // unmentioned.
        if (p.share != 100)
            line += QStringLiteral(", ") + numberText(p.share, 1, settings) + QStringLiteral(" % share");
        if (p.endDate)
            line += QStringLiteral(", ends ") + QString::fromStdString(formatDate(calendarTm(*p.endDate), settings));
        // LRP ends here: contracts and commission belong to the put and the futures alone.
        return line;
    }
    const QString contracts = numberText(p.contracts, 0, settings) +
                              (p.contracts == 1 ? QStringLiteral(" contract") : QStringLiteral(" contracts"));
    if (p.kind == ProtectionKind::Put)
        line += QStringLiteral("put, ") + contracts + QStringLiteral(", strike ") + moneyText(p.strike, settings) +
                perCwt + QStringLiteral(", premium ") + moneyText(p.premium, settings) + perCwt;
    else
        line += QStringLiteral("short futures, ") + contracts + QStringLiteral(" sold at ") +
                moneyText(p.price, settings) + perCwt;
    if (p.commission != 0)
        line += QStringLiteral(", commission ") + moneyText(p.commission, settings) + QStringLiteral(" a contract");
    return line;
}

void drawProtectionPage(QPainter& painter, const ProtectionPrintout& page) {
    const double width = painter.device()->width();
    const double height = painter.device()->height();
    double top = drawHandoutHead(painter, page.head, width);
    painter.setFont(pageFont(kProtectionTextPoints));
    painter.setPen(Qt::black);
    // Taken in the text font and used as the gap between the blocks, even after the font changes.
    const double line = painter.fontMetrics().lineSpacing();
    top += drawParagraph(painter, page.status, top, width);
    if (!page.entries.isEmpty()) top += drawParagraph(painter, page.entries.join(QLatin1Char('\n')), top, width);
    top += line / 2;

    // Measured while the text font is set, because the notes are drawn in that font at the end.
    const double notesHeight = footParagraphHeight(painter, page.notes, width);
    const double chartsHeight = std::max(height * kChartsShare, 0.0);
    // Set before the table is built, so that it is measured and drawn in the same font.
    painter.setFont(pageFont(kProtectionTablePoints));
    const FiguresTable table(page, painter.fontMetrics());
    // What is left once the notes, the charts' share and a gap are taken off. With a height of
    // 1000, top at 300, notes of 80 and a line of 20, the charts keep 320 and the table gets 280.
    // On a crowded page this stops at 0 instead of going negative.
    const double tableRoom = std::max(0.0, height - top - notesHeight - chartsHeight - line);
    const double scale =
        drawFitted(painter, table.size(), QRectF(0, top, width, tableRoom), [&] { table.draw(painter); });
    // Advances by the height as drawn, not at full scale: a table of 350 drawn at 0.8 takes 280,
    // and with the gap top moves from 300 to 600.
    top += table.size().height() * scale + line;

    if (page.charts) {
        // Worked out again from where the table really ended, so the charts also gain any room it
        // did not use; in the example above they get 1000 - 600 - 80 = 320.
        const double chartHeight = std::max(0.0, height - top - notesHeight);
        const ProtectionCharts& charts = *page.charts;
        drawChart(painter, QRectF(0, top, width / 2, chartHeight),
                  makePayoffChart(charts.payoff, charts.names, charts.expectedFutures));
        drawChart(painter, QRectF(width / 2, top, width / 2, chartHeight),
                  makeDistributionChart(charts.sortedReturns, charts.names));
    }
    // The table's smaller font is still set from above; the notes need the font their height was
    // measured in.
    painter.setFont(pageFont(kProtectionTextPoints));
    painter.setPen(Qt::black);
    // Starts one line below the top of the strip kept for the notes, which leaves a gap under the
    // charts: 1000 - 80 + 20 = 940.
    drawParagraph(painter, page.notes, height - notesHeight + line, width);
}

}  // namespace gainwise::ui
