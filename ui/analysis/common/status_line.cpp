/*
 * Shows a scenario's results and, while a market plan prices or protects, the plan's line with its
 * switch. Changes of the inputs or of the plan lead to refresh(), which rewrites the texts from
 * the host's positions and ends in arrange(); a resize runs arrange() alone. arrange() measures
 * the texts and puts the plan's part beside the results or under them. The switch writes to the
 * plan source, and the texts follow once that source reports a change.
 */
#include "ui/analysis/common/status_line.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "model/captions.h"
#include "model/market_plan_text.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/kit/guard.h"
#include "ui/kit/scenario_host.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

// The results the line shows, in its order.
constexpr std::array<Result, 3> kShown{Result::NetReturn, Result::BreakevenPurchase, Result::BreakevenSale};

// Plain text keeps characters such as < from being read as markup. The wrapping set here is only
// the starting state: arrange() turns it on or off for the width at hand.
QLabel* wrappingLabel(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(accessibleName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);  // on a narrow window the line wraps rather than widening it
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

StatusLine::StatusLine(ScenarioHost& host, MarketPlanSource& plan, QWidget* parent)
    : QWidget(parent), host_(host), plan_(plan) {
    setObjectName(QStringLiteral("statusLine"));
    setAccessibleName(QStringLiteral("Status"));
    results_ = wrappingLabel("statusResults", QStringLiteral("Results of the main window"), this);
    // The switch and the plan's line share this parent, so one call hides both and the grid moves
    // them as one.
    planPart_ = new QWidget(this);
    switch_ = new QCheckBox(QStringLiteral("Market plan"), planPart_);
    switch_->setObjectName(QStringLiteral("statusPlanSwitch"));
    switch_->setAccessibleName(QStringLiteral("Price by the market plan"));
    switch_->setToolTip(
        QStringLiteral("Off: every page prices the sale at the Sell price as typed, for a comparison with the plan"));
    planLine_ = wrappingLabel("statusPlan", QStringLiteral("Market plan in force"), planPart_);
    auto* planLayout = new QHBoxLayout(planPart_);
    planLayout->setContentsMargins(0, 0, 0, 0);
    planLayout->addWidget(switch_, 0, Qt::AlignTop);
    planLayout->addWidget(planLine_, 1);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    parts_ = new QGridLayout;
    parts_->setHorizontalSpacing(fontMetrics().averageCharWidth() * 3);
    parts_->setVerticalSpacing(2);
    parts_->addWidget(results_, 0, 0);
    // This cell matches the starting value of beside_ (true). arrange() moves the part only when
    // that value changes, so the two must agree from the start.
    parts_->addWidget(planPart_, 0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(fontMetrics().averageCharWidth(), 0, fontMetrics().averageCharWidth(), 2);
    layout->setSpacing(2);
    layout->addWidget(rule);
    layout->addLayout(parts_);

    // toggled also fires when code sets the box, which is why refresh() blocks the switch's
    // signals while it does so.
    connect(switch_, &QCheckBox::toggled, this, [this](bool on) { guarded([&] { plan_.setSwitchedOn(on); }); });
    connect(&host_.scenarioEvents(), &ScenarioEvents::inputsChanged, this, [this] { guarded([&] { refresh(); }); });
    connect(&plan_, &MarketPlanSource::planChanged, this, [this] { guarded([&] { refresh(); }); });
    // Comes last, since refresh() and arrange() use each of the widgets and layouts made above.
    refresh();
}

void StatusLine::refresh() {
    const Positions positions = host_.positions();
    const FormatSettings& settings = host_.formatSettings();
    // The texts the main window writes into its labels, from the same budget.
    const BudgetTexts texts = budgetTexts(positions, settings);
    QStringList parts;
    for (std::size_t i = 0; i < kShown.size(); ++i) {
        const std::string_view label = resultSpec(kShown[i]).labelName;
        // When no label has this name, shown_[i] keeps the text of the last refresh, or stays
        // empty if there was none.
        for (const auto& [name, text] : texts.labels)
            if (name == label) shown_[i] = qText(text).trimmed();
        // A narrow line breaks between the results, not inside one.
        QString part = qText(gainwise::resultCaption(kShown[i], settings).caption) + QStringLiteral(": ") + shown_[i];
        parts << part.replace(QLatin1Char(' '), QChar::Nbsp);
    }
    // Inside a part the spaces are now non-breaking, so these plain ones leave the label places to
    // wrap between results.
    results_->setText(parts.join(QStringLiteral("   ")));

    // The switch stands while there is a plan to switch: one that prices or protects.
    const MarketPlan& plan = plan_.plan();
    const bool planned = plan.prices() || !plan.protection.empty();
    // Set before arrange() runs, which reads whether this part is hidden. On the early return
    // below, planLine_ keeps its old text; planText() hides that by answering with an empty
    // string.
    planPart_->setVisible(planned);
    if (!planned) return arrange();
    {
        // Without the blocker, setChecked would emit toggled and send the plan's own state back to
        // it in the middle of a refresh.
        const QSignalBlocker quiet(switch_);
        switch_->setChecked(plan_.switchedOn());
    }
    const std::optional<SalePricing> pricing = plan_.pricingFor(positions);
    planLine_->setText(pricing ? qText(pricedSaleLine(*pricing, positions, settings))
                               : QStringLiteral("Switched off: every page sells at the Sell price as typed"));
    arrange();
}

// Only the width is replaced; the height stays the layout's. Labels that do not wrap ask for their
// whole text as minimum width, which would keep the line from ever getting narrow enough for
// arrange() to wrap it.
QSize StatusLine::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 30, QWidget::minimumSizeHint().height()};
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// The width needed is taken from the unwrapped texts, so the answer does not depend on the present
// arrangement and cannot flip back and forth. With results 400, gap 24, switch 90, spacing 6, plan
// 300 and margins 16 the line needs 836: at a width of 900 the parts stand side by side, at 800
// one under the other.
void StatusLine::arrange() {
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const int oneLine = results_->fontMetrics().horizontalAdvance(results_->text()) + parts_->horizontalSpacing() +
                        switch_->sizeHint().width() + planPart_->layout()->spacing() +
                        planLine_->fontMetrics().horizontalAdvance(planLine_->text()) + margins.left() +
                        margins.right();
    // isHidden() tells whether the part itself was hidden, so it also answers rightly before the
    // window is first shown, when isVisible() would be false for every part.
    const bool beside = planPart_->isHidden() || oneLine <= width();
    // Where the line has room, each part on one line of its own.
    results_->setWordWrap(!beside);
    // Wrapping is set before the early return because the labels start out wrapped while beside_
    // starts true: the first call may have nothing to move and must still turn wrapping off.
    planLine_->setWordWrap(!beside);
    if (beside == beside_) return;
    beside_ = beside;
    parts_->removeWidget(planPart_);
    if (beside)
        parts_->addWidget(planPart_, 0, 1);
    else
        parts_->addWidget(planPart_, 1, 0);
}

QString StatusLine::resultsText() const { return QString(results_->text()).replace(QChar::Nbsp, QLatin1Char(' ')); }

QString StatusLine::planText() const { return planPart_->isHidden() ? QString() : planLine_->text(); }

}  // namespace gainwise::ui

#include "moc_status_line.cpp"
