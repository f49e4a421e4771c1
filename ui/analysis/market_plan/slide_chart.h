// The Market plan tab's chart: the price a plan's slide gives by pay weight at the scenario's Sell
// price (before the season), with the scenario's sale weight and a table's own points marked.
#pragma once

#include <QChart>
#include <QString>

#include "model/market_plan.h"
#include "model/model.h"

namespace gainwise::ui {

QChart* makeSlideChart(const PriceSlide& slide, double sellPrice, double saleWeight, const FormatSettings& settings);
// The chart in words, for screen readers.
QString slideChartDescription(const PriceSlide& slide, double sellPrice, double saleWeight,
                              const FormatSettings& settings);

}  // namespace gainwise::ui
