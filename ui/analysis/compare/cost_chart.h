// Where the money goes: each compared scenario's cost per head as a bar of its parts laid end to
// end, from purchase out to sale commission, with its sale value per head marked across the bar,
// so that the net return shows as the gap between the bar's end and the mark (mark beyond the
// bar: a profit). The bars lie across, one under another in the table's order, so that long
// names have room. A scenario whose budget stops before its cost per head has no bar; its label
// says why.
#pragma once

#include <QChart>
#include <QStringList>
#include <QWidget>
#include <span>
#include <vector>

#include "model/comparison.h"
#include "model/model.h"

class QBarCategoryAxis;
class QLineSeries;
class QPainter;
class QHorizontalStackedBarSeries;
class QValueAxis;

namespace gainwise::ui {

// The chart's legend, drawn beside it rather than in it (Qt Charts cuts the scenarios' names short
// when its own legend takes room from them): the sale value's mark, then a swatch and a caption
// for each part, in the order they lie along a bar.
QSizeF costLegendSize(const QFontMetricsF& metrics);
void drawCostLegend(QPainter& painter, const QPointF& topLeft);

class CostLegend : public QWidget {
public:
    explicit CostLegend(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CostChart : public QChart {
    Q_OBJECT
public:
    explicit CostChart(FormatSettings settings, QGraphicsItem* parent = nullptr);

    // Every scenario anew, in this order.
    void setScenarios(std::span<const ComparedScenario> scenarios);
    // One scenario's values again (the inputs on screen changed); its heading stays.
    void updateScenario(int index, const ComparedScenario& scenario);

    // One bar set per cost part, in CostPart order; its value barIndex(i) belongs to scenario i.
    QHorizontalStackedBarSeries* bars() const { return bars_; }
    // The bars count from the foot of the chart: the first scenario's is the last, at the top.
    int barIndex(int scenario) const;
    // One mark per scenario, in the scenarios' order: a line at its sale value per head across its
    // bar, without points where it has no bar.
    const std::vector<QLineSeries*>& saleMarks() const { return saleMarks_; }
    QBarCategoryAxis* scenarioAxis() const { return scenarioAxis_; }
    QValueAxis* moneyAxis() const { return moneyAxis_; }

    // The chart in words, for screen readers: each scenario's cost, sale value and net return,
    // or why it has no bar.
    QString description() const;
    // One line for each scenario without a bar, saying why.
    QStringList notes() const;

    // A category label as the axis shows it: the heading as plain text, and why there is no bar.
    static QString categoryLabel(const ComparedScenario& scenario);

private:
    void showScenario(int index, const ComparedScenario& scenario);
    void fitMoneyAxis();
    void showTip(bool shown, int index, int part);

    FormatSettings settings_;
    std::vector<ComparedScenario> scenarios_;
    QHorizontalStackedBarSeries* bars_ = nullptr;
    std::vector<QLineSeries*> saleMarks_;
    QBarCategoryAxis* scenarioAxis_ = nullptr;
    QValueAxis* moneyAxis_ = nullptr;
};

}  // namespace gainwise::ui
