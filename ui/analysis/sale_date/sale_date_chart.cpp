/*
 * Plots net return on the left scale and the two marginal figures on the right scale over one date
 * axis. The constructor makes the axes and series once; showTable() then turns the table's rows
 * into points, puts them into those series and adjusts the ranges last, from the lows and highs
 * gathered on the way. makeSaleDateChart() does both for a separate chart, and
 * saleDateChartDescription() reads the same table without a chart. The best day is an index into
 * the rows, and the row it points to must have a net return.
 */
#include "ui/analysis/sale_date/sale_date_chart.h"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <limits>

#include "model/captions.h"
#include "model/format.h"
#include "ui/analysis/common/chart_parts.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

// The colour-blind-safe pair the pages use for profit and loss, and a grey for the cost.
const QColor kNetReturnInk(0, 90, 160);
const QColor kValueOfGainInk(230, 120, 0);
const QColor kCostOfGainInk(110, 110, 110);
const QColor kBestDayInk(0, 150, 60);

// The axis takes milliseconds and shows them in local time: noon keeps a day on its date.
qreal dayOnAxis(CalendarDate date) {
    // Month and day go through unsigned first and then to the int that QDate takes.
    const QDate day(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                    static_cast<int>(static_cast<unsigned>(date.day())));
    return static_cast<qreal>(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch());
}

// The series has no parent yet; the chart takes ownership when the constructor passes it to
// addSeries().
QLineSeries* curve(const QString& name, const QColor& ink, Qt::PenStyle style) {
    auto* series = new QLineSeries;
    series->setName(name);
    series->setPen(QPen(ink, 2, style));
    return series;
}

// Moves the axis only where the figures leave it or take less than half of it: laying out an
// axis's labels again costs more than the rest of the chart, and a still axis is easier to read
// while a bar moves.
void keepOrFit(QValueAxis* axis, double low, double high) {
    // With no figures the caller's low is still +infinity and its high -infinity, so both become 0
    // before they reach the axis.
    if (low > high) low = high = 0;
    const double from = axis->min(), to = axis->max();
    // On an axis from 0 to 100, figures from 20 to 80 span 60, and 120 >= 100 keeps it; figures
    // from 20 to 60 span 40, and 80 < 100 fits it again.
    if (low >= from && high <= to && (high - low) * 2 >= to - from) return;
    fitAxis(axis, low, high);
}

QString saleDay(CalendarDate date, const FormatSettings& settings) {
    return QString::fromStdString(formatDate(calendarTm(date), settings));
}

// Trimming puts "/head" directly after the figure, without any space the money format leaves at
// its ends.
QString perHead(double value, const FormatSettings& settings) {
    return QString::fromStdString(formatMoney(value, 2, 1, settings)).trimmed() + QStringLiteral("/head");
}

}  // namespace

// The settings are copied, and the captions and axis titles are written only here, so other
// settings need a new chart.
SaleDateChart::SaleDateChart(const FormatSettings& settings) : settings_(settings) {
    legend()->setAlignment(Qt::AlignBottom);
    dates_ = new QDateTimeAxis;
    dates_->setTitleText(qText(figureCaption("saleDate", settings).caption));
    dates_->setFormat(QStringLiteral("d MMM"));
    returns_ = new QValueAxis;
    // The legend names the curves; the axes say only their units.
    returns_->setTitleText(qText(inCurrency("$/head", settings)));
    marginals_ = new QValueAxis;
    marginals_->setTitleText(qText(inCurrency("$/cwt of added weight", settings)));
    for (QValueAxis* axis : {returns_, marginals_}) axis->setLabelFormat(QStringLiteral("%.0f"));
    // The axes join the chart before any series does, because attachAxis() works only when both
    // already belong to the same chart.
    addAxis(dates_, Qt::AlignBottom);
    addAxis(returns_, Qt::AlignLeft);
    addAxis(marginals_, Qt::AlignRight);

    netReturn_ =
        curve(qText(gainwise::resultCaption(Result::NetReturn, settings).caption), kNetReturnInk, Qt::SolidLine);
    valueOfGain_ = curve(qText(figureCaption("marginalValueOfGain", settings).caption), kValueOfGainInk, Qt::SolidLine);
    costOfGain_ = curve(qText(figureCaption("marginalCostOfGain", settings).caption), kCostOfGainInk, Qt::SolidLine);
    best_ = new QScatterSeries;
    best_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    best_->setMarkerSize(12);
    best_->setColor(kBestDayInk);
    best_->setName(QStringLiteral("Best day"));
    // The list's type is spelled out because a line series and a scatter series have no common
    // type the compiler could deduce.
    for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{netReturn_, best_}) {
        addSeries(series);
        series->attachAxis(dates_);
        series->attachAxis(returns_);
    }
    for (QLineSeries* series : {valueOfGain_, costOfGain_}) {
        addSeries(series);
        series->attachAxis(dates_);
        series->attachAxis(marginals_);
    }
}

