/*
 * Draws a horizontal stacked bar for each compared scenario, split by cost part, with a black mark
 * across it at the sale value, and paints a legend for it apart from the chart. setScenarios
 * copies the scenarios and rebuilds labels, bars and marks; updateScenario then replaces one of
 * them in place, so it needs an earlier setScenarios. Both end in showScenario, which writes one
 * scenario's values, and fitMoneyAxis, which rescales for them all. A scenario whose split has no
 * parts keeps its place on the axis with an empty bar, and the label, description and notes give
 * the reason.
 */
#include "ui/analysis/compare/cost_chart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/analysis/common/captions.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

// Tableau's ten colours, in CostPart order: distinct from one another, and none of them the
// black of the sale value's mark.
const QColor kPartColours[kCostPartCount] = {
    QColor(0x4E, 0x79, 0xA7), QColor(0xF2, 0x8E, 0x2B), QColor(0x59, 0xA1, 0x4F), QColor(0x76, 0xB7, 0xB2),
    QColor(0xED, 0xC9, 0x48), QColor(0xB0, 0x7A, 0xA1), QColor(0xFF, 0x9D, 0xA7), QColor(0x9C, 0x75, 0x5F),
    QColor(0xE1, 0x57, 0x59), QColor(0xBA, 0xB0, 0xAC),
};
// The mark reaches a little beyond the bar (half a category high) on each side.
constexpr double kMarkHalfWidth = 0.34;
const QString kSaleValueName = QStringLiteral("Sale value per head");

// Qt Charts shows labels, titles and legend entries as rich text: anything from the data file
// must be escaped to be shown as it is; its line breaks become the markup's.
QString chartText(const QString& plain) {
    // Escaping comes first: done after the line breaks, it would turn the <br> tags themselves
    // into visible text.
    return plain.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// Shared by costLegendSize and drawCostLegend, so that the room reserved matches the rows drawn.
double legendRowHeight(const QFontMetricsF& metrics) { return metrics.height() * 1.25; }

// Sale values and net returns go through the cost per head's format too, so amounts set side by
// side read alike.
QString moneyPerHead(double value, const FormatSettings& settings) {
    return resultText(Result::CostPerHead, value, settings);
}

QString headingOf(const ComparedScenario& scenario) { return QString::fromStdString(scenario.heading); }

// A clause without its full stop, for description and notes to build into a sentence. It reads the
// split's fault, so call it only when the split has no parts.
QString whyNoBar(const ComparedScenario& scenario) {
    return QStringLiteral("its budget stops at ") + quoted(qText(faultMessage(scenario.split.fault))) +
           QStringLiteral(" before the cost per head");
}

QColor costPartColour(CostPart part) { return kPartColours[static_cast<std::size_t>(part)]; }

}  // namespace

// Captions start two font heights in, so three heights beyond the widest caption leave one spare
// on the right. The extra row is the sale value's. With a font 16 high, a row is 20.
QSizeF costLegendSize(const QFontMetricsF& metrics) {
    double width = metrics.horizontalAdvance(kSaleValueName);
    for (const CostPartSpec& part : kCostParts) width = std::max(width, metrics.horizontalAdvance(qText(part.caption)));
    return {width + 3 * metrics.height(), (kCostPartCount + 1) * legendRowHeight(metrics)};
}

