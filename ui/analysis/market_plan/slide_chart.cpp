/*
 * Draws the price slide as a chart and puts the same curve into words for screen readers. Both
 * functions take their span from weightRange() and their prices from slidPrice(), so picture and
 * description agree as long as they get the same arguments. Nothing is kept between calls: a
 * changed plan, Sell price or sale weight needs a new chart.
 */
#include "ui/analysis/market_plan/slide_chart.h"

#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "model/format.h"

namespace gainwise::ui {

namespace {

constexpr int kSamples = 240;
constexpr double kMargin = 300;  // lb each side of the base weight

QString slidePerCwt(double price, const FormatSettings& settings) {
    return QString::fromStdString(formatMoney(price, 2, 1, settings)).trimmed() + QStringLiteral("/cwt");
}

QString slidePounds(double weight, const FormatSettings& settings) {
    return QString::fromStdString(formatNumber(weight, 0, 1, settings)).trimmed() + QStringLiteral(" lb");
}

// The weights the chart spans: the base weight's neighbourhood, a table's points and the sale
// weight, never below 0 lb.
std::pair<double, double> weightRange(const PriceSlide& slide, double saleWeight) {
    // Without a slide the base weight has no bearing on the price, so the span centres on the sale
    // weight.
    const double centre = slide.kind == SlideKind::None ? saleWeight : slide.baseWeight;
    // The sale weight gets at least 100 lb on either side. With a base weight of 750 and a sale
    // weight of 1210, low is 450 and high is 1310.
    double low = std::min(centre - kMargin, saleWeight - 100), high = std::max(centre + kMargin, saleWeight + 100);
    if (slide.kind == SlideKind::Table && !slide.prices.empty()) {
        // Takes the first and last entries as the lightest and heaviest, so the table must be in
        // ascending order of weight.
        low = std::min(low, slide.prices.front().first - 50);
        high = std::max(high, slide.prices.back().first + 50);
    }
    // Rounds outwards to whole 50 lb, so nothing included above is cut off: 450 stays and 1310
    // becomes 1350.
    low = std::max(0.0, std::floor(low / 50) * 50);
    // The upper end stays at least 100 lb above the lower, which keeps the axis from collapsing.
    return {low, std::max(low + 100, std::ceil(high / 50) * 50)};
}

}  // namespace

// Returns a chart without a parent, which the caller must own or hand to a view. The chart itself
// takes over the axes and series added to it.
QChart* makeSlideChart(const PriceSlide& slide, double sellPrice, double saleWeight, const FormatSettings& settings) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Price by weight at a Sell price of ") + slidePerCwt(sellPrice, settings) +
                    QStringLiteral(", before the season"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* weightAxis = new QValueAxis;
    weightAxis->setTitleText(QStringLiteral("Pay weight, lb"));
    weightAxis->setLabelFormat(QStringLiteral("%.0f"));
    auto* priceAxis = new QValueAxis;
    priceAxis->setTitleText(QStringLiteral("Price, $/cwt"));
    priceAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(weightAxis, Qt::AlignBottom);
    chart->addAxis(priceAxis, Qt::AlignLeft);

    const auto [low, high] = weightRange(slide, saleWeight);
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("Price"));
    line->setPen(QPen(QColor(0, 90, 160), 2));
    // Starting from the Sell price keeps that price within the vertical range even if the curve
    // never passes through it.
    double lowest = sellPrice, highest = sellPrice;
    for (int i = 0; i <= kSamples; ++i) {
        // Worked out from i instead of adding up steps, so rounding does not build up and the last
        // sample falls on the upper end. From 450 to 1350 lb the samples lie 3.75 lb apart.
        const double weight = low + (high - low) * i / kSamples;
        const double price = slidPrice(slide, sellPrice, weight);
        line->append(weight, price);
        lowest = std::min(lowest, price);
        highest = std::max(highest, price);
    }
    chart->addSeries(line);
    std::vector<QScatterSeries*> marks;
    if (slide.kind == SlideKind::Table) {
        auto* points = new QScatterSeries;
        points->setName(QStringLiteral("Table points at this level"));
        points->setMarkerSize(7);
        points->setColor(QColor(0, 90, 160));
        // The height comes from slidPrice(), not from the price stored in the table, so the points
        // lie on the curve at the current Sell price.
        for (const auto& [weight, price] : slide.prices)
            if (weight >= low && weight <= high) points->append(weight, slidPrice(slide, sellPrice, weight));
        marks.push_back(points);
    }
    auto* sale = new QScatterSeries;
    sale->setName(QStringLiteral("The scenario's sale weight"));
    sale->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    sale->setMarkerSize(11);
    sale->setColor(QColor(230, 120, 0));
    if (saleWeight >= low && saleWeight <= high) sale->append(saleWeight, slidPrice(slide, sellPrice, saleWeight));
    marks.push_back(sale);
    // Added after the line so that the marks are drawn over it, the sale weight last.
    for (QScatterSeries* mark : marks) chart->addSeries(mark);
    // A series can be attached only to axes of the chart it is already in, so this follows every
    // addSeries() and addAxis().
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(weightAxis);
        series->attachAxis(priceAxis);
    }
    weightAxis->setRange(low, high);
    weightAxis->setTickType(QValueAxis::TicksDynamic);  // round weights
    weightAxis->setTickAnchor(0);
    // Wider spans get fewer labels: 450 to 1350 is 900 lb, so ticks fall on multiples of 200,
    // while a 600 lb span has them every 100.
    weightAxis->setTickInterval(high - low > 800 ? 200 : 100);
    // A tenth of the price spread is left free above and below, and at least $1, so a flat price
    // still has a range. Prices from 200 to 260 give 194 to 266, which applyNiceNumbers() then
    // adjusts to round ticks.
    const double pad = std::max(1.0, (highest - lowest) * 0.1);
    priceAxis->setRange(std::max(0.0, lowest - pad), highest + pad);
    priceAxis->applyNiceNumbers();
    return chart;
}

QString slideChartDescription(const PriceSlide& slide, double sellPrice, double saleWeight,
                              const FormatSettings& settings) {
    const auto [low, high] = weightRange(slide, saleWeight);
    QString text =
        QStringLiteral("Price by weight at a Sell price of ") + slidePerCwt(sellPrice, settings) + QStringLiteral(": ");
    // Five evenly spaced weights, both ends included: a span of 450 to 1050 lb is read out at 450,
    // 600, 750, 900 and 1050.
    for (int i = 0; i <= 4; ++i) {
        const double weight = low + (high - low) * i / 4;
        text += (i ? QStringLiteral(", ") : QString()) + slidePerCwt(slidPrice(slide, sellPrice, weight), settings) +
                QStringLiteral(" at ") + slidePounds(weight, settings);
    }
    return text + QStringLiteral(". At the scenario's sale weight of ") + slidePounds(saleWeight, settings) +
           QStringLiteral(", ") + slidePerCwt(slidPrice(slide, sellPrice, saleWeight), settings) + QLatin1Char('.');
}

}  // namespace gainwise::ui