void SaleDateChart::showTable(const SaleDateTable& table) {
    QList<QPointF> net, value, cost;
    // Starting the lows at +infinity and the highs at -infinity lets the first figure replace
    // both, even when it is negative.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    double lowReturn = kNone, highReturn = -kNone, lowMarginal = kNone, highMarginal = -kNone;
    for (const SaleDateRow& row : table.rows) {
        const qreal x = dayOnAxis(row.date);
        // A day without a net return adds no point, so the line runs straight between its
        // neighbours.
        if (const std::optional<double> figure = row.netReturn()) {
            net.append({x, *figure});
            lowReturn = std::min(lowReturn, *figure);
            highReturn = std::max(highReturn, *figure);
        }
        // Value and cost are tested separately, since a row may have one without the other, but
        // they share one low and high because they share an axis.
        for (auto [points, figure] :
             {std::pair{&value, row.marginalValueOfGain}, std::pair{&cost, row.marginalCostOfGain}})
            if (figure) {
                points->append({x, *figure});
                lowMarginal = std::min(lowMarginal, *figure);
                highMarginal = std::max(highMarginal, *figure);
            }
    }
    // Replacing the whole list updates each series once instead of once for every point.
    netReturn_->replace(net);
    valueOfGain_->replace(value);
    costOfGain_->replace(cost);
    if (table.best) {
        const SaleDateRow& row = table.rows[*table.best];
        best_->replace(QList<QPointF>{{dayOnAxis(row.date), *row.netReturn()}});
        const QString name = QStringLiteral("Best day: ") + saleDay(row.date, settings_);
        if (best_->name() != name) best_->setName(name);  // the legend is laid out again
    } else {
        // Without a best day the marker goes, and the plain name keeps the previous table's date
        // out of the legend.
        best_->clear();
        best_->setName(QStringLiteral("Best day"));
    }
    // An empty table leaves the date range as it was, since it has no first or last row to read.
    if (!table.rows.empty()) {
        const qreal first = dayOnAxis(table.rows.front().date), last = dayOnAxis(table.rows.back().date);
        const QDateTime from = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first));
        // The range is at least one day long: a single row on 1 May gives noon on 1 May to noon on
        // 2 May, not a range of no width.
        const QDateTime to = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::max(last, first + 86'400'000.0)));
        if (dates_->min() != from || dates_->max() != to) dates_->setRange(from, to);
    }
    keepOrFit(returns_, lowReturn, highReturn);
    keepOrFit(marginals_, lowMarginal, highMarginal);
}

QChart* makeSaleDateChart(const SaleDateTable& table, const FormatSettings& settings) {
    auto* chart = new SaleDateChart(settings);
    chart->showTable(table);
    return chart;
}

QString saleDateChartDescription(const SaleDateTable& table, const FormatSettings& settings) {
    // This return comes first because front() and back() need at least one row.
    if (table.rows.empty()) return QStringLiteral("No sale dates");
    const SaleDateRow &first = table.rows.front(), &last = table.rows.back();
    QString text = QStringLiteral("Net return per head by sale date from ") + saleDay(first.date, settings) +
                   QStringLiteral(" to ") + saleDay(last.date, settings) + QStringLiteral(". ");
    if (!table.best) return text + QStringLiteral("No day has a net return.");
    const SaleDateRow& best = table.rows[*table.best];
    text += QStringLiteral("Highest on ") + saleDay(best.date, settings) + QStringLiteral(", ") +
            perHead(*best.netReturn(), settings) + QLatin1Char('.');
    // An end without a net return gets no sentence; a table of one row describes that same day as
    // both first and last.
    for (auto [end, name] : {std::pair{&first, QStringLiteral(" On the first day ")},
                             std::pair{&last, QStringLiteral(" On the last day ")}})
        if (const std::optional<double> net = end->netReturn())
            text += name + perHead(*net, settings) + QLatin1Char('.');
    return text;
}

}  // namespace gainwise::ui
