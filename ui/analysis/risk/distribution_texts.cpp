/*
 * Turns a distribution's shape and values into display text; the set-up form and the printout both
 * take their words from here.
 */
#include "ui/analysis/risk/distribution_texts.h"

#include <cmath>

#include "model/csv.h"

namespace gainwise::ui {

QString shapeWord(DistributionShape shape) {
    switch (shape) {
    case DistributionShape::Triangular: return QStringLiteral("Triangular");
    case DistributionShape::Normal: return QStringLiteral("Normal");
    case DistributionShape::Uniform: return QStringLiteral("Uniform");
    }
    return {};
}

QStringList valueNames(DistributionShape shape) {
    switch (shape) {
    case DistributionShape::Triangular:
        return {QStringLiteral("Min"), QStringLiteral("Most likely"), QStringLiteral("Max")};
    case DistributionShape::Normal: return {QStringLiteral("Mean"), QStringLiteral("Standard deviation")};
    case DistributionShape::Uniform: return {QStringLiteral("Min"), QStringLiteral("Max")};
    }
    return {};
}

// Rounding comes before the text is made, so 72.123456 shows as 72.1235. The plain point is then
// replaced by the regional separator, giving "72,1235" where that is a comma.
QString distributionValueText(double value, const FormatSettings& settings) {
    QString text = QString::fromStdString(shortestNumber(std::round(value * 1e4) / 1e4));
    return text.replace(QLatin1Char('.'), QString::fromStdString(settings.decimalSeparator));
}

}  // namespace gainwise::ui
