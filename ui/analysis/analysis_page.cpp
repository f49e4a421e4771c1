#include "ui/analysis/analysis_page.h"

#include <QEvent>
#include <QLayout>

#include "ui/analysis/common/market_plan_source.h"
#include "ui/kit/guard.h"
#include "ui/kit/scenario_host.h"

namespace gainwise::ui {

PageServices::~PageServices() = default;

AnalysisPage::AnalysisPage(ScenarioHost& host, PageServices& services, QWidget* parent)
    : QWidget(parent), host_(host), services_(services) {
    connect(&host_.scenarioEvents(), &ScenarioEvents::inputsChanged, this, &AnalysisPage::somethingChanged);
    connect(&services_.marketPlan(), &MarketPlanSource::planChanged, this, &AnalysisPage::somethingChanged);
}

// One command may move many bars (OPEN moves them all): the page is brought up to date once,
// when the event loop comes round, and not at all while nobody sees it.
void AnalysisPage::somethingChanged() {
    stale_ = true;
    if (refreshPending_ || !isVisible()) return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshPending_ = false;
            if (stale_ && isVisible()) refreshNow();
        },
        Qt::QueuedConnection);
}

void AnalysisPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) refreshNow();
}

bool AnalysisPage::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) claimHeightForWidth();
    return handled;
}

// A page whose text wraps needs more height the narrower it is, and the tabs and the scroll area
// above it ask only for the height it needs at its widest. Given less, its layout squeezes every
// control below its own minimum, a caption over the box above it. So the page claims the height
// it needs at the width it has, and the scroll area scrolls instead. (A page without such text
// claims nothing: its layout's own minimum holds.)
void AnalysisPage::claimHeightForWidth() {
    const QLayout* pageLayout = layout();
    const int needed = pageLayout && pageLayout->hasHeightForWidth() ? pageLayout->minimumHeightForWidth(width()) : 0;
    if (needed != minimumHeight()) setMinimumHeight(needed);
}

void AnalysisPage::refreshNow() {
    stale_ = false;
    guarded([&] { refresh(); });
}

}  // namespace gainwise::ui

#include "moc_analysis_page.cpp"
