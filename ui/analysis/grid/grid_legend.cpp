/*
 * Paints a strip shaded from loss to profit between two captions, and puts the same meaning into
 * words. setAmounts() stores the subject and the largest amount and renews the tooltip and
 * accessible description through text(). paintEvent() uses the subject but not the amount, taking
 * its colours from the same returnShade() as the grid's cells.
 */
#include "ui/analysis/grid/grid_legend.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "ui/analysis/grid/grid_model.h"

namespace gainwise::ui {

const QString GridLegend::kFramedText =
    QStringLiteral("Framed: the scenario on screen (dashed: the cell nearest to it).");

GridLegend::GridLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gridLegend"));
    setAccessibleName(QStringLiteral("Colour legend"));
    setMinimumHeight(fontMetrics().height() + 4);
}

void GridLegend::setAmounts(const QString& subject, const QString& largestAmount) {
    // Only a new subject alters the picture. update() merely schedules the painting, so it may
    // come before the assignment.
    if (subject != subject_) update();
    subject_ = subject;
    largest_ = largestAmount;
    setAccessibleDescription(text());
    setToolTip(text());
}

QString GridLegend::text() const {
    return subject_ +
           QStringLiteral(
               ": orange cells lose money, blue cells make money; the deeper the shade, "
               "the larger the amount, up to ") +
           largest_ + QStringLiteral(" either way. ") + kFramedText;
}

QSize GridLegend::sizeHint() const { return {fontMetrics().averageCharWidth() * 50, fontMetrics().height() + 4}; }

QSize GridLegend::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 30, fontMetrics().height() + 4};
}

void GridLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QString left = subject_ + QStringLiteral(": loss");
    const QString right = QStringLiteral("profit");
    const int leftWidth = metrics.horizontalAdvance(left), rightWidth = metrics.horizontalAdvance(right);
    const int gap = metrics.averageCharWidth();
    // The strip takes what the captions leave: at 300 wide, with captions of 60 and 40 and a gap
    // of 6, 300 - 60 - 40 - 12 = 188. Below 20 it stops shrinking, and the right caption runs out
    // of the widget instead.
    const QRect bar(leftWidth + gap, 2, std::max(20, width() - leftWidth - rightWidth - 2 * gap), height() - 4);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    // With 1 as the largest amount, -1, 0 and 1 stand for the greatest loss, nothing and the
    // greatest profit.
    gradient.setColorAt(0, returnShade(-1, 1).background);
    gradient.setColorAt(0.5, returnShade(0, 1).background);
    gradient.setColorAt(1, returnShade(1, 1).background);
    painter.fillRect(bar, gradient);
    painter.setPen(palette().color(QPalette::WindowText));
    // One less each way, because drawRect's outline reaches a pixel beyond the rectangle's size.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    painter.drawText(QRect(0, 0, leftWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, left);
    painter.drawText(QRect(bar.right() + gap, 0, rightWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, right);
}

}  // namespace gainwise::ui
