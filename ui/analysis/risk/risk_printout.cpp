#include "ui/analysis/risk/risk_printout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

#include "ui/analysis/common/page_layout.h"
#include "ui/analysis/risk/risk_charts.h"

namespace gainwise::ui {

void drawRiskPage(QPainter& painter, const RiskPrintout& page) {
    const QRect paper = painter.viewport();
    const double width = paper.width(), height = paper.height();
    QFont body(QStringLiteral("Liberation Sans"));
    body.setPointSizeF(8.5);
    QFont heading = body;
    heading.setBold(true);
    QFont title = heading;
    title.setPointSizeF(13);
    const double bodyLine = QFontMetricsF(body, painter.device()).lineSpacing();

    double y = 0;
    auto line = [&](const QString& text, const QFont& font, double x = 0, double columnWidth = -1) {
        painter.setFont(font);
        const QFontMetricsF metrics(font, painter.device());
        const double w = columnWidth > 0 ? columnWidth : width - x;
        const QRectF box(x, y, w, height - y);
        const QRectF used = painter.boundingRect(box, Qt::TextWordWrap, text);
        painter.drawText(box, Qt::TextWordWrap, text);
        y += std::max(used.height(), metrics.lineSpacing());
    };
    painter.setPen(Qt::black);
    line(page.title, title);
    y += bodyLine * 0.5;
    line(QStringLiteral("Assumptions"), heading);
    line(page.assumptions.join(QStringLiteral("; ")), body);
    y += bodyLine * 0.5;
    line(QStringLiteral("Uncertain inputs and their distributions"), heading);
    for (const QString& text : page.uncertain) line(text, body);
    y += bodyLine * 0.5;
    line(QStringLiteral("Figures"), heading);
    // Two columns of caption and value.
    const double half = width / 2;
    const double top = y;
    const std::size_t perColumn = (page.figures.size() + 1) / 2;
    double bottom = y;
    for (std::size_t i = 0; i < page.figures.size(); ++i) {
        const double x = i < perColumn ? 0 : half;
        if (i == perColumn) y = top;
        const double captionWidth = half * 0.62;
        const double rowTop = y;
        line(page.figures[i].first, body, x, captionWidth);
        y = rowTop;
        painter.drawText(QRectF(x + captionWidth, y, half * 0.34, height - y), Qt::AlignRight | Qt::AlignTop,
                         page.figures[i].second);
        y += bodyLine;
        bottom = std::max(bottom, y);
    }
    y = bottom + bodyLine;

    // The two charts share what is left of the page, one above the other.
    const double left = height - y;
    if (left <= 0) return;
    const double chartHeight = left / 2;
    drawChart(painter, QRectF(0, y, width, chartHeight * 0.98),
              makeReturnChart(page.sortedNetReturns, page.probabilityOfProfit, page.settings));
    drawChart(painter, QRectF(0, y + chartHeight, width, chartHeight * 0.98),
              makeTornadoChart(page.tornado, page.settings));
}

}  // namespace gainwise::ui
