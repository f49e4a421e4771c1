// What the analysis window's charts share: axes on round numbers and the cumulative curve of a set
// of trials.
#pragma once

#include <vector>

class QLineSeries;
class QValueAxis;

namespace gainwise::ui {

// The axis from a little below `low` to a little above `high`, on round numbers; a range of
// nothing is widened by 1 either way.
void fitAxis(QValueAxis* axis, double low, double high);

// The share of the values at or below each value, in percent, at a few hundred of them: `sorted`
// is ascending and not empty.
void appendCumulative(QLineSeries* curve, const std::vector<double>& sorted);

}  // namespace gainwise::ui
