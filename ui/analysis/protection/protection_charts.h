// The Protection tab's two charts, on screen and on paper: the payoff chart (the net return per
// head against the futures price F of the sale day, a line for no protection and one for each
// protection) and the cumulative distributions of the net return over the trials, a curve each.
// Each row keeps its colour in both.
#pragma once

#include <QChart>
#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "model/model.h"
#include "model/protection.h"
#include "model/risk.h"
#include "model/strategies.h"

namespace gainwise::ui {

// The span of F the payoff chart covers: its 1st to its 99th percentile where the setup draws it,
// else the expected F less and plus 30 %.
std::pair<double, double> payoffSpan(const RiskSetup& setup, double expectedFutures);
// Futures prices evenly over the span, with the prices where a protection's line bends (a put's
// strike, an LRP coverage price over its factor), so that the lines bend where they do.
std::vector<double> payoffPrices(std::pair<double, double> span, const std::vector<Protection>& protection);

// Black for "None" (row 0), then colours that colour-blind readers tell apart.
QColor protectionColour(int row);

// `names`: a line's name each, "None" first. The expected F is marked by a dashed line.
QChart* makePayoffChart(const StrategyPayoff& payoff, const QStringList& names, std::optional<double> expectedFutures);
// `sortedReturns`: each row's net returns over the trials, ascending; a row with none has no curve.
QChart* makeDistributionChart(const std::vector<std::vector<double>>& sortedReturns, const QStringList& names);

// The charts in words, for screen readers.
QString payoffDescription(const StrategyPayoff& payoff, const QStringList& names, const FormatSettings& settings);
QString distributionDescription(const std::vector<std::vector<double>>& sortedReturns, const QStringList& names,
                                const FormatSettings& settings);

}  // namespace gainwise::ui
