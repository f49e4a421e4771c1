// The Protection tab: its entries are the market plan's, typed as the boxes read numbers and
// refused naming the entry and the field; its rows are the budget's and one risk run's figures for
// every protection over the same draws, on the Risk tab's setup; its payoff chart spans the drawn
// futures price; it follows the main window, the plan and the Risk tab; what it gives out. And the
// Risk tab under a plan: the market prices of the sale day offered, drawn, refused with the Sell
// price, opened from a setup file.
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <map>

#include "../../report/print_check.h"
#include "analysis_fixture.h"
#include "model/calculation_values.h"
#include "model/csv.h"
#include "model/market_plan.h"
#include "model/risk.h"
#include "model/risk_setup.h"
#include "model/strategies.h"
#include "storage/posix_file.h"
#include "ui/analysis/common/choice_boxes.h"
#include "ui/analysis/common/files.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/analysis/protection/protection_editor.h"
#include "ui/analysis/protection/protection_tab.h"
#include "ui/analysis/risk/risk_setup_editor.h"
#include "ui/analysis/risk/risk_tab.h"

using namespace gainwise;
using namespace gainwise::testing;
using gainwise::ui::MarketPlanSource;
using gainwise::ui::ProtectionEditor;
using gainwise::ui::ProtectionRow;
using gainwise::ui::ProtectionTab;
using gainwise::ui::RiskTab;

namespace {

// A fixed seed makes a run repeatable: a test can run the engine itself with the same setup and
// expect the tab's figures again.
constexpr std::uint64_t kSeed = 20261217;

// Gives the first line series in the chart's order, skipping series of other kinds, or null if
// there is none. The payoff test checks for null once before it reads points.
const QLineSeries* firstLine(const QChartView* view) {
    for (const QAbstractSeries* series : view->chart()->series())
        if (const auto* line = qobject_cast<const QLineSeries*>(series)) return line;
    return nullptr;
}

// Adds one for each series whose name is in the list. Series with other names do not count, so a
// chart may hold more than its curves.
int lineCount(const QChartView* view, const QStringList& names) {
    int count = 0;
    for (const QAbstractSeries* series : view->chart()->series()) count += names.contains(series->name());
    return count;
}

}  // namespace

// The Protection tab, the Risk tab and the market plan belong to one window and feed each other:
// the plan gives the entries and the prices, the Risk tab the draws. The tests change one of them
// through its controls or its source, let the window settle, and read the effect in another.
// Expected figures come from the model's functions run on the same positions, plan and setup.
class ProtectionTest : public QObject, public FakeHostFixture {
    Q_OBJECT

    ProtectionTab* protection() { return page<ProtectionTab>(); }
    // Goes through protection(), so it asks for the Protection tab's page each time. A test
    // working on the Risk tab should keep that in mind before it looks at the entries.
    ProtectionEditor& editor() { return protection()->editor(); }
    MarketPlanSource& plan() { return window()->marketPlan(); }
    RiskTab* risk() { return page<RiskTab>(); }

    // Types as a user would and then leaves the field, as a QLineEdit ends an edit on Return or on
    // losing the focus. The settle() lets the window take the value in before the test reads
    // anything.
    void type(QLineEdit* field, const QString& text) {
        typeAndEnter(field, text);
        field->clearFocus();
        settle();
    }
    // The Risk tab's first row: the futures price at sale, normal; a known seed and trials.
    void drawFuturesPrice(const QString& mean, const QString& sd, int trials) {
        // Needs a market plan in force: without one the futures price is not among the choices,
        // findData() gives -1, and the box would be left with nothing chosen.
        RiskTab* tab = risk();
        ui::RiskSetupEditor& setup = tab->editor();
        // The input and the shape are chosen before the figures are typed, because choosing an
        // input fills in the row's values (77 for the futures price under the example plan) and
        // would overwrite them.
        setup.inputChoice(0)->setCurrentIndex(setup.inputChoice(0)->findData(kFuturesAtSaleSlot));
        setup.shapeChoice(0)->setCurrentIndex(setup.shapeChoice(0)->findData(int(DistributionShape::Normal)));
        // For a normal distribution the first value is the mean and the second the standard
        // deviation.
        type(setup.valueField(0, 0), mean);
        type(setup.valueField(0, 1), sd);
        tab->findChild<QSpinBox*>(QStringLiteral("riskTrials"))->setValue(trials);
        type(tab->findChild<QLineEdit*>(QStringLiteral("riskSeed")), QString::number(kSeed));
    }
    // Presses Run on the Protection tab and waits for the run to end.
    void runAndWait() {
        // Also serves the tests in which nothing can be run: with no plan in force, or with a
        // setup that is refused, the tab must still signal runEnded, or the wait here fails after
        // 30 seconds. A failed check returns from this helper alone, so the calling test goes on
        // with the failure recorded.
        ProtectionTab* tab = protection();
        // The spy has to exist before the click, since a refused run may end within it.
        QSignalSpy ended(tab, &ProtectionTab::runEnded);
        QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("protectionRun")), Qt::LeftButton);
        QVERIFY(ended.count() > 0 || ended.wait(30000));
        QVERIFY(!tab->running());
    }
    // For the runs the tab starts by itself after a change. It presses nothing, and returns at
    // once when no run is under way, so call it after settle(), when the change has had its
    // effect.
    void waitForRun() {
        ProtectionTab* tab = protection();
        if (!tab->running()) return;
        QSignalSpy ended(tab, &ProtectionTab::runEnded);
        QVERIFY(ended.wait(30000));
    }
    QString status() { return protection()->findChild<QLabel*>(QStringLiteral("protectionStatus"))->text(); }

