// What the analysis window's printed pages share: their font, paragraphs wrapped to the page's
// width, a block drawn shrunk to fit the room it has, the orientation a table fits best, and a
// chart drawn into an area of the page.
#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

#include "report/report_printer.h"

class QChart;
class QPainter;

namespace gainwise::ui {

QFont pageFont(double points, bool bold = false);
// The page's font set `points` pixels high: what it measures is in points, whatever the device.
QFont fontMeasuringInPoints(double points, bool bold = false);

// Paragraphs of text wrapped to the page's width from `top` down; returns the height they took.
double drawParagraph(QPainter& painter, const QString& text, double top, double width);
// The height a paragraph at the foot of the page takes in the painter's font, with a line's gap
// above it; 0 for no text.
double footParagraphHeight(QPainter& painter, const QString& text, double width);

// Draws content of `size` (`draw` paints it from (0, 0) in its own units) shrunk to fit `room`
// (never grown; not at all for content of no size), from the room's top-left corner; returns the
// scale it was drawn at. The painter is restored.
double drawFitted(QPainter& painter, QSizeF size, const QRectF& room, const std::function<void()>& draw);

// Landscape where a table of `size` (in points) shrinks less on a landscape page than on a portrait
// one; the table may take `heightShare` of the page's height. The printable area of a Letter or A4
// sheet with common margins is about 7.5 x 9.5 inches.
PageOrientation orientationToFit(QSizeF size, double heightShare = 1);

// The chart laid out as on a screen of 96 dots an inch at the area's size on paper, then drawn
// scaled into the area, so that its text comes out at about the size it has on screen. Takes the
// chart.
void drawChart(QPainter& painter, const QRectF& area, QChart* chart);

}  // namespace gainwise::ui
