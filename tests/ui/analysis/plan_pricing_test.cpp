// The tabs that price by the window's market plan while one is in force: Grid, Solve, Compare (every
// column by the one plan, and the page says so) and Risk, each as the model prices with that plan
// settled on the scenario on screen; switched off or without a plan, as without one. The Grid,
// Compare and Risk handouts print the plan.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

#include "../../report/print_check.h"
#include "analysis_fixture.h"
#include "model/comparison.h"
#include "model/risk.h"
#include "model/whatif.h"
#include "storage/scenario_file.h"
#include "ui/analysis/common/choice_boxes.h"
#include "ui/analysis/compare/compare_model.h"
#include "ui/analysis/compare/compare_tab.h"
#include "ui/analysis/grid/grid_model.h"
#include "ui/analysis/grid/grid_tab.h"
#include "ui/analysis/risk/risk_setup_editor.h"
#include "ui/analysis/risk/risk_tab.h"
#include "ui/analysis/solve/solve_tab.h"

using namespace gainwise;
using namespace gainwise::testing;
using namespace gainwise::ui;

namespace {

// Heavier calves bring less, and the spring more than the autumn: every result that the sale
// price enters moves. A protection, which the Risk tab leaves to the Protection tab.
constexpr const char* kPlanJson =
    R"({"priceSlide": {"kind": "dollars", "baseWeight": 600, "perHundred": 12},
        "purchaseDate": "2026-10-20",
        "seasonalIndex": [1.02, 1.04, 1.06, 1.05, 1.03, 1.00, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98],
        "protection": [{"kind": "put", "name": "April put", "contracts": 1, "strike": 70, "premium": 2}]})";

// Parses the JSON anew at each call and returns the plan by value, so a test may alter its copy,
// as the risk test does when it clears the protections, without touching what the others get.
MarketPlan examplePlan() { return readMarketPlan(kPlanJson); }

// Keeps the order of the budgets, one net return for each, so two results can be compared as whole
// vectors. That comparison is exact, element by element: one differing cell is enough to tell two
// grids apart.
std::vector<double> netReturns(const std::vector<BudgetResult>& budgets) {
    std::vector<double> values;
    for (const BudgetResult& budget : budgets) values.push_back(budget[Result::NetReturn]);
    return values;
}

}  // namespace

// Each test gives the window a plan, lets it settle, and compares what the tab holds with the
// model's own functions called directly on the same positions and the pricing from settled().
// Passing no pricing to those functions gives the figures without a plan.
class PlanPricingTest : public QObject, public FakeHostFixture {
    Q_OBJECT

    QTemporaryDir folder_;

