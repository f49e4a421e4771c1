// The Sale date tab's chart: the net return per head by sale date with the best day marked, and
// the marginal value and marginal cost of gain on an axis of their own. The best day is the
// highest net return, which need not be where the two curves cross: the chart marks the day.
#pragma once

#include <QChart>
#include <QString>

#include "model/model.h"
#include "model/sale_date.h"

namespace gainwise::ui {

QChart* makeSaleDateChart(const SaleDateTable& table, const FormatSettings& settings);
// The chart in words, for screen readers: the range, the best day and the net return at either end.
QString saleDateChartDescription(const SaleDateTable& table, const FormatSettings& settings);

}  // namespace gainwise::ui
