// The What-if window's costs, painting included: the grid at its largest (101 x 101 budgets)
// computed and drawn again, as when it follows a dragged bar; painting a grid alone; and arrow
// steps in the main window with a 21 x 21 grid open beside it, or the Risk or Sale date tab in front, against
// the same steps with no grid and with the What-if window closed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "ui/analysis/analysis_window.h"
#include "ui/analysis/compare/compare_tab.h"
#include "ui/analysis/grid/grid_tab.h"
#include "ui/analysis/risk/risk_tab.h"
#include "ui/analysis/sale_date/sale_date_tab.h"
#include "ui/kit/guard.h"
#include "ui/main_window/main_window.h"

namespace {

// Counts the paint events a widget receives, to show that a measured step did paint.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

std::unique_ptr<TForm1> shownWindow() {
    auto window = std::make_unique<TForm1>();
    window->show();
    window->findChild<QPushButton*>(QStringLiteral("openOKbutton"))->click();
    QCoreApplication::processEvents();
    return window;
}

gainwise::ui::GridTab* openGrid(TForm1& window, int values) {
    window.whatIfButtonClick();
    auto* grid = window.analysisWindow()->findChild<gainwise::ui::GridTab*>(QStringLiteral("gridTab"));
    for (const char* count : {"rowCount", "columnCount"})
        grid->findChild<QSpinBox*>(QString::fromLatin1(count))->setValue(values);
    QCoreApplication::processEvents();
    return grid;
}

void BM_GridRefresh101x101(benchmark::State& state) {
    auto window = shownWindow();
    gainwise::ui::GridTab* grid = openGrid(*window, 101);
    for (auto _ : state) {
        grid->refresh();
        grid->view()->viewport()->repaint();  // the cells the view shows, painted at once
    }
}
BENCHMARK(BM_GridRefresh101x101)->Unit(benchmark::kMillisecond);

// Painting the cells the view shows, nothing else.
void BM_GridRepaint(benchmark::State& state) {
    auto window = shownWindow();
    gainwise::ui::GridTab* grid = openGrid(*window, static_cast<int>(state.range(0)));
    for (auto _ : state) grid->view()->viewport()->repaint();
}
BENCHMARK(BM_GridRepaint)->Arg(21)->Arg(101)->Unit(benchmark::kMillisecond);

// Arrows of the purchase weight bar, one after another as fast as they come: each runs two
// recalculations and repaints the labels; with the grid open, the grid is computed again
// every time and painted at most once a frame.
void arrowSteps(benchmark::State& state, TForm1& window, QWidget* grid) {
    auto* bar = window.findChild<QScrollBar*>(QStringLiteral("purchWtScrollBar"));
    PaintCounter painted(grid ? grid : &window);
    bool up = true;
    for (auto _ : state) {
        bar->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        QCoreApplication::processEvents();  // posted events, timers and painting, as the event loop runs them
        up = !up;
    }
    if (grid)
        state.counters["paints per step"] = benchmark::Counter(painted.paints, benchmark::Counter::kAvgIterations);
}

void BM_ArrowStepWithoutWhatIf(benchmark::State& state) {
    auto window = shownWindow();
    arrowSteps(state, *window, nullptr);
}
BENCHMARK(BM_ArrowStepWithoutWhatIf)->Unit(benchmark::kMicrosecond);

void BM_ArrowStepWithWhatIf21x21Open(benchmark::State& state) {
    auto window = shownWindow();
    gainwise::ui::GridTab* grid = openGrid(*window, 21);
    arrowSteps(state, *window, grid->view()->viewport());
}
BENCHMARK(BM_ArrowStepWithWhatIf21x21Open)->Unit(benchmark::kMicrosecond);

// With the Compare tab in front and only the scenario on screen compared (no data file in the
// folder the benchmark runs in is needed): its column and its bar follow every step.
void BM_ArrowStepWithComparisonOpen(benchmark::State& state) {
    auto window = shownWindow();
    window->whatIfButtonClick();
    auto* compare = window->analysisWindow()->findChild<gainwise::ui::CompareTab*>(QStringLiteral("compareTab"));
    window->analysisWindow()->tabs()->setCurrentWidget(compare);
    QCoreApplication::processEvents();
    arrowSteps(state, *window, compare->findChild<QChartView*>(QStringLiteral("compareChart"))->viewport());
}
BENCHMARK(BM_ArrowStepWithComparisonOpen)->Unit(benchmark::kMicrosecond);

// With the Risk tab in front after a run of its own setup (the selling price normal, 10,000
// trials, risk level 70 %): every step starts a run off the window's thread and drops the one
// it replaces, which competes with the window for the two processors.
void BM_ArrowStepWithRiskOpen(benchmark::State& state) {
    QTemporaryDir config;  // the tab keeps its setup there, not in the user's settings
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    auto window = shownWindow();
    window->whatIfButtonClick();
    auto* risk = window->analysisWindow()->findChild<gainwise::ui::RiskTab*>(QStringLiteral("riskTab"));
    window->analysisWindow()->tabs()->setCurrentWidget(risk);
    QCoreApplication::processEvents();
    risk->run();
    while (risk->running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    arrowSteps(state, *window, risk->findChild<QChartView*>(QStringLiteral("riskReturnChart"))->viewport());
    while (risk->running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
BENCHMARK(BM_ArrowStepWithRiskOpen)->Unit(benchmark::kMicrosecond);

// With the Sale date tab in front over its default range (pen days 0 to 365, 366 budgets a table):
// the first change is shown at once, the next ones at most once a frame. To be compared with
// BM_ArrowStepWithoutWhatIf: at most twice its time.
void BM_ArrowStepWithSaleDateOpen(benchmark::State& state) {
    auto window = shownWindow();
    window->whatIfButtonClick();
    auto* saleDate = window->analysisWindow()->findChild<gainwise::ui::SaleDateTab*>(QStringLiteral("saleDateTab"));
    window->analysisWindow()->tabs()->setCurrentWidget(saleDate);
    QCoreApplication::processEvents();
    arrowSteps(state, *window, saleDate->findChild<QChartView*>(QStringLiteral("saleDateChart"))->viewport());
}
BENCHMARK(BM_ArrowStepWithSaleDateOpen)->Unit(benchmark::kMicrosecond);

void BM_ArrowStepWithWhatIfClosed(benchmark::State& state) {
    auto window = shownWindow();
    openGrid(*window, 21);
    window->analysisWindow()->close();
    arrowSteps(state, *window, nullptr);
}
BENCHMARK(BM_ArrowStepWithWhatIfClosed)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;  // no kept market plan or risk setup of the user's
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    gainwise::ui::setErrorReporter([](const QString& message) { qFatal("error: %s", qPrintable(message)); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
