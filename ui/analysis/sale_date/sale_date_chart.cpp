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

// The axis takes milliseconds and shows them in local time: noon keeps a day on its date.
qreal dayOnAxis(CalendarDate date) {
    const QDate day(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                    static_cast<int>(static_cast<unsigned>(date.day())));
    return static_cast<qreal>(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch());
}

QLineSeries* curve(const QString& name, const QColor& ink, Qt::PenStyle style) {
    auto* series = new QLineSeries;
    series->setName(name);
    series->setPen(QPen(ink, 2, style));
    return series;
}

QString saleDay(CalendarDate date, const FormatSettings& settings) {
    return QString::fromStdString(formatDate(calendarTm(date), settings));
}

QString perHead(double value, const FormatSettings& settings) {
    return QString::fromStdString(formatMoney(value, 2, 1, settings)).trimmed() + QStringLiteral("/head");
}

}  // namespace

QChart* makeSaleDateChart(const SaleDateTable& table, const FormatSettings& settings) {
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* dates = new QDateTimeAxis;
    dates->setTitleText(qText(figureCaption("saleDate", settings).caption));
    dates->setFormat(QStringLiteral("d MMM"));
    auto* returns = new QValueAxis;
    returns->setTitleText(qText(gainwise::resultCaption(Result::NetReturn, settings).caption));
    auto* marginals = new QValueAxis;
    marginals->setTitleText(qText(inCurrency("Marginal value and cost of gain, $/cwt", settings)));
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(returns, Qt::AlignLeft);
    chart->addAxis(marginals, Qt::AlignRight);

    auto* netReturn =
        curve(qText(gainwise::resultCaption(Result::NetReturn, settings).caption), kNetReturnInk, Qt::SolidLine);
    auto* value = curve(qText(figureCaption("marginalValueOfGain", settings).caption), kValueOfGainInk, Qt::DashLine);
    auto* cost = curve(qText(figureCaption("marginalCostOfGain", settings).caption), kCostOfGainInk, Qt::DotLine);
    constexpr double kNone = std::numeric_limits<double>::infinity();
    double lowReturn = kNone, highReturn = -kNone, lowMarginal = kNone, highMarginal = -kNone;
    for (const SaleDateRow& row : table.rows) {
        const qreal x = dayOnAxis(row.date);
        if (const std::optional<double> net = row.netReturn()) {
            netReturn->append(x, *net);
            lowReturn = std::min(lowReturn, *net);
            highReturn = std::max(highReturn, *net);
        }
        for (auto [series, figure] :
             {std::pair{value, row.marginalValueOfGain}, std::pair{cost, row.marginalCostOfGain}})
            if (figure) {
                series->append(x, *figure);
                lowMarginal = std::min(lowMarginal, *figure);
                highMarginal = std::max(highMarginal, *figure);
            }
    }
    auto* best = new QScatterSeries;
    best->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    best->setMarkerSize(12);
    best->setColor(QColor(0, 150, 60));
    best->setName(QStringLiteral("Best day"));
    if (table.best) {
        const SaleDateRow& row = table.rows[*table.best];
        best->append(dayOnAxis(row.date), *row.netReturn());
        best->setName(QStringLiteral("Best day: ") + saleDay(row.date, settings));
    }
    for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{netReturn, best}) {
        chart->addSeries(series);
        series->attachAxis(dates);
        series->attachAxis(returns);
    }
    for (QLineSeries* series : {value, cost}) {
        chart->addSeries(series);
        series->attachAxis(dates);
        series->attachAxis(marginals);
    }
    if (!table.rows.empty()) {
        const qreal first = dayOnAxis(table.rows.front().date), last = dayOnAxis(table.rows.back().date);
        dates->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first)),
                        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::max(last, first + 86'400'000.0))));
    }
    fitAxis(returns, lowReturn <= highReturn ? lowReturn : 0, lowReturn <= highReturn ? highReturn : 0);
    fitAxis(marginals, lowMarginal <= highMarginal ? lowMarginal : 0, lowMarginal <= highMarginal ? highMarginal : 0);
    return chart;
}

QString saleDateChartDescription(const SaleDateTable& table, const FormatSettings& settings) {
    if (table.rows.empty()) return QStringLiteral("No sale dates");
    const SaleDateRow &first = table.rows.front(), &last = table.rows.back();
    QString text = QStringLiteral("Net return per head by sale date from ") + saleDay(first.date, settings) +
                   QStringLiteral(" to ") + saleDay(last.date, settings) + QStringLiteral(". ");
    if (!table.best) return text + QStringLiteral("No day has a net return.");
    const SaleDateRow& best = table.rows[*table.best];
    text += QStringLiteral("Highest on ") + saleDay(best.date, settings) + QStringLiteral(", ") +
            perHead(*best.netReturn(), settings) + QLatin1Char('.');
    for (auto [end, name] : {std::pair{&first, QStringLiteral(" On the first day ")},
                             std::pair{&last, QStringLiteral(" On the last day ")}})
        if (const std::optional<double> net = end->netReturn())
            text += name + perHead(*net, settings) + QLatin1Char('.');
    return text;
}

}  // namespace gainwise::ui