// Measures with the painter's current font, which must be the one given to costLegendSize for the
// result to fit. The pen is left black.
void drawCostLegend(QPainter& painter, const QPointF& topLeft) {
    const QFontMetricsF metrics = painter.fontMetrics();
    const double row = legendRowHeight(metrics), swatch = metrics.height() * 0.7;
    // Draws one row's caption and returns the box before it, centred on the row's height, for the
    // caller to fill with its mark or colour.
    auto entry = [&](int index, const QString& caption) {
        // The width is far beyond any caption, so that none is cut off at the right.
        const QRectF line(topLeft.x(), topLeft.y() + index * row, 1e6, row);
        painter.setPen(Qt::black);
        painter.drawText(line.adjusted(2 * metrics.height(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
        return QRectF(line.left(), line.center().y() - swatch / 2, swatch * 1.6, swatch);
    };
    // Narrower and taller than a colour box, like the mark on the bars: for a swatch of 10 it is 4
    // wide and 14 high, standing out 2 above and below.
    const QRectF mark = entry(0, kSaleValueName);
    painter.fillRect(QRectF(mark.center().x() - swatch / 5, mark.top() - swatch * 0.2, swatch * 0.4, swatch * 1.4),
                     Qt::black);
    for (int index = 1; index <= kCostPartCount; ++index) {
        const CostPartSpec& part = kCostParts[static_cast<std::size_t>(index - 1)];
        const QRectF box = entry(index, qText(part.caption));
        painter.fillRect(QRectF(box.left(), box.top(), swatch, swatch), costPartColour(part.part));
    }
}

CostLegend::CostLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("costLegend"));
    setAccessibleName(QStringLiteral("Chart legend"));
    QStringList parts;
    // The legend is painted, not made of labels, so its captions are repeated here for screen
    // readers.
    for (const CostPartSpec& part : kCostParts) parts << qText(part.caption);
    setAccessibleDescription(
        QStringLiteral("A black line across a bar marks its sale value per head. Each bar's parts, "
                       "from its start: ") +
        parts.join(QStringLiteral(", ")) + QLatin1Char('.'));
}

// The 4 extra pixels are the margin of 2 on each side that paintEvent leaves by starting at (2,
// 2).
QSize CostLegend::sizeHint() const { return costLegendSize(QFontMetricsF(font())).toSize() + QSize(4, 4); }

void CostLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawCostLegend(painter, QPointF(2, 2));
}

CostChart::CostChart(FormatSettings settings, QGraphicsItem* parent) : QChart(parent), settings_(std::move(settings)) {
    setTitle(QStringLiteral("Cost per head by part, and the sale value per head"));
    legend()->hide();  // drawn beside the chart: see CostLegend
    setMargins(QMargins(4, 4, 4, 4));
    setBackgroundRoundness(0);

    bars_ = new QHorizontalStackedBarSeries(this);
    // The sets are added in kCostParts order; showScenario and showTip rely on a set's position
    // being its part's index.
    for (const CostPartSpec& part : kCostParts) {
        auto* set = new QBarSet(chartText(qText(part.caption)), bars_);
        set->setColor(costPartColour(part.part));
        set->setBorderColor(Qt::white);
        bars_->append(set);
    }
    // The series and each axis must belong to the chart before attachAxis can join them.
    addSeries(bars_);

    scenarioAxis_ = new QBarCategoryAxis(this);
    addAxis(scenarioAxis_, Qt::AlignLeft);
    bars_->attachAxis(scenarioAxis_);
    moneyAxis_ = new QValueAxis(this);
    moneyAxis_->setTitleText(chartText(resultUnit(Result::CostPerHead)));
    moneyAxis_->setLabelFormat(QStringLiteral("%.0f"));  // whole amounts: no decimal separator to localise
    addAxis(moneyAxis_, Qt::AlignBottom);
    bars_->attachAxis(moneyAxis_);

    // Qt reports the bar counted from the bottom. barIndex is its own inverse, so it also turns a
    // bar into its scenario.
    connect(bars_, &QHorizontalStackedBarSeries::hovered, this, [this](bool shown, int bar, QBarSet* set) {
        showTip(shown, barIndex(bar), static_cast<int>(bars_->barSets().indexOf(set)));
    });
}

// The text is wrapped before it is escaped, so that the 24 characters count what is seen and no
// entity is split.
QString CostChart::categoryLabel(const ComparedScenario& scenario) {
    constexpr int kLine = 24;  // characters
    QString label = inLines(headingOf(scenario), kLine);
    if (!scenario.split.hasParts())
        label +=
            QLatin1Char('\n') +
            inLines(QStringLiteral("(no bar: ") + qText(faultMessage(scenario.split.fault)) + QLatin1Char(')'), kLine);
    return chartText(label);
}

