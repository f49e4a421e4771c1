// A distribution in the Risk tab's words, on screen and on paper: its shape's name, the names of
// its values and a value as the fields show it.
#pragma once

#include <QString>
#include <QStringList>

#include "model/distributions.h"
#include "model/model.h"

namespace gainwise::ui {

// The shapes as the tab lists them, in DistributionShape's order.
inline constexpr DistributionShape kShapes[] = {DistributionShape::Triangular, DistributionShape::Normal,
                                                DistributionShape::Uniform};
QString shapeWord(DistributionShape shape);  // "Normal"
// The names of its values in the order of Distribution's a, b, c: "Mean", "Standard deviation".
QStringList valueNames(DistributionShape shape);
// A value rounded to four decimals, with the decimal separator of the regional settings.
QString distributionValueText(double value, const FormatSettings& settings);

}  // namespace gainwise::ui
