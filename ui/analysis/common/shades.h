// Profit and loss in colour, as every analysis page shows them: a palette that colour-blind
// readers tell apart (blue and orange), the shade deeper the larger the amount.
#pragma once

#include <QColor>

namespace gainwise::ui {

struct CellShade {
    QColor background;
    QColor text;
};
// The shade of a net return against the largest amount shown beside it.
CellShade returnShade(double netReturn, double largestAmount);
// `share` of the way from one colour to another (0: from, 1: to).
QColor mixColours(const QColor& from, const QColor& to, double share);

}  // namespace gainwise::ui
