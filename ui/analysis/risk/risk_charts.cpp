/*
 * Builds the two charts of a risk run and the sentences that say the same in words. Each chart
 * function makes its axes, adds them to a new chart, fills the series, attaches them and fits the
 * axes last, when the extremes are known. The return chart relies on its values being sorted,
 * since it reads the lowest and highest from the two ends. The text functions share the
 * probability and money wording with the charts, so picture and description agree.
 */
#include "ui/analysis/risk/risk_charts.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "model/format.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/chart_parts.h"
#include "ui/analysis/common/shades.h"

namespace gainwise::ui {

namespace {

constexpr int kBins = 40;

QString netReturnText(double value, const FormatSettings& settings) {
    return resultText(Result::NetReturn, value, settings);
}

// Where the box takes no decimals the value is first rounded to a whole number, with ties going to
// the even one in the default rounding mode: 72.5 becomes 72.
QString boxValueText(int slot, double value, const FormatSettings& settings) {
    const int decimals = riskInputDecimals(slot);  // the market prices have no box, and two decimals
    return QString::fromStdString(formatNumber(decimals == 0 ? std::nearbyint(value) : value, decimals, 1, settings))
        .trimmed();
}

// A step outline over bins [edges[i], edges[i+1]) with these counts, from `first` to `last` bin.
QLineSeries* stepOutline(const std::vector<double>& edges, const std::vector<int>& counts, int first, int last) {
    // The outline starts and ends at height 0 so that the filled area closes at its sides. With
    // edges 0, 10, 20 and counts 3, 5 the points are (0,0), (0,3), (10,3), (10,5), (20,5), (20,0).
    // `last` is exclusive, so edges needs an element at that index too.
    auto* line = new QLineSeries;
    line->append(edges[static_cast<std::size_t>(first)], 0);
    for (int i = first; i < last; ++i) {
        line->append(edges[static_cast<std::size_t>(i)], counts[static_cast<std::size_t>(i)]);
        line->append(edges[static_cast<std::size_t>(i) + 1], counts[static_cast<std::size_t>(i)]);
    }
    line->append(edges[static_cast<std::size_t>(last)], 0);
    return line;
}

}  // namespace

QString probabilityText(std::optional<double> probability, const FormatSettings& settings) {
    return QStringLiteral("Probability of a profit: ") +
           (probability ? QString::fromStdString(formatNumber(*probability * 100, 1, 1, settings)).trimmed() +
                              QStringLiteral(" %")
                        : QStringLiteral("none"));
}

// The caller gets a new chart, which owns the axes and series added to it. `sorted` must be
// ascending; it may be empty, which gives titled axes without any series.
QChart* makeReturnChart(const std::vector<double>& sorted, std::optional<double> probabilityOfProfit,
                        const FormatSettings& settings) {
    auto* chart = new QChart;
    chart->setTitle(probabilityText(probabilityOfProfit, settings));
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* moneyAxis = new QValueAxis;
    moneyAxis->setTitleText(QStringLiteral("Net return, ") + resultUnit(Result::NetReturn));
    moneyAxis->setLabelFormat(QStringLiteral("%.0f"));
    auto* countAxis = new QValueAxis;
    countAxis->setTitleText(QStringLiteral("Trials"));
    countAxis->setLabelFormat(QStringLiteral("%.0f"));
    auto* shareAxis = new QValueAxis;
    shareAxis->setTitleText(QStringLiteral("Cumulative, %"));
    shareAxis->setRange(0, 100);
    shareAxis->setLabelFormat(QStringLiteral("%.0f"));
    // The axes have to be in the chart before a series can be attached to them. Counts read on the
    // left, the cumulative share on the right.
    chart->addAxis(moneyAxis, Qt::AlignBottom);
    chart->addAxis(countAxis, Qt::AlignLeft);
    chart->addAxis(shareAxis, Qt::AlignRight);
    if (sorted.empty()) {
        fitAxis(moneyAxis, -1, 1);
        fitAxis(countAxis, 0, 1);
        return chart;
    }

    // Bins of one width with 0 on an edge, so that each bin is all loss or all profit.
    const double low = sorted.front(), high = sorted.back();
    // Returns from -103 to 297 give a width of 10. The start is then floor(-10.3) * 10 = -110 and
    // the edges run to 300, so there are 41 bins, one more than kBins, because the start was moved
    // down to a multiple of the width.
    double width = (high - low) / kBins;
    // When the trials all gave one value the width would be 0 and the edges would never pass it. A
    // return of 250 throughout gets a width of 2.5 instead, and one bin from 250 to 252.5.
    if (!(width > 0)) width = std::max(1.0, std::abs(low) / 100);
    const double start = std::floor(low / width) * width;
    // Each edge is computed from the start, not from the edge before, so rounding errors do not
    // add up. The loop runs until an edge lies above the highest return, which therefore falls
    // inside the last bin; there is at least one bin.
    std::vector<double> edges{start};
    while (edges.back() <= high) edges.push_back(start + static_cast<double>(edges.size()) * width);
    const int binCount = static_cast<int>(edges.size()) - 1;
    std::vector<int> counts(static_cast<std::size_t>(binCount), 0);
    for (double value : sorted) {
        // The division may round to just outside the range at either end, and the clamp keeps such
        // a value in the first or last bin.
        const int bin = std::clamp(static_cast<int>(std::floor((value - start) / width)), 0, binCount - 1);
        ++counts[static_cast<std::size_t>(bin)];
    }
    // Bins whose upper edge is at or below 0 are losses (the bin just above 0 may hold a return
    // of exactly 0, which is no profit: too few to see).
    int firstProfit = 0;
    while (firstProfit < binCount && edges[static_cast<std::size_t>(firstProfit) + 1] <= 0) ++firstProfit;
    // The bins split in two at firstProfit. With edges from -110 in steps of 10, bins 0 to 10 are
    // losses and bin 11, from 0 to 10, is the first profit.
    const struct {
        int first, last;
        double sign;
        const char* name;
    } sides[] = {{0, firstProfit, -1, "Loss"}, {firstProfit, binCount, 1, "Profit"}};
    for (const auto& side : sides) {
        // A run without losses, or without profits, gets no empty area and so no legend entry for
        // that side.
        if (side.first >= side.last) continue;
        auto* area = new QAreaSeries(stepOutline(edges, counts, side.first, side.last));
        // An area series does not own its outline, so the outline is made its child and goes when
        // the area goes.
        area->upperSeries()->setParent(area);
        area->setName(QString::fromLatin1(side.name));
        const CellShade shade = returnShade(side.sign, 1);
        area->setBrush(shade.background);
        area->setPen(QPen(shade.background.darker(140), 1));
        chart->addSeries(area);
        area->attachAxis(moneyAxis);
        area->attachAxis(countAxis);
    }
    // Added after the areas so that the line is drawn over them. It shares their money axis but is
    // measured against the percent axis.
    auto* curve = new QLineSeries;
    curve->setName(QStringLiteral("Cumulative"));
    appendCumulative(curve, sorted);
    curve->setPen(QPen(Qt::black, 2));
    chart->addSeries(curve);
    curve->attachAxis(moneyAxis);
    curve->attachAxis(shareAxis);
    fitAxis(moneyAxis, edges.front(), edges.back());
    fitAxis(countAxis, 0, *std::max_element(counts.begin(), counts.end()));
    return chart;
}

// The bars are drawn in the order given, the first at the top; nothing is sorted here, so the
// caller must pass the largest swing first.
QChart* makeTornadoChart(const std::vector<TornadoBar>& bars, const FormatSettings& settings) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Net return with each input at its 10th and 90th percentile"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* moneyAxis = new QValueAxis;
    moneyAxis->setTitleText(QStringLiteral("Net return, ") + resultUnit(Result::NetReturn));
    moneyAxis->setLabelFormat(QStringLiteral("%.0f"));
    auto* inputAxis = new QCategoryAxis;
    inputAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    chart->addAxis(moneyAxis, Qt::AlignBottom);
    chart->addAxis(inputAxis, Qt::AlignLeft);
    const int count = static_cast<int>(bars.size());
    // An axis from 0 to 0 would have no height, so an empty list still gets a range of 1.
    inputAxis->setRange(0, std::max(count, 1));
    // Each label below ends in i zero-width spaces. Two bars with the same caption thus look alike
    // but count as different labels, which the axis needs to keep both.
    inputAxis->setStartValue(0);
    // Categories go up from the foot of the axis: the last bar's first. Labels must differ.
    for (int i = count - 1; i >= 0; --i)
        inputAxis->append(inputCaption(bars[static_cast<std::size_t>(i)].slot) + QString(i, QChar(0x200B)), count - i);
    auto* lowEnds = new QScatterSeries;
    lowEnds->setName(QStringLiteral("At the 10th percentile"));
    lowEnds->setColor(returnShade(-1, 1).background.darker(120));
    auto* highEnds = new QScatterSeries;
    highEnds->setName(QStringLiteral("At the 90th percentile"));
    highEnds->setColor(returnShade(1, 1).background.darker(120));
    for (QScatterSeries* ends : {lowEnds, highEnds}) {
        ends->setMarkerSize(10);
        ends->setBorderColor(Qt::black);
    }
    // Both are meaningless until `any` is set; the first drawn bar replaces the zeros, so that the
    // padding later depends on the swings alone.
    double low = 0, high = 0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const TornadoBar& bar = bars[static_cast<std::size_t>(i)];
        // The middle of the bar's category. Of three bars, the first is at 2.5 and the last at
        // 0.5, which matches the categories appended from the foot up.
        const double y = count - i - 0.5;  // the largest swing at the top
        // The category and its caption stay, with an empty row beside them.
        if (!bar.atP10 || !bar.atP90) continue;
        auto* line = new QLineSeries;
        line->append(*bar.atP10, y);
        line->append(*bar.atP90, y);
        // The bar is a thick two-point line. The flat cap makes it stop at the two values, where a
        // square or round one would run past them.
        line->setPen(QPen(QColor(120, 120, 120), 12, Qt::SolidLine, Qt::FlatCap));
        chart->addSeries(line);
        line->attachAxis(moneyAxis);
        line->attachAxis(inputAxis);
        lowEnds->append(*bar.atP10, y);
        highEnds->append(*bar.atP90, y);
        low = any ? std::min({low, *bar.atP10, *bar.atP90}) : std::min(*bar.atP10, *bar.atP90);
        high = any ? std::max({high, *bar.atP10, *bar.atP90}) : std::max(*bar.atP10, *bar.atP90);
        any = true;
    }
    // The markers are added after the bars so that they lie on top of them.
    for (QScatterSeries* ends : {lowEnds, highEnds}) {
        chart->addSeries(ends);
        ends->attachAxis(moneyAxis);
        ends->attachAxis(inputAxis);
    }
    // Only the two ends' series in the legend.
    for (QAbstractSeries* series : chart->series())
        if (series != lowEnds && series != highEnds)
            for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
    // The axis always takes in 0, so the eye can tell loss from profit. Bars from 20 to 60 give a
    // padding of 2 and an axis from -2 to 62 before fitting.
    const double pad = any ? std::max(1.0, (high - low) * 0.05) : 1;
    fitAxis(moneyAxis, std::min(low, 0.0) - pad, std::max(high, 0.0) + pad);
    (void)settings;
    return chart;
}

