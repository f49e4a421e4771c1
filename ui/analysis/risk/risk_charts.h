// The Risk tab's two charts, on screen and on paper: the net return of the trials as a histogram
// (losses coloured as the grid colours them) with its cumulative curve and the probability of a
// profit written on it; and the tornado, each uncertain input's swing of the net return between
// its 10th and its 90th percentile.
#pragma once

#include <QChart>
#include <QString>
#include <optional>
#include <vector>

#include "model/model.h"
#include "model/risk.h"

namespace gainwise::ui {

// "Probability of a profit: 63.2 %" as the figures show it.
QString probabilityText(std::optional<double> probability, const FormatSettings& settings);

// The histogram and the cumulative curve of `sortedNetReturns` (ascending). The chart's title
// is the probability of a profit.
QChart* makeReturnChart(const std::vector<double>& sortedNetReturns, std::optional<double> probabilityOfProfit,
                        const FormatSettings& settings);
// Largest swing at the top; an input whose budget faults at an end has no bar.
QChart* makeTornadoChart(const std::vector<TornadoBar>& bars, const FormatSettings& settings);

// The charts in words, for screen readers and the clipboard.
QString returnChartDescription(const std::vector<double>& sortedNetReturns, std::optional<double> probabilityOfProfit,
                               const FormatSettings& settings);
QString tornadoDescription(const std::vector<TornadoBar>& bars, const FormatSettings& settings);

// A tornado bar's ends as a line: "Selling price at 72.5: -$20.10; at 87.5: $64.20".
QString tornadoLine(const TornadoBar& bar, const FormatSettings& settings);

}  // namespace gainwise::ui