private Q_SLOTS:
    // Qt Test calls this before each test function, and for a data-driven test before each of its
    // rows.
    void init() {
        setUp();
        QFile::remove(RiskTab::configFilePath());  // each test starts from the Risk tab's default setup
        // The window is started anew after the file has gone, since one started earlier could have
        // read the old setup. The regional settings are named so that typed and shown numbers do
        // not depend on the machine.
        startAgain(dollarsWithParentheses());
    }
    void cleanup() { tearDown(); }

    // ----- the entries

    void entries_typed_in_the_table_are_kept_in_the_market_plan() {
        QVERIFY(!plan().inForce());
        QTest::mouseClick(editor().addButton(), Qt::LeftButton);
        QCOMPARE(editor().entryCount(), 1);
        // A new entry starts whole, a hedge at the price the scenario leads to expect (the Sell
        // price, no basis), and the plan takes it at once.
        QCOMPARE(editor().figureField(0, "price")->text(), QStringLiteral("75"));
        QVERIFY(plan().inForce());
        // Read without a settle() in between: the plan has the entry as soon as the click is
        // handled.
        QCOMPARE(plan().plan().protection.at(0).price, 75.0);
        editor().kindChoice(0)->setCurrentIndex(editor().kindChoice(0)->findData(int(ProtectionKind::Put)));
        QCOMPARE(editor().nameField(0)->text(), QStringLiteral("Put 1"));  // the name follows the kind
        QCOMPARE(editor().figureField(0, "strike")->text(), QStringLiteral("75"));
        // The premium is the user's to type from the day's quotes: till then the plan keeps the hedge.
        QCOMPARE(editor().message(), QStringLiteral("Put 1, Premium, $/cwt: type a value"));
        // The table already shows a put while the plan still holds the futures hedge, the last
        // state in which the entry was whole.
        QVERIFY(plan().plan().protection.at(0).kind == ProtectionKind::Futures);
        type(editor().nameField(0), QStringLiteral("April put"));
        type(editor().figureField(0, "premium"), QStringLiteral("2.5"));
        type(editor().figureField(0, "commission"), QStringLiteral("20"));
        QVERIFY(editor().message().isEmpty());
        QVERIFY(plan().inForce());
        QCOMPARE(plan().plan().protection.size(), std::size_t{1});
        const Protection& put = plan().plan().protection[0];
        QCOMPARE(put.name, std::string("April put"));
        QVERIFY(put.kind == ProtectionKind::Put);
        // Neither the contracts nor the strike was typed: 1 and 75 are what the entry started with
        // and kept when its kind changed.
        QCOMPARE(put.contracts, 1.0);
        QCOMPARE(put.strike, 75.0);
        QCOMPARE(put.premium, 2.5);
        QCOMPARE(put.commission, 20.0);
        // Kept for the next session with the rest of the plan.
        QCOMPARE(readWholeFile(ui::localPath(MarketPlanSource::keptFilePath()), kMaxSetupBytes),
                 marketPlanJson(plan().plan()));
        startAgain(dollarsWithParentheses());
        // Nothing has been typed in this window, so the entry can come only from what was kept.
        QCOMPARE(editor().entryCount(), 1);
        QCOMPARE(editor().nameField(0)->text(), QStringLiteral("April put"));
        QCOMPARE(editor().figureField(0, "premium")->text(), QStringLiteral("2.5"));

        // One entry is left, so there is one Remove button to find. The row may go only once
        // events are handled, hence the comparison that retries.
        QTest::mouseClick(protection()->findChild<QPushButton*>(QStringLiteral("protectionRemove")), Qt::LeftButton);
        QTRY_COMPARE(editor().entryCount(), 0);
        QVERIFY(plan().plan().protection.empty());
    }

    void figures_are_read_in_the_regional_settings() {
        // Numbers have a decimal comma here. The test covers both ways: 77,25 typed is kept as
        // 77.25, and a premium of 2.1 in the plan is shown as 2,1.
        startAgain(germanLike());
        QTest::mouseClick(editor().addButton(), Qt::LeftButton);
        type(editor().figureField(0, "price"), QStringLiteral("77,25"));
        type(editor().figureField(0, "commission"), QStringLiteral("20,5"));
        QCOMPARE(plan().plan().protection.at(0).price, 77.25);
        QCOMPARE(plan().plan().protection.at(0).commission, 20.5);
        plan().setPlan(protectionExamplePlan());
        settle();
        QCOMPARE(editor().figureField(1, "premium")->text(), QStringLiteral("2,1"));
    }

    // The row numbers follow the example plan: 0 is June futures, 1 June put, 2 LRP 97. The
    // expected messages have one form, the entry's name, the field's caption and then the reason,
    // so a change to a caption shows up here too.
    void a_refused_figure_names_the_entry_and_the_field_and_leaves_the_plan_as_it_was_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << 1 << QByteArray("strike") << QStringLiteral("7x6")
                                      << QStringLiteral(
                                             "June put, Strike price, $/cwt: '7x6' is not a valid "
                                             "floating point value");
        // An emptied field is refused and not read as a premium of 0.
        QTest::newRow("no premium") << 1 << QByteArray("premium") << QString()
                                    << QStringLiteral("June put, Premium, $/cwt: type a value");
        QTest::newRow("half a contract")
            << 0 << QByteArray("contracts") << QStringLiteral("1.5")
            << QStringLiteral(
                   "June futures, Contracts (500 cwt each): a number of contracts, a whole number from "
                   "1, not 1.5");
        // The level is the typed price over the expected ending value: 64.1 % for 50 puts that
        // value at about 78, as 50 / 78 = 0.641, which is below the 70 % that LRP covers.
        QTest::newRow("coverage below 70 %")
            << 2 << QByteArray("coveragePrice") << QStringLiteral("50")
            << QStringLiteral(
                   "LRP 97, Coverage price, $/cwt: a coverage level of 64.1 % of the expected ending "
                   "value; LRP covers 70 % to 100 %");
        QTest::newRow("over 1,000 lb") << 2 << QByteArray("targetWeight") << QStringLiteral("1100")
                                       << QStringLiteral(
                                              "LRP 97, Target weight, lb per head: LRP insures at most "
                                              "1000 lb a head, not 1100");
        // Well formed but not in the calendar, so checking the pattern alone would let it through.
        QTest::newRow("no such day") << 2 << QByteArray("endDate") << QStringLiteral("2027-02-30")
                                     << QStringLiteral(
                                            "LRP 97, End of the endorsement, YYYY-MM-DD: a date such as "
                                            "2027-04-01, not '2027-02-30'");
    }
    void a_refused_figure_names_the_entry_and_the_field_and_leaves_the_plan_as_it_was() {
        QFETCH(int, row);
        QFETCH(QByteArray, key);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        plan().setPlan(protectionExamplePlan());
        settle();
        // The table has its three entries only after the window has settled. Asking for a field by
        // row number before that would be too early.
        QCOMPARE(editor().entryCount(), 3);
        QLineEdit* field = editor().figureField(row, key.toStdString());
        type(field, typed);
        QCOMPARE(editor().message(), message);
        QCOMPARE(field->accessibleDescription(), message);  // read out with the field
        // The whole plan is compared, so neither the refused figure nor a side effect on another
        // entry can have reached it.
        QVERIFY(plan().plan() == protectionExamplePlan());
        // The new name is fine in itself, but the plan takes the table as a whole: while one
        // figure is refused, good changes wait as well.
        type(editor().nameField(row), QStringLiteral("renamed"));  // still refused: nothing kept
        QVERIFY(plan().plan() == protectionExamplePlan());
    }

    void a_plan_set_elsewhere_fills_the_table_and_an_entry_half_typed_survives_a_change_of_scenario() {
        ProtectionTab* tab = protection();
        plan().setPlan(protectionExamplePlan());
        settle();
        QCOMPARE(editor().entryCount(), 3);
        QCOMPARE(editor().nameField(2)->text(), QStringLiteral("LRP 97"));
        // The choice is compared by the number stored with the item and not by its text.
        QCOMPARE(ui::chosenSlot(editor().cattleChoice(2)), int(CattleType::Steers));
        QCOMPARE(editor().figureField(2, "endDate")->text(), QStringLiteral("2027-04-01"));
        QVERIFY(editor().figureField(2, "head")->text().isEmpty());  // every head: the default
        // isVisible() is also false for a field on a page that is not in front. Asking through
        // editor(), which goes by way of the Protection tab, keeps this check about the field
        // itself.
        QVERIFY(!editor().figureField(0, "strike")->isVisible());    // not a figure of a hedge

        QTest::mouseClick(editor().addButton(), Qt::LeftButton);           // an LRP entry, as the last one
        // With its premium empty the new entry is not whole, so the table now has four entries and
        // the plan three.
        QVERIFY(editor().figureField(3, "costPerCwt")->text().isEmpty());  // the premium, as quoted
        // A change of scenario makes the tab work out its figures again. That must not fill the
        // table from the plan, which would throw away the entry being typed.
        host().setValue(Slot::purchPrice, 80);
        settle();
        QCOMPARE(editor().entryCount(), 4);  // not replaced by the plan's three
        // These are None and the plan's three protections: the unfinished entry has no row. Were
        // it taken in, there would be five.
        QCOMPARE(tab->rows().size(), std::size_t{4});
    }

    void no_more_than_six_protections() {
        // The first entry starts as a hedge, which is whole without further typing, so the plan
        // can take each of the six as it is added.
        for (int i = 0; i < kMostProtections; ++i) QTest::mouseClick(editor().addButton(), Qt::LeftButton);
        QCOMPARE(editor().entryCount(), kMostProtections);
        QVERIFY(!editor().addButton()->isEnabled());
        QCOMPARE(plan().plan().protection.size(), std::size_t(kMostProtections));
        // With several entries there are several buttons of this name, so the test takes the first
        // of the list.
        QTest::mouseClick(protection()->findChildren<QPushButton*>(QStringLiteral("protectionRemove")).first(),
                          Qt::LeftButton);
        // Going down to five makes room for another, so the button must come back and not stay off
        // once the limit was met.
        QVERIFY(editor().addButton()->isEnabled());
    }

    // ----- the figures

    void the_rows_are_the_budgets_and_one_runs_figures_for_every_protection_to_the_bit() {
        // The plan comes before drawFuturesPrice(), which needs it for the futures price to be on
        // offer.
        plan().setPlan(protectionExamplePlan());
        drawFuturesPrice(QStringLiteral("77"), QStringLiteral("7"), 3000);
        runAndWait();
        const std::vector<ProtectionRow>& rows = protection()->rows();
        // The example plan's three protections and, in front of them, the row without one.
        QCOMPARE(rows.size(), std::size_t{4});
        QCOMPARE(rows[0].name, QStringLiteral("None"));

        // The budget at the expected price, as gainwise-cli budget --plan gives it.
        const Positions positions = host().positions();
        // The plan with its protections, settled on the same positions the tab works from. The
        // Risk tab's own runs, by contrast, are priced without them.
        const std::optional<SalePricing> pricing = plan().pricingFor(positions);
        QVERIFY(pricing);
        const CalculationValues values(positions);
        const BudgetResult budget = computeBudget(values, &*pricing, nullptr);
        const std::vector<StrategyOutcome> outcomes = strategyOutcomes(*pricing, values, budget);
        QCOMPARE(*rows[0].netReturn, budget[Result::NetReturn]);
        QCOMPARE(*rows[0].costPerHead, 0.0);
        // Without a protection nothing holds the price up, so the floor is absent and not 0.
        QVERIFY(!rows[0].floor);
        // Row 0 is None, so outcome k belongs to row k + 1. The same shift holds for the run's
        // strategies further down.
        for (std::size_t k = 0; k < outcomes.size(); ++k) {
            QCOMPARE(*rows[k + 1].netReturn, outcomes[k].netReturn);
            QCOMPARE(*rows[k + 1].costPerHead, outcomes[k].costPerHead);
            QCOMPARE(*rows[k + 1].floor, outcomes[k].floor);
        }
        // 20 / 500 spreads the $20 commission over the contract's 500 cwt, $0.04/cwt, and the
        // basis is -2: 78 - 2 - 0.04 = 75.96, the floor that the table shows below.
        QCOMPARE(*rows[1].floor, 78 - 2 - 20 / 500.0);  // the hedge's: price + basis - commission / 500

        // One run of the Risk tab's setup, every row over the same draws.
        RiskSetup setup = riskSetupFrom(*risk()->editor().readForm(), positions);
        setup.pricing = pricing;
        // Set here because the Protection tab's figures are net returns, whatever result the form
        // may name.
        setup.result = Result::NetReturn;
        const RiskRun run = *runRisk(setup);
        QCOMPARE(run.figures.seed, kSeed);
        // QCOMPARE allows doubles a small relative difference. The plain == in these checks does
        // not, and so shows that the tab ran the engine with exactly this setup, seed included.
        QVERIFY(rows[0].probabilityOfProfit == run.figures.probabilityOfProfit);
        QVERIFY(rows[0].mean == run.figures.mean);
        // The first of the run's percentiles is the 5th.
        QVERIFY(rows[0].percentile5 == run.figures.percentiles[0]);
        // For the row without a protection the 1st percentile is taken from the trials' net
        // returns. The strategies below bring theirs with them.
        QVERIFY(rows[0].percentile1 == percentileOf(run.netReturns, 1));
        QVERIFY(rows[0].meanLoss == run.figures.meanLoss);
        for (std::size_t k = 0; k < run.strategies.size(); ++k) {
            const StrategyFigures& s = run.strategies[k];
            const ProtectionRow& row = rows[k + 1];
            QCOMPARE(row.name, QString::fromStdString(s.name));
            QVERIFY(row.probabilityOfProfit == s.probabilityOfProfit);
            QVERIFY(row.mean == s.mean);
            QVERIFY(row.percentile5 == s.percentiles[0]);
            QVERIFY(row.percentile1 == s.percentile1);
            QVERIFY(row.meanLoss == s.meanLoss);
        }
        // A short hedge lifts the worst years.
        QVERIFY(*rows[1].percentile1 > *rows[0].percentile1);

        // A curve for every row, and the table as the user reads it.
        const QStringList names{QStringLiteral("None"), QStringLiteral("June futures"), QStringLiteral("June put"),
                                QStringLiteral("LRP 97")};
        // Counted by name, so other series in the chart do not disturb the check.
        QCOMPARE(lineCount(protection()->findChild<QChartView*>(QStringLiteral("protectionDistributionChart")), names),
                 4);
        QCOMPARE(lineCount(protection()->findChild<QChartView*>(QStringLiteral("protectionPayoffChart")), names), 4);
        const QAbstractItemModel* model = protection()->figuresView()->model();
        // The table's rows are in the order of rows(), None first, so row 2 is the put. Its
        // columns start with the cost, so column 1 is the floor.
        QCOMPARE(model->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("June put"));
        QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("$75.96"));  // the hedge's floor
    }

    void the_payoff_chart_spans_the_drawn_futures_price_or_the_expected_one_and_30_percent() {
        plan().setPlan(protectionExamplePlan());
        // No run is made in this test: the payoff chart needs the plan and the Risk tab's setup,
        // not the trials.
        drawFuturesPrice(QStringLiteral("80"), QStringLiteral("6"), 500);
        const auto* payoff = protection()->findChild<QChartView*>(QStringLiteral("protectionPayoffChart"));
        // The 99th percentile of the standard normal distribution. The chart runs from the 1st to
        // the 99th percentile of the drawn price: 80 - 2.326 * 6 = 66.04 to 80 + 2.326 * 6 =
        // 93.96.
        const double z99 = 2.3263478740408408;
        QVERIFY(firstLine(payoff));
        QCOMPARE(firstLine(payoff)->at(0).x(), 80 - z99 * 6);
        QCOMPARE(firstLine(payoff)->points().constLast().x(), 80 + z99 * 6);

        // The Sell price drawn instead: the expected futures price, 75 + 2, and 30 % either side.
        ui::RiskSetupEditor& setup = risk()->editor();
        setup.inputChoice(0)->setCurrentIndex(setup.inputChoice(0)->findData(Slot::sellPrice));
        // Goes back to the Protection tab, which then takes up the changed setup, and looks the
        // chart up again instead of relying on the former pointer.
        payoff = protection()->findChild<QChartView*>(QStringLiteral("protectionPayoffChart"));
        // The range is now 53.9 to 100.1: with the Sell price drawn there is no spread of the
        // futures price to take it from.
        QCOMPARE(firstLine(payoff)->at(0).x(), 77 * 0.7);
        QCOMPARE(firstLine(payoff)->points().constLast().x(), 77 * 1.3);
        // Each line bends where its protection does: the put at its strike.
        const QList<QPointF> points = firstLine(payoff)->points();
        // The strike must be a point of the line itself, at exactly 76. Points at even steps alone
        // would cut the corner off the payoff there.
        QVERIFY(std::any_of(points.begin(), points.end(), [](const QPointF& p) { return p.x() == 76; }));
    }

    void after_a_run_the_tab_follows_the_main_window_the_plan_and_the_risk_tabs_setup() {
        plan().setPlan(protectionExamplePlan());
        drawFuturesPrice(QStringLiteral("77"), QStringLiteral("7"), 500);
        ProtectionTab* tab = protection();
        // The first run is asked for. From here on the test does not press Run again: the tab has
        // to start the later runs itself.
        runAndWait();
        // Kept as a copy, since the rows are worked out again by the next run.
        const double before = *tab->rows()[0].mean;

        host().setValue(Slot::purchPrice, 80);  // $5/cwt less on 475 lb: a better net return
        settle();
        waitForRun();
        // The seed has not changed, so the same draws are used and the rise comes from the
        // purchase price and not from chance.
        QVERIFY(*tab->rows()[0].mean > before);

        MarketPlan fewer = protectionExamplePlan();
        // Takes off the last entry, LRP 97, which leaves the futures and the put.
        fewer.protection.pop_back();
        plan().setPlan(fewer);
        settle();
        QCOMPARE(editor().entryCount(), 2);
        waitForRun();
        QCOMPARE(tab->results()->run.strategies.size(), std::size_t{2});

        // risk() turns to the other tab, so this change is made while the Protection tab is not in
        // front.
        type(risk()->findChild<QLineEdit*>(QStringLiteral("riskSeed")), QStringLiteral("7"));
        // Called for its effect: coming back to the tab is when it sees the new setup and runs
        // again.
        protection();
        waitForRun();
        // The seed of the results proves that they are from a new run and not the former one still
        // shown.
        QCOMPARE(tab->results()->setup.seed, std::uint64_t{7});
        QVERIFY(errors_->messages.isEmpty());
    }

    void without_a_plan_in_force_the_tab_says_so_and_runs_nothing() {
        ProtectionTab* tab = protection();
        QVERIFY(status().startsWith(QStringLiteral("No market plan in force")));
        // No commands at all: without figures there is nothing to save, copy or print.
        QCOMPARE(int(tab->commands()), 0);
        QVERIFY(tab->rows().empty());
        // Pressing Run must still end with runEnded, though no trial is drawn, or this call would
        // time out.
        runAndWait();
        QCOMPARE(tab->findChild<QLabel*>(QStringLiteral("protectionRunState"))->text(),
                 QStringLiteral("No market plan in force"));

        plan().setPlan(protectionExamplePlan());
        settle();
        // The budget's figures need no run, so the CSV can be saved as soon as a plan is in force.
        QVERIFY(tab->commands().testFlag(ui::AnalysisPage::SaveCsv));
        plan().setSwitchedOn(false);
        settle();
        // Switched off is told apart from no plan at all, because the entries are still in the
        // table and the plan can be switched on again.
        QVERIFY(status().startsWith(QStringLiteral("The market plan is switched off")));
        QCOMPARE(int(tab->commands()), 0);
        QCOMPARE(editor().entryCount(), 3);  // still there to edit
    }

    void the_risk_tabs_refusal_stops_a_run_and_is_said() {
        plan().setPlan(protectionExamplePlan());
        RiskTab* tab = risk();
        // The default setup's first row draws the Sell price, and its second value is the standard
        // deviation. An x cannot be read as a number, so the form itself is refused before the
        // engine is asked.
        type(tab->editor().valueField(0, 1), QStringLiteral("x"));  // the Sell price's sd
        runAndWait();
        const QString state = protection()->findChild<QLabel*>(QStringLiteral("protectionRunState"))->text();
        // The message names the Risk tab, as the field to correct is not on the page the user is
        // looking at.
        QVERIFY2(state.startsWith(QStringLiteral("The Risk tab's setup is refused: Standard deviation of Selling")),
                 qPrintable(state));
        QVERIFY(status().contains(QStringLiteral("The Risk tab's setup is refused")));
    }

    // ----- what the tab gives out

    void csv_copy_and_export_pdf_give_the_rows() {
        plan().setPlan(protectionExamplePlan());
        drawFuturesPrice(QStringLiteral("77"), QStringLiteral("7"), 500);
        ProtectionTab* tab = protection();
        runAndWait();
        const QStringList records = QString::fromStdString(tab->csvText()).split(QStringLiteral("\r\n"));
        // The heading is compared whole, since the names and the order of the columns are what a
        // reader of the file goes by.
        QCOMPARE(records[0], QStringLiteral("protection,costPerHead,floor,netReturnAtExpectedPrice,"
                                            "probabilityOfProfit,mean,percentile5,percentile1,meanLoss"));
        // The records end with a line break, so splitting gives an empty last piece: the heading,
        // None, three protections and that piece make 6.
        QCOMPARE(records.size(), 6);  // four rows and the empty end
        // The put is row 2 of rows() but record 3 of the file, as the heading is record 0.
        const ProtectionRow& put = tab->rows()[2];
        // All eight values go into one call of arg(), which fills the places in one pass. The
        // numbers are written in full and without currency signs, unlike in the copied table.
        QCOMPARE(records[3], QStringLiteral("June put,%1,%2,%3,%4,%5,%6,%7,%8")
                                 .arg(QString::fromStdString(shortestNumber(*put.costPerHead)),
                                      QString::fromStdString(shortestNumber(*put.floor)),
                                      QString::fromStdString(shortestNumber(*put.netReturn)),
                                      QString::fromStdString(shortestNumber(*put.probabilityOfProfit)),
                                      QString::fromStdString(shortestNumber(*put.mean)),
                                      QString::fromStdString(shortestNumber(*put.percentile5)),
                                      QString::fromStdString(shortestNumber(*put.percentile1)),
                                      QString::fromStdString(shortestNumber(*put.meanLoss))));
        // The hedge costs its commission alone: $20 comes to 0.2 a head, so it is spread over 100
        // head.
        QVERIFY2(records[2].startsWith(QStringLiteral("June futures,0.2,")), qPrintable(records[2]));

        // The copied table is for reading and pasting: tabs between the columns, figures formatted
        // as on screen, and a dash where None has no floor.
        const QStringList copied = tab->clipboardText().split(QLatin1Char('\n'));
        QVERIFY2(copied[0].startsWith(QStringLiteral("Protection\tCost per head (premium, commissions)\tFloor $/cwt")),
                 qPrintable(copied[0]));
        QVERIFY2(copied[1].startsWith(QStringLiteral("None\t$0.00\t-\t")), qPrintable(copied[1]));

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("protection.pdf"));
        window()->setSaveFileChooser([&](QWidget*, const QString& suggested) {
            // The chooser has to return a path, so the comparison sits in a lambda of its own,
            // from which a failed QCOMPARE can return nothing.
            [&] { QCOMPARE(suggested, QStringLiteral("Gainwise protection.pdf")); }();
            return path;
        });
        window()->findChild<QAction*>(QStringLiteral("exportPdfAction"))->trigger();
        QString problem;
        // Reads each line of text with its place on the page, which the check for overlapping
        // lines further down needs.
        const std::vector<test::PdfTextLine> lines = test::pdfTextLineBoxes(path, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // All lines in one string, joined by spaces, so that an expected phrase may run across
        // pieces that the PDF holds apart, such as the name, cost and floor of a row.
        QString words;
        for (const test::PdfTextLine& line : lines) words += line.text + QLatin1Char(' ');
        for (const QString& expected :
             {QStringLiteral("Default Screen"), QStringLiteral("June put: put, 1 contract, strike $76.00/cwt"),
              QStringLiteral("LRP 97: LRP, steers of 850 lb"), QStringLiteral("Probability"),
              QStringLiteral("June futures $0.20 $75.96"), QStringLiteral("the endorsement ends on 1 Apr 2027")})
            QVERIFY2(words.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + words));
        // No line of text drawn over another.
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (std::size_t j = i + 1; j < lines.size(); ++j)
                QVERIFY2(std::abs(lines[i].top - lines[j].top) > 2 || std::abs(lines[i].left - lines[j].left) > 2,
                         qPrintable(lines[i].text + QStringLiteral(" | ") + lines[j].text));
    }

    // ----- the Risk tab under a plan

    void while_a_plan_is_in_force_the_risk_tab_offers_the_market_prices_of_the_sale_day() {
        RiskTab* tab = risk();
        QComboBox* choice = tab->editor().inputChoice(0);
        // The starting point: without a plan the market prices are not in the list, and findData()
        // answers -1.
        QCOMPARE(choice->findData(kFuturesAtSaleSlot), -1);
        plan().setPlan(protectionExamplePlan());
        // Checked right after setPlan(), without a settle(): the open Risk tab must add the
        // choices at once.
        QVERIFY(choice->findData(kFuturesAtSaleSlot) >= 0);
        QCOMPARE(choice->itemText(choice->findData(kFuturesAtSaleSlot)),
                 QStringLiteral("Futures price at sale, $/cwt"));
        QCOMPARE(choice->itemText(choice->findData(kBasisSlot)), QStringLiteral("Basis at sale, $/cwt"));
        // Around the prices the plan expects: F = 75 + 2, B = -2; each may be drawn on any side of 0.
        choice->setCurrentIndex(choice->findData(kFuturesAtSaleSlot));
        QCOMPARE(tab->editor().valueField(0, 0)->text(), QStringLiteral("77"));
        QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("riskAddInput")), Qt::LeftButton);
        tab->editor().inputChoice(1)->setCurrentIndex(tab->editor().inputChoice(1)->findData(kBasisSlot));
        QCOMPARE(tab->editor().valueField(1, 0)->text(), QStringLiteral("-2"));
        // A basis is often negative, so the field must take a value below 0, which would make no
        // sense for a price.
        type(tab->editor().valueField(1, 0), QStringLiteral("-12.5"));
        QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("riskAddCorrelation")), Qt::LeftButton);
        auto* second = tab->findChild<QComboBox*>(QStringLiteral("riskCorrelationSecond"));
        second->setCurrentIndex(second->findData(kBasisSlot));
        type(tab->findChild<QLineEdit*>(QStringLiteral("riskRho")), QStringLiteral("0.4"));
        // An empty form would mean that something typed above was refused.
        const std::optional<RiskSetupForm> form = tab->editor().readForm();
        QVERIFY(form);
        // The row's first value, here the mean, arrives in a with its sign kept.
        QCOMPARE(form->inputs[1].distribution.a, -12.5);
        QCOMPARE(form->correlations[0].second, kBasisSlot);

        tab->findChild<QSpinBox*>(QStringLiteral("riskTrials"))->setValue(500);
        // As in runAndWait(), the spy comes before the click and its count is looked at before
        // waiting.
        QSignalSpy ended(tab, &RiskTab::runEnded);
        QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("riskRun")), Qt::LeftButton);
        QVERIFY(ended.count() > 0 || ended.wait(30000));
        QVERIFY(tab->results());
        // Priced by the plan; its protections are the Protection tab's, so this run draws none of them.
        QVERIFY(tab->results()->run.strategies.empty());
        QVERIFY(tab->clipboardText().contains(QStringLiteral("Futures price at sale, $/cwt at ")));  // the tornado
        QVERIFY(errors_->messages.isEmpty());

        // Switched off, the prices are offered no more; a row that draws one keeps it, and a run is
        // refused with the engine's message.
        plan().setSwitchedOn(false);
        // Row 1 draws the basis, not the futures price, so the futures price is gone from its
        // list.
        QCOMPARE(tab->editor().inputChoice(1)->findData(kFuturesAtSaleSlot), -1);
        // The basis stays chosen, though it is no longer on offer to other rows. Dropping it would
        // quietly turn the row into a draw of something else.
        QCOMPARE(ui::chosenSlot(tab->editor().inputChoice(1)), int(kBasisSlot));
        QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("riskRun")), Qt::LeftButton);
        // The first row draws the futures price, and that is the one the message names.
        QCOMPARE(tab->editor().message(), QStringLiteral("futuresAtSale is drawn with a market plan only: give one"));
    }

    void drawing_a_market_price_with_the_sell_price_is_refused_with_the_engines_message() {
        plan().setPlan(protectionExamplePlan());
        RiskTab* tab = risk();
        // The first row is left on the Sell price, which the default setup draws, and the added
        // row takes the futures price: the pair that excludes itself. With a plan the Sell price
        // is the sum of futures price and basis, so drawing it as well would set it twice.
        QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("riskAddInput")), Qt::LeftButton);
        tab->editor().inputChoice(1)->setCurrentIndex(tab->editor().inputChoice(1)->findData(kFuturesAtSaleSlot));
        QSignalSpy ended(tab, &RiskTab::runEnded);
        QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("riskRun")), Qt::LeftButton);
        QCOMPARE(tab->editor().message(),
                 QStringLiteral("sellPrice and futuresAtSale cannot both be drawn: the Sell price is then F + B"));
        // A refused run leaves no results behind.
        QVERIFY(!tab->results());
        runAndWait();  // the Protection tab, on the same setup
        // The form can be read here, and the refusal comes from the engine, so its message stands
        // without the words about the Risk tab's setup that an unreadable field gets.
        QCOMPARE(protection()->findChild<QLabel*>(QStringLiteral("protectionRunState"))->text(),
                 QStringLiteral("sellPrice and futuresAtSale cannot both be drawn: the Sell price is then F + B"));
    }

    void a_setup_drawing_the_futures_price_opens_and_is_restored_while_a_plan_is_in_force() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("futures.json"));
        const std::string json =
            R"({"vary": [{"input": "futuresAtSale", "distribution": "normal", "mean": 80, "sd": 6},)"
            R"( {"input": "basis", "distribution": "uniform", "min": -4, "max": 1}],)"
            R"( "correlate": [{"inputs": ["futuresAtSale", "basis"], "rho": -0.2}], "seed": 5})";
        writeWholeFile(ui::localPath(path), json);
        // The plan is set before the file is opened, as the setup draws two prices that exist only
        // with a plan.
        plan().setPlan(protectionExamplePlan());
        window()->setOpenFileChooser([&](QWidget*, const QString&) { return path; });
        // Called for its effect, to have the Risk tab in front when its Open action is triggered.
        risk();
        window()->findChild<QAction*>(QStringLiteral("openRiskSetupAction"))->trigger();
        QVERIFY(errors_->messages.isEmpty());
        // The form is written back to JSON, which shows that the input arrived in the rows and not
        // just that no error was reported.
        QCOMPARE(riskSetupJson(*risk()->editor().readForm()).find("\"futuresAtSale\"") != std::string::npos, true);

        // The next session restores it, the plan being kept too: the Protection tab runs on it first.
        startAgain(dollarsWithParentheses());
        QVERIFY(plan().inForce());
        // status() goes to the Protection tab before the Risk tab has been asked for in this
        // session, so the restored setup must be there without the Risk tab having been opened by
        // the test.
        QVERIFY2(status().contains(QStringLiteral("Futures price at sale, $/cwt: normal, mean 80")),
                 qPrintable(status()));
        // Both inputs of the file, the futures price and the basis, are back.
        QCOMPARE(risk()->editor().inputCount(), 2);
        QVERIFY(risk()->editor().message().isEmpty());

        // Without a plan it is refused, as it always was.
        QFile::remove(MarketPlanSource::keptFilePath());
        startAgain(dollarsWithParentheses());
        QVERIFY2(risk()->editor().message().endsWith(
                     QStringLiteral("The setup draws futuresAtSale, which needs a market plan: run it with "
                                    "gainwise-cli risk --plan")),
                 qPrintable(risk()->editor().message()));
    }

    // The window's first size on a 1366x768 screen, where the page scrolls: its wrapped texts need
    // more height at that width than at its widest, and a page given only the latter squeezed the
    // entries' rows, a two-line caption drawn over the box above it.
    void every_caption_is_whole_above_its_box_on_a_small_screen() {
        // The size comes before the plan, so the rows of entries are laid out at the narrow width
        // from the start.
        window()->resize(1027, 428);
        plan().setPlan(protectionExamplePlan());
        settle();
        protection();
        settle();
        int twoLine = 0;
        for (const QLabel* caption : editor().findChildren<QLabel*>()) {
            // A label with a buddy is the caption of a field. Other texts, and captions of figures
            // that do not apply to an entry's kind, are passed over.
            if (!caption->isVisible() || !caption->buddy()) continue;
            twoLine += caption->text().contains(QLatin1Char('\n'));
            // A caption lower than its size hint would have its text cut off.
            QVERIFY2(caption->height() >= caption->sizeHint().height(), qPrintable(caption->text()));
            // Both rectangles are relative to the parent widget, so the comparison holds as long
            // as a caption and its box share one.
            QVERIFY2(caption->geometry().bottom() < caption->buddy()->geometry().top(), qPrintable(caption->text()));
        }
        // The two-line captions are the ones that were squeezed. Without enough of them on the
        // page the loop would prove little.
        QVERIFY(twoLine >= 5);
    }

    // ----- the keyboard and screen readers

    void every_alt_key_of_the_tab_reaches_one_control() {
        plan().setPlan(protectionExamplePlan());
        ProtectionTab* tab = protection();
        // Turns to the Risk tab, so the Protection tab is asked for again below before its visible
        // controls are gathered.
        drawFuturesPrice(QStringLiteral("77"), QStringLiteral("7"), 500);
        tab = protection();
        // Run first, so that controls as they stand after a run are part of the check.
        runAndWait();
        std::map<QChar, QStringList> owners;
        // Files the owner under the letter after the first ampersand, in lower case, as Alt+A and
        // Alt+a are the same key. A text without a mnemonic, or with the ampersand at its end,
        // adds nothing.
        auto take = [&](const QString& text, const QString& owner) {
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            if (at >= 0 && at + 1 < text.size()) owners[text[at + 1].toLower()] << owner;
        };
        // The window's tabs and its File menu answer to Alt keys too while this tab is in front,
        // so they can clash with its controls.
        for (int i = 0; i < window()->tabs()->count(); ++i)
            take(window()->tabs()->tabText(i), QStringLiteral("tab ") + window()->tabs()->tabText(i));
        take(window()->fileMenu()->title(), QStringLiteral("File menu"));
        for (QWidget* control : tab->findChildren<QWidget*>()) {
            // Hidden controls are left out: a field that does not apply to an entry's kind takes
            // no key from the others.
            if (!control->isVisible()) continue;
            if (auto* button = qobject_cast<QAbstractButton*>(control)) take(button->text(), button->objectName());
            if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy())
                take(label->text(), label->text());
        }
        for (const auto& [key, named] : owners)
            QVERIFY2(named.size() == 1, qPrintable(QStringLiteral("Alt+%1: ").arg(key) + named.join(", ")));
        // Three keys that must be found. If the gathering above came back empty, the loop over the
        // owners would pass without checking anything.
        QVERIFY(owners.count(QLatin1Char('p')) && owners.count(QLatin1Char('a')) && owners.count(QLatin1Char('u')));

        // Alt+A adds a protection, with the focus in its name.
        QTest::keyClick(window(), Qt::Key_A, Qt::AltModifier);
        // The example plan has three entries, so the new one is the fourth, at index 3. It and the
        // focus may come only after events are handled, hence the checks that retry.
        QTRY_COMPARE(editor().entryCount(), 4);
        QTRY_VERIFY(editor().nameField(3)->hasFocus());
    }

    void the_controls_have_names_for_screen_readers() {
        plan().setPlan(protectionExamplePlan());
        ProtectionTab* tab = protection();
        int checked = 0;
        for (QWidget* control : tab->findChildren<QWidget*>()) {
            if (!control->isVisible()) continue;
            // True for the line edit inside an editable box: the box around it carries the name.
            const bool inside = qobject_cast<QComboBox*>(control->parentWidget());
            const bool needsName = qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
                                   qobject_cast<QAbstractButton*>(control) || qobject_cast<QChartView*>(control) ||
                                   qobject_cast<QTableView*>(control);
            // Names starting with qt_ belong to the inner parts that Qt makes for its own widgets,
            // such as the line edit of a spin box.
            if (!needsName || inside || control->objectName().startsWith(QStringLiteral("qt_"))) continue;
            ++checked;
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        }
        // Guards against a loop that found next to nothing to check, for instance because the tab
        // was not visible.
        QVERIFY(checked > 25);
        QVERIFY(
            !tab->findChild<QChartView*>(QStringLiteral("protectionPayoffChart"))->accessibleDescription().isEmpty());
    }
};

QTEST_MAIN(ProtectionTest)
#include "protection_test.moc"
