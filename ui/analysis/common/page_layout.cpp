/*
 * Provides fonts, wrapped paragraphs, scaled blocks and charts for printed pages. fitScale is the
 * shared rule: drawFitted shrinks the painter by it, and orientationToFit compares it for two page
 * shapes. Paragraphs are measured in the painter's current font, so that has to be set first.
 */
#include "ui/analysis/common/page_layout.h"

#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace gainwise::ui {

namespace {

// How far content of `size` must shrink to fit `room` (never grown; 1 for content of no size).
double fitScale(QSizeF size, QSizeF room) {
    if (size.width() <= 0 || size.height() <= 0) return 1;
    // Both sides shrink by the tighter factor; a room of infinite height leaves the width to
    // decide.
    return std::min({1.0, room.width() / size.width(), room.height() / size.height()});
}

}  // namespace

QFont pageFont(double points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont fontMeasuringInPoints(double points, bool bold) {
    QFont font = pageFont(points, bold);
    // Replaces the point size and takes whole pixels only, so 7.5 becomes 7.
    font.setPixelSize(static_cast<int>(points));
    return font;
}

double drawParagraph(QPainter& painter, const QString& text, double top, double width) {
    if (text.isEmpty()) return 0;
    // Far taller than a page, so that only the width limits the text.
    const QRectF area(0, top, width, 1e6);
    const QRectF used = painter.boundingRect(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    painter.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return used.height();
}

double footParagraphHeight(QPainter& painter, const QString& text, double width) {
    if (text.isEmpty()) return 0;
    return painter.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height() +
           QFontMetricsF(painter.fontMetrics()).lineSpacing();
}

double drawFitted(QPainter& painter, QSizeF size, const QRectF& room, const std::function<void()>& draw) {
    const double scale = fitScale(size, room.size());
    painter.save();
    painter.translate(room.topLeft());
    painter.scale(scale, scale);
    draw();
    painter.restore();
    return scale;
}

PageOrientation orientationToFit(QSizeF size, double heightShare) {
    // A table of 720 x 400 points gets 540 / 720 = 0.75 in portrait and 1 in landscape, so
    // landscape wins; a tie stays portrait.
    const double portrait = fitScale(size, {7.5 * 72, heightShare * 9.5 * 72});
    const double landscape = fitScale(size, {10 * 72, heightShare * 7 * 72});
    return landscape > portrait ? PageOrientation::Landscape : PageOrientation::Portrait;
}

void drawChart(QPainter& painter, const QRectF& area, QChart* chart) {
    const double dpi = painter.device()->logicalDpiX();
    // An area 9000 dots wide at 1200 dots an inch is 7.5 inches, so the chart is laid out 720
    // wide.
    const QRectF layout(0, 0, area.width() / dpi * 96, area.height() / dpi * 96);
    QGraphicsScene scene;
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    // The chart is deleted with the scene on return, so the caller must not use it afterwards.
    scene.addItem(chart);  // the scene owns it
    chart->setGeometry(layout);
    scene.setSceneRect(layout);
    scene.render(&painter, area, layout, Qt::KeepAspectRatio);
}

}  // namespace gainwise::ui