    // Settles the plan on the scenario as it is at the moment of the call. The result does not
    // follow later changes, so a test that calls host().setValue() has to ask for a new one before
    // it compares again.
    SalePricing settled() const { return SalePricing(examplePlan(), host_->positions(), localToday()); }
    // Sets the plan and nothing more: a test that has its tab open already calls settle() next,
    // before it reads the figures.
    void setPlan() { window()->marketPlan().setPlan(examplePlan()); }
    // The page in front as Export PDF writes it, as text.
    QString exportedText(const char* name) {
        // The folder outlives the single test, so the names passed in differ from one export to
        // the next and no check can read an earlier handout.
        const QString path = folder_.filePath(QString::fromLatin1(name));
        // The chooser holds path by reference, so it is good only while this call runs. Each call
        // installs its own before it triggers the export.
        window()->setSaveFileChooser([&](QWidget*, const QString&) { return path; });
        window()->findChild<QAction*>(QStringLiteral("exportPdfAction"))->trigger();
        QString problem;
        const QStringList lines = test::pdfTextLines(path, &problem);
        // QVERIFY2 leaves its function with a plain return, which a function returning QString
        // cannot have. Inside the lambda it marks the test as failed and the code below still
        // runs.
        [&] { QVERIFY2(problem.isEmpty(), qPrintable(problem)); }();
        // Line breaks and runs of spaces become single spaces, so a phrase that the page wraps
        // over two lines is still found by contains().
        return lines.join(QLatin1Char('\n')).simplified();
    }

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void the_grid_prices_every_cell_by_the_plan_in_force_and_prints_it() {
        auto* grid = page<GridTab>();
        const GridData& shown = grid->model().grid();
        // Reads the host's positions at each call, so after a change of scenario the same lambda
        // gives the grid of the new one.
        const auto expected = [&](const SalePricing* pricing) {
            return netReturns(budgetGrid(host().positions(), shown.rowSlot, shown.rowPositions, shown.columnSlot,
                                         shown.columnPositions, pricing));
        };
        const std::vector<double> typed = expected(nullptr);
        QCOMPARE(netReturns(shown.cells), typed);
        QVERIFY(!exportedText("typed.pdf").contains(QStringLiteral("Market plan")));

        setPlan();
        settle();
        const SalePricing pricing = settled();
        QCOMPARE(netReturns(grid->model().grid().cells), expected(&pricing));
        // Without this the comparison above would also pass for a plan that moves nothing.
        QVERIFY(netReturns(grid->model().grid().cells) != typed);
        // The plan is settled on the scenario on screen as it now is.
        host().setValue(Slot::penDays, 140);
        settle();
        // The pricing made above was settled on the former pen days and would no longer match.
        const SalePricing later = settled();
        QCOMPARE(netReturns(grid->model().grid().cells), expected(&later));
        const QString page = exportedText("planned.pdf");
        QVERIFY2(page.contains(QStringLiteral("Market plan: $12.00/cwt less for each 100 lb over 600 lb")),
                 qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Bought 20 Oct 2026")), qPrintable(page));

        window()->marketPlan().setSwitchedOn(false);  // for a comparison
        settle();
        // Worked out afresh instead of compared with typed, which dates from before the pen days
        // became 140.
        QCOMPARE(netReturns(grid->model().grid().cells), expected(nullptr));
        QVERIFY(!exportedText("off.pdf").contains(QStringLiteral("Market plan")));
    }

    void solve_tries_every_value_priced_by_the_plan() {
        auto* solve = page<SolveTab>();
        chooseItem("solveInput", Slot::penDays);
        chooseItem("solveResult", int(Result::NetReturn));
        solve->solve();
        // No target is typed in the test: comparing with solveFor at 0 counts on the tab starting
        // with a target of 0.
        const std::optional<std::int32_t> typed = solveFor(host().positions(), Slot::penDays, Result::NetReturn, 0);
        QCOMPARE(solve->answer()->position, typed);

        // solve() is not called again: once the window has settled, the answer itself must have
        // moved to the plan's prices.
        setPlan();
        settle();
        const SalePricing pricing = settled();
        const std::optional<std::int32_t> planned =
            solveFor(host().positions(), Slot::penDays, Result::NetReturn, 0, &pricing);
        // The plan must give an answer, and another one than before, or the next comparison could
        // pass on the old answer.
        QVERIFY(planned && planned != typed);
        QCOMPARE(solve->answer()->position, planned);
        // Positions are whole numbers, so the net return at the answer need not be exactly 0. The
        // value shown must be the budget at that position, priced by the plan, and reached must
        // agree with the model on whether the target was met.
        Positions answered = host().positions();
        answered[Slot::penDays] = *planned;
        QCOMPARE(solve->answer()->value, computeBudget(answered, &pricing)[Result::NetReturn]);
        QCOMPARE(solve->answer()->reached,
                 targetReached(host().positions(), Slot::penDays, *planned, Result::NetReturn, 0, &pricing));
    }

    void compare_prices_every_column_by_the_one_plan_and_says_so() {
        const std::string dataFile = folder_.filePath(QStringLiteral("scenarios.dat")).toStdString();
        Positions longer = startupPositions();
        longer[Slot::penDays] = 160;
        {
            // The block ends the life of this file object before the host is given the path.
            ScenarioFile file(dataFile);
            file.open();
            file.append({"Longer", longer});
        }
        host().setScenarioFilePath(dataFile);
        auto* compare = page<CompareTab>();
        compare->addLines({1});
        QCOMPARE(compare->model().columnCount(), 2);
        auto* note = in<QLabel>("comparePlanNote");
        QVERIFY(note->isHidden());
        // Looks the column up in the model at each call, so it gives the present figure after each
        // settle(). Column 0 is the scenario on screen, column 1 the saved one.
        const auto shownReturn = [&](int column) {
            return compare->model().columns()[static_cast<std::size_t>(column)].scenario.budget[Result::NetReturn];
        };
        QCOMPARE(shownReturn(1), computeBudget(longer)[Result::NetReturn]);

        setPlan();
        settle();
        SalePricing pricing = settled();
        QCOMPARE(shownReturn(0), computeBudget(host().positions(), &pricing)[Result::NetReturn]);
        // The same pricing as for column 0, settled on the scenario on screen and not on the saved
        // one with its 160 days.
        QCOMPARE(shownReturn(1), computeBudget(longer, &pricing)[Result::NetReturn]);
        // isVisible() also needs the page around the note to be visible, where isHidden() looks at
        // the note's own state.
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().startsWith(QStringLiteral("Every column is priced by the market plan in force")),
                 qPrintable(note->text()));
        QVERIFY(note->text().contains(QStringLiteral("Market plan: $12.00/cwt less")));
        // The saved column follows the scenario on screen, on which the plan is settled.
        host().setValue(Slot::penDays, 60);
        settle();
        pricing = settled();
        QCOMPARE(shownReturn(1), computeBudget(longer, &pricing)[Result::NetReturn]);
        // The chart may still be pending when the figures are ready, so the export waits for it.
        QTRY_VERIFY(!compare->chartPending());
        const QString page = exportedText("compare.pdf");
        QVERIFY2(page.contains(QStringLiteral("Every column is priced by the market plan in force")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Market plan: $12.00/cwt less")), qPrintable(page));

        window()->marketPlan().setSwitchedOn(false);
        settle();
        QCOMPARE(shownReturn(1), computeBudget(longer)[Result::NetReturn]);
        QVERIFY(note->isHidden());
    }

    void risk_prices_each_trial_by_the_plan_without_its_protections() {
        setPlan();
        auto* risk = page<RiskTab>();
        risk->findChild<QSpinBox*>(QStringLiteral("riskTrials"))->setValue(2000);
        auto* seed = risk->findChild<QLineEdit*>(QStringLiteral("riskSeed"));
        seed->setText(QStringLiteral("2026"));
        // Made before run(), so an end signalled within that call is counted too.
        QSignalSpy ended(risk, &RiskTab::runEnded);
        risk->run();
        // The count comes first because wait() waits for a further signal and would time out if
        // the run had already ended.
        QVERIFY(ended.count() > 0 || ended.wait(30000));
        const auto& results = risk->results();
        QVERIFY(results);
        QVERIFY(results->setup.pricing);
        QVERIFY(results->setup.pricing->plan().protection.empty());
        QVERIFY(results->run.strategies.empty());
        // Takes the inputs, trials and seed from the tab's own run and replaces just the pricing,
        // so the engine repeats the same draws with a pricing built here.
        RiskSetup expected = results->setup;
        MarketPlan prices = examplePlan();
        prices.protection.clear();
        expected.pricing = SalePricing(prices, host().positions(), localToday());
        const std::optional<RiskRun> engine = runRisk(expected);
        QVERIFY(engine);
        QCOMPARE(results->run.netReturns, engine->netReturns);
        expected.pricing.reset();
        // The same draws without a plan must give other returns, which shows that the plan entered
        // the trials.
        QVERIFY(results->run.netReturns != runRisk(expected)->netReturns);
        const QString page = exportedText("risk.pdf");
        QVERIFY2(page.contains(QStringLiteral("Market plan: $12.00/cwt less")), qPrintable(page));
        QVERIFY2(!page.contains(QStringLiteral("April put")), qPrintable(page));
    }
};

QTEST_MAIN(PlanPricingTest)
#include "plan_pricing_test.moc"