QString returnChartDescription(const std::vector<double>& sorted, std::optional<double> probabilityOfProfit,
                               const FormatSettings& settings) {
    // The colours are named in words here while the chart takes them from returnShade, so a change
    // of shades needs a change of this text.
    QString text = QStringLiteral(
                       "Histogram of the trials' net return, losses in orange and profits in blue, with "
                       "the share of trials at or below each net return as a line. ") +
                   probabilityText(probabilityOfProfit, settings) + QLatin1Char('.');
    if (!sorted.empty())
        text += QStringLiteral(" Net returns from ") + netReturnText(sorted.front(), settings) +
                QStringLiteral(" to ") + netReturnText(sorted.back(), settings) + QLatin1Char('.');
    return text;
}

QString tornadoLine(const TornadoBar& bar, const FormatSettings& settings) {
    // An end without a net return is one where the budget could not be worked out; the line says
    // so and still gives the input's value there.
    auto end = [&](double value, const std::optional<double>& at) {
        return boxValueText(bar.slot, value, settings) + QStringLiteral(": ") +
               (at ? netReturnText(*at, settings) : QStringLiteral("the budget faults"));
    };
    return inputCaption(bar.slot) + QStringLiteral(" at ") + end(bar.valueAtP10, bar.atP10) + QStringLiteral("; at ") +
           end(bar.valueAtP90, bar.atP90);
}

QString tornadoDescription(const std::vector<TornadoBar>& bars, const FormatSettings& settings) {
    QString text = QStringLiteral(
        "Net return with each uncertain input at its 10th and 90th percentile, every other "
        "at its median, largest swing first.");
    for (const TornadoBar& bar : bars) text += QLatin1Char(' ') + tornadoLine(bar, settings) + QLatin1Char('.');
    return text;
}

}  // namespace gainwise::ui