void CostChart::setScenarios(std::span<const ComparedScenario> scenarios) {
    scenarios_.assign(scenarios.begin(), scenarios.end());
    const int count = static_cast<int>(scenarios_.size());

    // removeSeries hands ownership back to the caller, so the old marks must be deleted here.
    for (QLineSeries* mark : saleMarks_) {
        removeSeries(mark);
        delete mark;
    }
    saleMarks_.clear();

    // The axis keeps one category of each label: like labels are told apart by invisible spaces.
    QStringList labels;
    for (const ComparedScenario& scenario : scenarios_) {
        QString label = categoryLabel(scenario);
        while (labels.contains(label)) label += QChar(0x200B);
        labels << label;
    }
    // The vertical axis counts from the bottom; reversing puts the first scenario at the top, as
    // barIndex expects. Of three, scenario 0 is bar 2.
    std::reverse(labels.begin(), labels.end());
    scenarioAxis_->setCategories(labels);

    // Every set gets one zero per scenario, because showScenario only replaces values and needs
    // them to exist.
    for (QBarSet* set : bars_->barSets()) {
        set->remove(0, set->count());
        set->append(QList<qreal>(count, 0.0));
    }
    QPen markPen(Qt::black, 3);
    // Qt's default square cap would lengthen the mark by half the pen's width at each end.
    markPen.setCapStyle(Qt::FlatCap);
    // Each scenario has its own line series; the points of a single one would be joined from bar
    // to bar.
    for (int index = 0; index < count; ++index) {
        auto* mark = new QLineSeries(this);
        mark->setName(kSaleValueName);
        mark->setPen(markPen);
        addSeries(mark);
        mark->attachAxis(scenarioAxis_);
        mark->attachAxis(moneyAxis_);
        saleMarks_.push_back(mark);
    }
    for (int index = 0; index < count; ++index) showScenario(index, scenarios_[static_cast<std::size_t>(index)]);
    fitMoneyAxis();
}

// The heading given by setScenarios is kept, whatever heading the new scenario carries. An index
// out of range throws std::out_of_range.
void CostChart::updateScenario(int index, const ComparedScenario& scenario) {
    ComparedScenario& shown = scenarios_.at(static_cast<std::size_t>(index));
    const QString before = categoryLabel(shown);
    const std::string heading = shown.heading;
    shown = scenario;
    shown.heading = heading;
    const QString after = categoryLabel(shown);
    // With the heading kept, the label changes only when the reason for having no bar appears,
    // goes or changes; otherwise the axis is left alone.
    if (after != before) {
        QStringList labels = scenarioAxis_->categories();
        QString label = after;
        while (labels.contains(label)) label += QChar(0x200B);
        labels[barIndex(index)] = label;
        scenarioAxis_->setCategories(labels);
    }
    showScenario(index, shown);
    fitMoneyAxis();
}

int CostChart::barIndex(int scenario) const { return static_cast<int>(scenarios_.size()) - 1 - scenario; }

void CostChart::showScenario(int index, const ComparedScenario& scenario) {
    const CostSplit& split = scenario.split;
    const int bar = barIndex(index);
    const QList<QBarSet*> sets = bars_->barSets();
    // The parts are read only when the split has them; zeros clear a bar drawn earlier.
    for (int part = 0; part < kCostPartCount; ++part)
        sets[part]->replace(bar, split.hasParts() ? split.parts[static_cast<std::size_t>(part)] : 0.0);
    // Categories are centred on whole numbers, so the mark of bar 2 runs from 1.66 to 2.34 at the
    // sale value.
    QLineSeries* mark = saleMarks_[static_cast<std::size_t>(index)];
    if (split.hasParts())
        mark->replace(QList<QPointF>{{split.saleValue, bar - kMarkHalfWidth}, {split.saleValue, bar + kMarkHalfWidth}});
    else
        mark->clear();
}

