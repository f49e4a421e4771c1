/*
 * Copies a run's results into a page of ready texts and numbers, then paints that page. The two
 * steps are separate, so painting needs neither the results nor the form they came from. Painting
 * moves one vertical position down the paper: texts first, then the figures in two columns, then
 * the charts in whatever height remains. The charts are built anew from the copied numbers by the
 * same functions that build them elsewhere.
 */
#include "ui/analysis/risk/risk_printout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

#include "model/format.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/handout.h"
#include "ui/analysis/common/page_layout.h"
#include "ui/analysis/risk/distribution_texts.h"
#include "ui/analysis/risk/risk_charts.h"
#include "ui/analysis/risk/risk_runner.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

// With a null `results` the page carries the format settings and no run data.
RiskPrintout riskPrintout(const RiskResults* results, const FormatSettings& settings) {
    RiskPrintout page;
    page.settings = settings;
    if (!results) return page;
    const RiskResults& r = *results;
    page.title = QStringLiteral("Gainwise risk: ") + probabilityText(r.run.figures.probabilityOfProfit, settings);
    page.plan = planLines(r.setup.pricing, settings);
    page.assumptions << QStringLiteral("%1 trials, seed %2")
                            .arg(QString::fromStdString(formatNumber(r.setup.trials, 0, 1, settings)).trimmed())
                            .arg(r.setup.seed);
    // An input that is not drawn at random is listed with the fixed value it had in the run,
    // looked up in the base by its slot. Inputs that are drawn appear with their distributions
    // below instead.
    for (int slot : inputsInScreenOrder()) {
        const bool uncertain = std::any_of(r.setup.inputs.begin(), r.setup.inputs.end(),
                                           [&](const UncertainInput& input) { return input.slot == slot; });
        if (!uncertain)
            page.assumptions << inputCaption(slot) + QLatin1Char(' ') +
                                    boxText(slot, r.setup.base[static_cast<std::size_t>(slot)], settings);
    }
    for (const UncertainInput& input : r.setup.inputs) {
        const Distribution& d = input.distribution;
        const QStringList names = valueNames(d.shape);
        // The count of names decides how many of the three are printed: a normal distribution has
        // two names, so c is left out.
        const double values[3] = {d.a, d.b, d.c};
        QString line = inputCaption(input.slot) + QStringLiteral(" (") + inputUnit(input.slot) + QStringLiteral("): ") +
                       shapeWord(d.shape);
        for (int k = 0; k < names.size(); ++k)
            line += QStringLiteral(", ") + names[k].toLower() + QLatin1Char(' ') +
                    distributionValueText(values[k], settings);
        page.uncertain << line;
    }
    for (const RankCorrelation& c : r.setup.correlations)
        page.uncertain << QStringLiteral("Rank correlation ") + QChar(0x03C1) + QStringLiteral(" = ") +
                              distributionValueText(c.rho, settings) + QStringLiteral(" between ") +
                              inputCaption(c.first) + QStringLiteral(" and ") + inputCaption(c.second);
    for (const auto& [caption, value] : riskFigureList(r, settings, false))  // protections: their own page
        page.figures.emplace_back(QString::fromStdString(caption), QString::fromStdString(value));
    page.sortedNetReturns = r.sortedNetReturns;
    page.probabilityOfProfit = r.run.figures.probabilityOfProfit;
    page.tornado = r.tornado;
    return page;
}

// Sizes are taken from the painter's viewport and fonts are measured on its device, so line
// heights fit the resolution of the paper, not of the screen.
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
    // Draws wrapped text at the current height and moves y below it. Without a column width the
    // text may run to the right edge. An empty text still takes one line. The painter keeps the
    // font set here, which later drawing relies on.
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
    for (const QString& text : page.plan) line(text, body);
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
    // With an odd number the left column gets the extra row: seven figures make four on the left
    // and three on the right.
    const std::size_t perColumn = (page.figures.size() + 1) / 2;
    double bottom = y;
    for (std::size_t i = 0; i < page.figures.size(); ++i) {
        const double x = i < perColumn ? 0 : half;
        // The first figure of the right column starts again at the height of the left column's
        // first.
        if (i == perColumn) y = top;
        // Caption and value take 0.62 and 0.34 of the half page; the rest separates the columns.
        const double captionWidth = half * 0.62;
        const double rowTop = y;
        line(page.figures[i].first, body, x, captionWidth);
        // Drawing the caption moved y down, so it is put back to set the value beside its caption.
        // The value uses the body font that line() left on the painter.
        y = rowTop;
        painter.drawText(QRectF(x + captionWidth, y, half * 0.34, height - y), Qt::AlignRight | Qt::AlignTop,
                         page.figures[i].second);
        y += bodyLine;
        bottom = std::max(bottom, y);
    }
    // The right column may be the shorter one, so the charts start below the lower of the two
    // ends.
    y = bottom + bodyLine;

    // The two charts share what is left of the page, one above the other.
    const double left = height - y;
    // A long text part can use up the page; then the charts are left out.
    if (left <= 0) return;
    // Each chart fills 98 percent of its half, and the remainder keeps the two apart.
    const double chartHeight = left / 2;
    drawChart(painter, QRectF(0, y, width, chartHeight * 0.98),
              makeReturnChart(page.sortedNetReturns, page.probabilityOfProfit, page.settings));
    drawChart(painter, QRectF(0, y + chartHeight, width, chartHeight * 0.98),
              makeTornadoChart(page.tornado, page.settings));
}

}  // namespace gainwise::ui
