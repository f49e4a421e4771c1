#include "ui/analysis/common/shades.h"

#include <algorithm>
#include <cmath>

namespace gainwise::ui {

namespace {

// ColorBrewer's diverging ends: blue for profit, orange for loss; readable with every common
// kind of colour blindness and in grey. Both take white text at their deepest.
const QColor kProfit(33, 102, 172);  // #2166AC
const QColor kLoss(179, 88, 6);      // #B35806
const QColor kNeutral(247, 247, 247);

// Black or white, whichever stands out more against the background (WCAG contrast ratio).
QColor contrastingText(const QColor& background) {
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance =
        0.2126 * linear(background.red()) + 0.7152 * linear(background.green()) + 0.0722 * linear(background.blue());
    const double againstWhite = 1.05 / (luminance + 0.05), againstBlack = (luminance + 0.05) / 0.05;
    return againstWhite > againstBlack ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace

QColor mixColours(const QColor& from, const QColor& to, double share) {
    auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

CellShade returnShade(double netReturn, double largestAmount) {
    if (netReturn == 0 || !(largestAmount > 0)) return {kNeutral, Qt::black};
    // A faint tint for the smallest amounts, so that even they show their side.
    const double share = 0.15 + 0.85 * std::min(1.0, std::fabs(netReturn) / largestAmount);
    const QColor background = mixColours(kNeutral, netReturn > 0 ? kProfit : kLoss, share);
    return {background, contrastingText(background)};
}

}  // namespace gainwise::ui