// The axis from `low` to `high` widened to round amounts, in about five steps of 1, 2 or 5 times
// a power of ten. Set only when it changes: the axis lays itself out again each time, which
// costs more than all the bars together.
void CostChart::fitMoneyAxis() {
    // Starting both at zero keeps zero on the axis, where the bars begin.
    double low = 0, high = 0;
    for (const ComparedScenario& scenario : scenarios_) {
        if (!scenario.split.hasParts()) continue;
        double above = 0, below = 0;  // stacked bars put negative parts on the other side of zero
        for (double part : scenario.split.parts) (part >= 0 ? above : below) += part;
        high = std::max({high, above, scenario.split.saleValue});
        low = std::min({low, below, scenario.split.saleValue});
    }
    high += (high - low) * 0.05;  // room for a mark at the very end
    // Without any bar both ends are zero; a span of 1 keeps the logarithm below defined.
    if (!(high > low)) high = low + 1;
    // For a high of 900 and a low of 0, the margin makes 945, a fifth of that is 189 and the power
    // is 100. The first multiple to reach 189 is 200, so the axis runs from 0 to 1000 with 6
    // ticks. A fifth of 700 would pass 5 times the power and keep the initial step of 1000.
    const double rough = (high - low) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (double multiple : {1.0, 2.0, 5.0})
        if (multiple * power >= rough) {
            step = multiple * power;
            break;
        }
    // Rounding outwards to multiples of the step keeps all bars inside and puts a tick on zero.
    const double first = std::floor(low / step) * step, last = std::ceil(high / step) * step;
    if (first == moneyAxis_->min() && last == moneyAxis_->max()) return;
    moneyAxis_->setRange(first, last);
    // Rounded, not truncated, since the division may fall just under a whole number; one more tick
    // counts both ends.
    moneyAxis_->setTickCount(static_cast<int>(std::lround((last - first) / step)) + 1);
}

// Here index is the scenario's, not the bar's. Leaving a bar, or an index or part that was not
// found, clears the tip.
void CostChart::showTip(bool shown, int index, int part) {
    if (!shown || index < 0 || part < 0 || static_cast<std::size_t>(index) >= scenarios_.size()) {
        setToolTip(QString());
        return;
    }
    const ComparedScenario& scenario = scenarios_[static_cast<std::size_t>(index)];
    const QString text = headingOf(scenario) + QStringLiteral(": ") +
                         qText(kCostParts[static_cast<std::size_t>(part)].caption) + QStringLiteral(" ") +
                         moneyPerHead(scenario.split.parts[static_cast<std::size_t>(part)], settings_);
    // Wrapped in a paragraph so that the tip is always read as rich text, the name escaped in it.
    setToolTip(QStringLiteral("<p style='white-space:pre'>") + chartText(text) + QStringLiteral("</p>"));
}

// Plain text, so headings are not escaped. The net return is worked out here: a sale value of 1000
// against a cost of 900 gives 100.
QString CostChart::description() const {
    QStringList lines{QStringLiteral("Cost per head by part, and the sale value per head.")};
    for (const ComparedScenario& scenario : scenarios_) {
        const CostSplit& split = scenario.split;
        if (!split.hasParts()) {
            lines << headingOf(scenario) + QStringLiteral(": no bar, ") + whyNoBar(scenario) + QLatin1Char('.');
            continue;
        }
        lines << headingOf(scenario) + QStringLiteral(": cost ") + moneyPerHead(split.costPerHead, settings_) +
                     QStringLiteral(", sale value ") + moneyPerHead(split.saleValue, settings_) +
                     QStringLiteral(", net return ") + moneyPerHead(split.saleValue - split.costPerHead, settings_) +
                     QLatin1Char('.');
    }
    return lines.join(QLatin1Char(' '));
}

// One sentence for each scenario without a bar, in the scenarios' order; the list is empty when
// all have one.
QStringList CostChart::notes() const {
    QStringList notes;
    for (const ComparedScenario& scenario : scenarios_)
        if (!scenario.split.hasParts())
            notes << QStringLiteral("No bar for ") + headingOf(scenario) + QStringLiteral(": ") + whyNoBar(scenario) +
                         QLatin1Char('.');
    return notes;
}

}  // namespace gainwise::ui

#include "moc_cost_chart.cpp"
