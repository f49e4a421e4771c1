/*
 * Fits a value axis to a range and turns a sorted sample into a cumulative curve.
 */
#include "ui/analysis/common/chart_parts.h"

#include <QLineSeries>
#include <QValueAxis>

namespace gainwise::ui {

namespace {

constexpr int kCurvePoints = 201;  // enough for a smooth curve at any size the charts take

}  // namespace

void fitAxis(QValueAxis* axis, double low, double high) {
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
    axis->setRange(low, high);
    axis->applyNiceNumbers();
}

void appendCumulative(QLineSeries* curve, const std::vector<double>& sorted) {
    const std::size_t n = sorted.size();
    for (int k = 0; k < kCurvePoints; ++k) {
        // Ranks spread evenly from first to last: with n = 1001, k = 200 gives index 1000, at
        // 100%; with fewer than 201 values some repeat.
        const std::size_t index = static_cast<std::size_t>(k) * (n - 1) / (kCurvePoints - 1);
        curve->append(sorted[index], 100.0 * static_cast<double>(index + 1) / static_cast<double>(n));
    }
}

}  // namespace gainwise::ui
