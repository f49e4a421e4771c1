/*
 * Ties the plan's form to the plan the window shares. An edit in the form goes through apply()
 * into the MarketPlanSource, and refresh() brings back whatever plan the source then holds, along
 * with the default dates, the status line and the chart. shown_ remembers the plan last exchanged
 * with the form, so the fields are refilled only when the source holds a different one. Two
 * single-shot timers pace the work: one waits for typing to stop before reading the form, the
 * other gathers chart redraws.
 */
#include "ui/analysis/market_plan/market_plan_tab.h"

#include <QChartView>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "model/budget.h"
#include "model/inputs.h"
#include "model/market_plan_text.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/labels.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/analysis/common/table_views.h"
#include "ui/analysis/market_plan/market_plan_editor.h"
#include "ui/analysis/market_plan/slide_chart.h"
#include "ui/kit/guard.h"

namespace gainwise::ui {

namespace {

constexpr int kTypingMs = 400;  // a date is read once no key came for this long

int totalDays(const Positions& positions) { return positions[Slot::pasDays] + positions[Slot::penDays]; }

// The position counts in steps of the displayed price: if the divisor were 100, a position of
// 25050 would give 250.5. The cast makes the division floating-point, so the fraction is kept.
double sellPriceOf(const Positions& positions) {
    return positions[Slot::sellPrice] / static_cast<double>(inputSpec(Slot::sellPrice).displayDivisor);
}

}  // namespace

MarketPlanTab::MarketPlanTab(ScenarioHost& host, PageServices& services, QWidget* parent)
    : AnalysisPage(host, services, parent) {
    setObjectName(QStringLiteral("marketPlanTab"));
    setAccessibleName(QStringLiteral("Market plan"));

    status_ = plainTextLabel(QStringLiteral("What the plan makes of the scenario on screen"), this);
    status_->setObjectName(QStringLiteral("planStatus"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    status_->setFocusPolicy(Qt::StrongFocus);  // read out on Tab
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);
    editor_ = new MarketPlanEditor(host.formatSettings(), this);
    chartView_ = new QChartView(this);
    chartView_->setObjectName(QStringLiteral("planChart"));
    chartView_->setAccessibleName(QStringLiteral("Price by weight"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setFocusPolicy(Qt::StrongFocus);  // so that screen readers read its description on Tab
    chartView_->setMinimumHeight(fontMetrics().height() * 14);
    chartView_->setMinimumWidth(fontMetrics().averageCharWidth() * 50);

    editor_->sideColumn()->addWidget(buddyLabel("Price b&y weight:", chartView_, this));
    editor_->sideColumn()->addWidget(chartView_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(editor_, 1);
    // The label belongs to the editor's interface, but this layout places it, below the form and
    // across the full width of the tab.
    layout->addWidget(editor_->messageLabel());

    typing_ = new QTimer(this);
    typing_->setSingleShot(true);
    typing_->setInterval(kTypingMs);
    chartFrame_ = new QTimer(this);
    chartFrame_->setSingleShot(true);
    chartFrame_->setInterval(static_cast<int>(FramedTableView::kFrameMs));
    connect(typing_, &QTimer::timeout, this, [this] { guarded([&] { apply(); }); });
    connect(chartFrame_, &QTimer::timeout, this, [this] { guarded([&] { showChart(); }); });
    connect(editor_, &MarketPlanEditor::edited, this, [this] { guarded([&] { apply(); }); });
    // start() on a running timer begins the wait again: changes at 0 ms and 300 ms lead to one
    // reading, at 700 ms. The empty qOverload picks the start() without an argument, which keeps
    // the interval set above.
    connect(editor_, &MarketPlanEditor::editedSoon, typing_, qOverload<>(&QTimer::start));

    // shown_ and the form must hold the plan before refresh() runs, which would otherwise see a
    // difference from the default plan and fill the fields by itself.
    shown_ = services.marketPlan().plan();
    editor_->showPlan(shown_);
    editor_->showMessage(services.marketPlan().restoreMessage());
    refresh();
    // Draws the first chart now; refresh() has only started the frame timer.
    showChart();
}

void MarketPlanTab::apply() {
    // An immediate edit may arrive while a typed one is still waiting. This reading covers both,
    // so the pending one is dropped.
    typing_->stop();
    MarketPlanSource& source = services().marketPlan();
    // The current plan is the base, so the parts the form does not show survive the edit. On a
    // refusal readForm() gives nullopt, and neither shown_ nor the source changes.
    const std::optional<MarketPlan> plan = editor_->readForm(source.plan());
    if (!plan) return;
    // Recorded before setPlan(), so that the refresh() which follows finds no difference and does
    // not refill fields the user is still working in.
    shown_ = *plan;
    source.setPlan(*plan);  // every page follows, this one too
}

void MarketPlanTab::refresh() {
    const MarketPlan& plan = services().marketPlan().plan();
    if (plan != shown_) {  // set elsewhere: File > Open market plan
        shown_ = plan;
        editor_->showPlan(plan);
    }
    const Positions start = host().positions();
    editor_->suggestBaseWeight(computeBudget(start)[Result::SaleWeight]);
    const SalePricing dates(plan, start, localToday());
    editor_->showDefaultDates(localToday(), dates.saleDate(totalDays(start)));
    showStatus();
    // A running timer is left alone rather than started again, so a steady stream of refreshes
    // cannot keep putting the chart off.
    if (!chartFrame_->isActive()) chartFrame_->start();
}

// Tells three cases apart: a pricing in force, a plan with contents that gives no pricing, and a
// plan with neither prices nor protection.
void MarketPlanTab::showStatus() {
    const MarketPlanSource& source = services().marketPlan();
    const Positions start = host().positions();
    QString text;
    if (const std::optional<SalePricing> pricing = source.pricingFor(start))
        text = QString::fromStdString(pricedSaleLine(*pricing, start, host().formatSettings())) +
               QStringLiteral(". Every tab prices by this plan.");
    else if (source.plan().prices() || !source.plan().protection.empty())
        text = QStringLiteral("The plan is switched off: every tab sells at the Sell price as typed.");
    else
        text = QStringLiteral(
            "No market plan in force: every tab sells at the Sell price as typed. Choose a price slide or type a "
            "seasonal index to make one.");
    status_->setText(text);
}

void MarketPlanTab::showChart() {
    const Positions start = host().positions();
    const double weight = computeBudget(start)[Result::SaleWeight];  // the sale weight does not follow the price
    const PriceSlide& slide = services().marketPlan().plan().priceSlide;
    // setChart() takes ownership of the new chart and releases the previous one to the caller, so
    // the old chart is fetched first and deleted only once the view has let go of it.
    QChart* old = chartView_->chart();
    chartView_->setChart(makeSlideChart(slide, sellPriceOf(start), weight, host().formatSettings()));
    delete old;
    chartView_->setAccessibleDescription(
        slideChartDescription(slide, sellPriceOf(start), weight, host().formatSettings()));
}

QString MarketPlanTab::status() const { return status_->text(); }

QString MarketPlanTab::clipboardText() const {
    const MarketPlanSource& source = services().marketPlan();
    // Built from the plan directly, not through pricingFor() as the status line is, so the text
    // can be copied even when no pricing is in force.
    const SalePricing settled(source.plan(), host().positions(), localToday());
    QString text;
    for (const std::string& line : marketPlanLines(settled, host().formatSettings()))
        text += QString::fromStdString(line) + QLatin1Char('\n');
    text += QString::fromStdString(source.json());
    return text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
}

}  // namespace gainwise::ui

#include "moc_market_plan_tab.cpp"
