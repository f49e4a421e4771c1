#include "ui/analysis/risk/risk_printout.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <set>

#include "model/format.h"
#include "model/risk_report.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/page_layout.h"
#include "ui/analysis/risk/distribution_texts.h"
#include "ui/analysis/risk/risk_charts.h"
#include "ui/analysis/risk/risk_runner.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

constexpr double kBodyPoints = 8.5;
constexpr double kHeadingPoints = 9;
// Of a column of figures, the caption's share of the width; the value has the rest but a gap.
constexpr double kCaptionShare = 0.64;
constexpr double kValueShare = 0.32;

// A heading in bold; returns the height it took.
double drawHeading(QPainter& painter, const QString& text, double top, double width) {
    painter.setFont(pageFont(kHeadingPoints, true));
    return drawParagraph(painter, text, top, width);
}

// The figures in two columns of caption and value, filled top to bottom; a long caption wraps
// within its column and moves the rows below it down. Returns the height taken.
double drawFigures(QPainter& painter, const std::vector<std::pair<QString, QString>>& figures, double top,
                   double width) {
    painter.setFont(pageFont(kBodyPoints));
    const double line = QFontMetricsF(painter.fontMetrics()).lineSpacing();
    const double half = width / 2;
    const std::size_t perColumn = (figures.size() + 1) / 2;
    double bottom = top;
    double y = top;
    for (std::size_t at = 0; at < figures.size(); ++at) {
        if (at == perColumn) y = top;
        const double left = at < perColumn ? 0 : half;
        const auto& [caption, value] = figures[at];
        painter.save();
        painter.translate(left, 0);
        const double captionHeight = drawParagraph(painter, caption, y, half * kCaptionShare);
        painter.restore();
        painter.drawText(QRectF(left + half * kCaptionShare, y, half * kValueShare, line),
                         Qt::AlignRight | Qt::AlignTop, value);
        y += std::max(captionHeight, line);
        bottom = std::max(bottom, y);
    }
    return bottom - top;
}

}  // namespace

RiskPrintout riskPrintout(const RiskResults* results, Handout head, const FormatSettings& settings) {
    RiskPrintout page;
    page.settings = settings;
    if (!results) {
        page.head = std::move(head);
        return page;
    }
    const RiskResults& r = *results;
    // "Net return (loss) per head over 2,000 trials, seed 20261216. Probability of a profit: 62.3 %"
    head.result = resultCaption(r.setup.result) +
                  QStringLiteral(" over %1 trials, seed %2. ")
                      .arg(QString::fromStdString(formatNumber(r.setup.trials, 0, 1, settings)).trimmed())
                      .arg(r.setup.seed) +
                  probabilityText(r.run.figures.probabilityOfProfit, settings);
    head.plan = planLines(r.setup.pricing, settings);
    std::set<int> drawn;
    for (const UncertainInput& input : r.setup.inputs) drawn.insert(input.slot);
    head.assumptionsHeading = QStringLiteral("Assumptions: every input that is not uncertain, as in the run");
    head.assumptions = assumptionsOf(r.setup.base, drawn, settings);
    page.head = std::move(head);
    for (const UncertainInput& input : r.setup.inputs) {
        const Distribution& d = input.distribution;
        const QStringList names = valueNames(d.shape);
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

void drawRiskPage(QPainter& painter, const RiskPrintout& page) {
    const double width = painter.device()->width();
    const double height = painter.device()->height();
    double top = drawHandoutHead(painter, page.head, width);
    if (page.figures.empty() && page.uncertain.isEmpty()) return;  // no run yet

    painter.setPen(Qt::black);
    painter.setFont(pageFont(kBodyPoints));
    const double line = QFontMetricsF(painter.fontMetrics()).lineSpacing();
    top += drawHeading(painter, QStringLiteral("Uncertain inputs and their distributions"), top, width);
    painter.setFont(pageFont(kBodyPoints));
    top += drawParagraph(painter, page.uncertain.join(QLatin1Char('\n')), top, width) + line / 2;
    top += drawHeading(painter, QStringLiteral("Figures"), top, width);
    top += drawFigures(painter, page.figures, top, width) + line;

    // The two charts share what is left of the page, one above the other.
    const double left = height - top;
    if (left <= 0) return;
    const double chartHeight = left / 2;
    drawChart(painter, QRectF(0, top, width, chartHeight * 0.98),
              makeReturnChart(page.sortedNetReturns, page.probabilityOfProfit, page.settings));
    drawChart(painter, QRectF(0, top + chartHeight, width, chartHeight * 0.98),
              makeTornadoChart(page.tornado, page.settings));
}

}  // namespace gainwise::ui
