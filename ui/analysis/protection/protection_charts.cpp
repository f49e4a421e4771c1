/*
 * Turns payoff and trial results into line charts and into matching sentences. For the payoff
 * chart, payoffSpan sets the range of futures prices and payoffPrices the prices within it;
 * results calculated at those prices then come back as a StrategyPayoff to be drawn. Rows are
 * matched to names and colours by position alone, so names and results must be in the same order.
 * Both chart makers gather the lowest and highest value while adding lines and fit the return axis
 * only afterwards.
 */
#include "ui/analysis/protection/protection_charts.h"

#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "model/format.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/chart_parts.h"
#include "ui/analysis/protection/protection_figures.h"

namespace gainwise::ui {

namespace {

// 121 points make 120 equal steps: a span of 60 $/cwt gives a point every 0.50.
constexpr int kPayoffPoints = 121;
constexpr double kUndrawnSpan = 0.30;  // the payoff chart's span either side of an F not drawn
constexpr double kEmptyAxis = 100;     // $ either side of 0 on a chart with nothing to draw yet

// Okabe and Ito's palette, which reads the same to most colour-blind eyes.
const QColor kColours[] = {QColor(0, 0, 0),     QColor(230, 159, 0), QColor(86, 180, 233), QColor(0, 158, 115),
                           QColor(0, 114, 178), QColor(213, 94, 0),  QColor(204, 121, 167)};

QValueAxis* moneyAxis(const QString& title) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    return axis;
}

QLineSeries* rowLine(const QString& name, int row) {
    auto* line = new QLineSeries;
    line->setName(name);
    // Row 0 is drawn thicker than the others, so that it stands out as the line to compare with.
    line->setPen(QPen(protectionColour(row), row == 0 ? 3 : 2));
    return line;
}

}  // namespace

std::pair<double, double> payoffSpan(const RiskSetup& setup, double expectedFutures) {
    try {
        const std::optional<double> low = drawnPercentile(setup, kFuturesAtSaleSlot, 1);
        const std::optional<double> high = drawnPercentile(setup, kFuturesAtSaleSlot, 99);
        // The percentiles serve only if they enclose a real range. If either is absent or they
        // coincide, control falls through to the span around the expected price, as it does after
        // a refused setup.
        if (low && high && *high > *low) return {*low, *high};
    } catch (const RiskSetupError&) {
        // A setup the engine refuses draws nothing: the span around the expected price.
    }
    // An expected price of 250 gives 175 to 325. The lower end is kept from going below zero.
    return {std::max(0.0, expectedFutures * (1 - kUndrawnSpan)), expectedFutures * (1 + kUndrawnSpan)};
}

std::vector<double> payoffPrices(std::pair<double, double> span, const std::vector<Protection>& protection) {
    const auto [low, high] = span;
    std::vector<double> prices;
    for (int i = 0; i < kPayoffPoints; ++i) prices.push_back(low + (high - low) * i / (kPayoffPoints - 1));
    for (const Protection& p : protection) {
        // An LRP coverage price is on the scale of the insured cattle, so dividing by the factor
        // puts it on the futures scale: 190 at a factor of 0.95 bends at 200. A futures hedge has
        // no bend; it gets `low`, which the strict test below leaves out.
        const double bend = p.kind == ProtectionKind::Put   ? p.strike
                            : p.kind == ProtectionKind::Lrp ? p.coveragePrice / lrpFactor(p.cattle, p.targetWeight)
                                                            : low;
        if (bend > low && bend < high) prices.push_back(bend);
    }
    std::sort(prices.begin(), prices.end());
    // A strike may fall exactly on an even step. unique() only removes neighbours that are equal,
    // so it needs the sort before it.
    prices.erase(std::unique(prices.begin(), prices.end()), prices.end());
    return prices;
}

// The colours repeat after seven rows, so row 7 is black again like row 0.
QColor protectionColour(int row) { return kColours[static_cast<std::size_t>(row) % std::size(kColours)]; }

