// The Sale date tab's chart: the net return per head by sale date with the best day marked, and
// the marginal value and marginal cost of gain on an axis of their own. The best day is the
// highest net return, which need not be where the two curves cross: the chart marks the day.
#pragma once

#include <QChart>
#include <QString>

#include "model/model.h"
#include "model/sale_date.h"

class QDateTimeAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace gainwise::ui {

// The chart kept on screen: showTable() puts new figures into the same series, which costs far
// less than a new chart while the main window's bars move.
class SaleDateChart : public QChart {
public:
    explicit SaleDateChart(const FormatSettings& settings);
    void showTable(const SaleDateTable& table);

private:
    FormatSettings settings_;
    QDateTimeAxis* dates_ = nullptr;
    QValueAxis* returns_ = nullptr;
    QValueAxis* marginals_ = nullptr;
    QLineSeries* netReturn_ = nullptr;
    QLineSeries* valueOfGain_ = nullptr;
    QLineSeries* costOfGain_ = nullptr;
    QScatterSeries* best_ = nullptr;
};

// A chart of its own showing `table` (for paper).
QChart* makeSaleDateChart(const SaleDateTable& table, const FormatSettings& settings);
// The chart in words, for screen readers: the range, the best day and the net return at either end.
QString saleDateChartDescription(const SaleDateTable& table, const FormatSettings& settings);

}  // namespace gainwise::ui