QChart* makePayoffChart(const StrategyPayoff& payoff, const QStringList& names, std::optional<double> expectedFutures) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Net return per head against the futures price at sale"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* futuresAxis = new QValueAxis;
    futuresAxis->setTitleText(QStringLiteral("Futures price at sale, $/cwt"));
    futuresAxis->setLabelFormat(QStringLiteral("%.0f"));
    QValueAxis* returnAxis = moneyAxis(resultUnit(Result::NetReturn));  // the title says what
    chart->addAxis(futuresAxis, Qt::AlignBottom);
    chart->addAxis(returnAxis, Qt::AlignLeft);
    double low = 0, high = 0;
    bool any = false;
    for (std::size_t row = 0; row < payoff.netReturns.size(); ++row) {
        QLineSeries* line =
            rowLine(row < static_cast<std::size_t>(names.size()) ? names[static_cast<qsizetype>(row)] : QString(),
                    static_cast<int>(row));
        for (std::size_t i = 0; i < payoff.futures.size(); ++i) {
            const std::optional<double>& point = payoff.netReturns[row][i];
            // A price without a result adds no point, so the line runs straight between the
            // neighbours on either side of the gap.
            if (!point) continue;
            line->append(payoff.futures[i], *point);
            // The first point sets both ends, so that the starting zeros do not widen the range
            // from which the padding is worked out.
            low = any ? std::min(low, *point) : *point;
            high = any ? std::max(high, *point) : *point;
            any = true;
        }
        chart->addSeries(line);
        line->attachAxis(futuresAxis);
        line->attachAxis(returnAxis);
    }
    if (!payoff.futures.empty()) futuresAxis->setRange(payoff.futures.front(), payoff.futures.back());
    // The padding is 5 % of the range of results but at least 1: returns from 40 to 140 give 5. As
    // 0 is always taken in below, the axis is then asked to cover -5 to 145.
    const double pad = any ? std::max(1.0, (high - low) * 0.05) : kEmptyAxis;
    fitAxis(returnAxis, std::min(low, 0.0) - pad, std::max(high, 0.0) + pad);
    if (expectedFutures && !payoff.futures.empty() && *expectedFutures >= payoff.futures.front() &&
        *expectedFutures <= payoff.futures.back()) {
        auto* mark = new QLineSeries;
        mark->setName(QStringLiteral("Expected futures price"));
        // The mark reaches from the bottom to the top of the axis, so it can only be made once
        // fitAxis has set the range.
        mark->append(*expectedFutures, returnAxis->min());
        mark->append(*expectedFutures, returnAxis->max());
        mark->setPen(QPen(QColor(110, 110, 110), 1, Qt::DashLine));
        chart->addSeries(mark);
        mark->attachAxis(futuresAxis);
        mark->attachAxis(returnAxis);
    }
    return chart;
}

QChart* makeDistributionChart(const std::vector<std::vector<double>>& sortedReturns, const QStringList& names) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Share of trials at or below each net return"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    QValueAxis* returnAxis = moneyAxis(QStringLiteral("Net return, ") + resultUnit(Result::NetReturn));
    auto* shareAxis = new QValueAxis;
    shareAxis->setTitleText(QStringLiteral("Cumulative, %"));
    shareAxis->setRange(0, 100);
    shareAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(returnAxis, Qt::AlignBottom);
    chart->addAxis(shareAxis, Qt::AlignLeft);
    double low = 0, high = 0;
    bool any = false;
    for (std::size_t row = 0; row < sortedReturns.size(); ++row) {
        const std::vector<double>& sorted = sortedReturns[row];
        // Skipping an empty row also protects front() and back() below. The row number still
        // advances, so later curves keep their own colours.
        if (sorted.empty()) continue;
        QLineSeries* curve =
            rowLine(row < static_cast<std::size_t>(names.size()) ? names[static_cast<qsizetype>(row)] : QString(),
                    static_cast<int>(row));
        appendCumulative(curve, sorted);
        chart->addSeries(curve);
        curve->attachAxis(returnAxis);
        curve->attachAxis(shareAxis);
        // Since the values are ascending, the first and last are the row's lowest and highest, and
        // no search is needed.
        low = any ? std::min(low, sorted.front()) : sorted.front();
        high = any ? std::max(high, sorted.back()) : sorted.back();
        any = true;
    }
    fitAxis(returnAxis, any ? low : -kEmptyAxis, any ? high : kEmptyAxis);
    return chart;
}

QString payoffDescription(const StrategyPayoff& payoff, const QStringList& names, const FormatSettings& settings) {
    if (payoff.futures.empty()) return QStringLiteral("No payoff to show.");
    QString text = QStringLiteral("Net return per head against the futures price at sale, from ") +
                   moneyText(payoff.futures.front(), settings) + QStringLiteral(" to ") +
                   moneyText(payoff.futures.back(), settings) + QStringLiteral(" per cwt.");
    // A row without a name is left out of the words, though the chart draws it as an unnamed line.
    for (std::size_t row = 0; row < payoff.netReturns.size() && row < static_cast<std::size_t>(names.size()); ++row) {
        const auto& line = payoff.netReturns[row];
        text += QLatin1Char(' ') + names[static_cast<qsizetype>(row)] + QStringLiteral(": ");
        // Only the two end prices are looked at, so a result absent in between is not mentioned.
        // front() and back() rely on each row having a value for each futures price, of which
        // there is at least one here.
        if (!line.front() || !line.back()) {
            text += QStringLiteral("the budget faults at an end.");
            continue;
        }
        text += moneyText(*line.front(), settings) + QStringLiteral(" to ") + moneyText(*line.back(), settings) +
                QLatin1Char('.');
    }
    return text;
}

QString distributionDescription(const std::vector<std::vector<double>>& sortedReturns, const QStringList& names,
                                const FormatSettings& settings) {
    QString text = QStringLiteral("Cumulative distributions of the net return over the same trials, a curve each.");
    for (std::size_t row = 0; row < sortedReturns.size() && row < static_cast<std::size_t>(names.size()); ++row) {
        const std::vector<double>& sorted = sortedReturns[row];
        if (sorted.empty()) continue;
        text += QLatin1Char(' ') + names[static_cast<qsizetype>(row)] + QStringLiteral(": from ") +
                moneyText(sorted.front(), settings) + QStringLiteral(" to ") + moneyText(sorted.back(), settings) +
                QLatin1Char('.');
    }
    return text;
}

}  // namespace gainwise::ui
