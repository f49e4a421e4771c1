/*
 * Checks scenario comparison from a set of input positions to the text a reader sees:
 * compareScenario clamps, budgets and splits one scenario, comparisonRows lays out the table, and
 * shownText, differenceText, bestNetReturns and comparisonCsv read cells through those rows.
 * Scenarios with no days serve as the faulting case, because a result counts as reached only while
 * its index is below resultsReached. Expected values come either from a direct computeBudget or
 * splitCostPerHead call on the same positions, or from literal text under fixed format settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/comparison.h"
#include "model/csv.h"
#include "model/inputs.h"
#include "model/sale_pricing.h"
#include "positions_fixtures.h"
#include "settings_fixtures.h"

namespace gainwise {
namespace {

using testing::dollarsWithMinus;
using testing::dollarsWithParentheses;
using testing::germanLike;

using testing::with;

// No days on pasture or in the pen: the budget stops at the average daily gain.
Positions noDays() { return with(with(startupPositions(), Slot::pasDays, 0), Slot::penDays, 0); }

// A scenario with only a net return, for the marks.
ComparedScenario withNetReturn(double netReturn) {
    // resultsReached is set to the full count so that the return counts as reached and no fault
    // hides it. A test that builds scenarios this way can look at the net return and at nothing
    // else, since no real budget was run.
    ComparedScenario scenario;
    scenario.budget.results[static_cast<std::size_t>(Result::NetReturn)] = netReturn;
    scenario.budget.resultsReached = kResultCount;
    return scenario;
}

// Results are reached in index order, so a resultsReached equal to the index of NetReturn means
// that everything before it was computed and the return itself was not. The 1e6 left in its place
// would win any comparison, which exposes code that reads the number without first asking whether
// it was reached.
ComparedScenario faultingBeforeTheNetReturn() {
    ComparedScenario scenario = withNetReturn(1e6);
    scenario.budget.resultsReached = static_cast<int>(Result::NetReturn);
    scenario.budget.fault = Fault::DivisionByZero;
    return scenario;
}

// Every column of a comparison is priced by the one plan, settled on the scenario on screen: a
// heavier scenario brings less per cwt, and its split's sale value, death loss and commission follow.
TEST(Comparison, under_a_market_plan_each_scenario_is_budgeted_and_split_at_the_plans_price) {
    // The pricing is settled on the start-up positions, while the scenario budgeted below has more
    // days in the pen. It is handed on by pointer, so it has to stay alive for as long as the
    // calls that use it.
    const SalePricing pricing(
        readMarketPlan(R"({"priceSlide": {"kind": "dollars", "baseWeight": 600, "perHundred": 12}})"),
        startupPositions(), CalendarDate{std::chrono::year{2026}, std::chrono::month{10}, std::chrono::day{20}});
    const Positions heavier = with(startupPositions(), Slot::penDays, 150);
    // The same pricing pointer goes to compareScenario and to the direct budget. Both then run the
    // same arithmetic on the same inputs, which is why the doubles can be compared exactly,
    // without a tolerance.
    const ComparedScenario planned = compareScenario("Heavier", heavier, &pricing);
    const BudgetResult budget = computeBudget(heavier, &pricing);
    EXPECT_EQ(planned.budget.results, budget.results);
    // This keeps the equalities around it from being empty: if both sides ignored the plan they
    // would still agree with each other. A strictly lower price than in the budget without a plan
    // shows that the slide took effect.
    EXPECT_LT(budget.salePrice, computeBudget(heavier).salePrice);
    // The split is checked against the planned budget separately from the results, because sale
    // value, death loss and commission all hang on the sale price. A split priced without the plan
    // would disagree here even though the results above matched.
    EXPECT_EQ(planned.split.saleValue, budget.saleValue);
    EXPECT_EQ(planned.split[CostPart::DeathLoss], budget.deathLoss);
    EXPECT_EQ(planned.split[CostPart::SaleCommission], budget.commission);
    EXPECT_EQ(planned.split.costPerHead, budget[Result::CostPerHead]);
    // Without a plan, as before.
    EXPECT_EQ(compareScenario("Heavier", heavier, nullptr).budget.results, computeBudget(heavier).results);
}

TEST(Comparison, a_scenario_is_its_stored_positions_clamped_to_the_bars_then_budgeted_and_split) {
    // Positions are whole numbers in each input's own scale: the purchase price counts cents, so
    // -40 is -$0.40, while the weight counts pounds and the animals count heads. The array takes
    // out-of-range values as they are, and the clamping happens in compareScenario.
    Positions stored = startupPositions();
    stored[Slot::purchPrice] = -40;     // below the bar
    stored[Slot::purchWt] = 1'000'000;  // above it
    stored[Slot::noAn] = 0;             // below, where the shared costs would divide by zero
    const ComparedScenario scenario = compareScenario("Steers", stored);

    // The expected positions are written out by hand, so the test does not lean on the clamping it
    // checks. Each value goes to the end it crossed, -40 to 0, 1,000,000 to 1000 and 0 to 1, and
    // the other slots stay as they were.
    Positions clamped = stored;
    clamped[Slot::purchPrice] = 0;
    clamped[Slot::purchWt] = 1000;
    clamped[Slot::noAn] = 1;
    EXPECT_EQ(scenario.heading, "Steers");
    // The scenario carries the clamped positions, not the stored ones, so the inputs listed in its
    // column are those its budget was computed from.
    EXPECT_EQ(scenario.positions, clamped);
    const BudgetResult budget = computeBudget(clamped);
    EXPECT_EQ(scenario.budget.fault, Fault::None);
    EXPECT_EQ(scenario.budget.resultsReached, budget.resultsReached);
    EXPECT_EQ(scenario.budget.results, budget.results);
    EXPECT_EQ(scenario.split.parts, splitCostPerHead(clamped).parts);
    EXPECT_EQ(scenario.split.costPerHead, budget[Result::CostPerHead]);
}

TEST(Comparison, rows_are_the_results_then_a_fault_only_when_asked_then_the_inputs_in_screen_order) {
    const std::vector<ComparisonRow> rows = comparisonRows(false);
    // This has to be an assertion that stops the test, since the loops below index the rows
    // without checking bounds.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kInputCount + kResultCount));
    for (int i = 0; i < kResultCount; ++i) {
        // A result's row index equals its enum value. The CSV test relies on the same rule when it
        // finds a line by casting a Result to int.
        const ComparisonRow& row = rows[static_cast<std::size_t>(i)];
        EXPECT_EQ(row.kind, ComparisonRow::Kind::Result);
        EXPECT_EQ(row.result, static_cast<Result>(i));
    }
    // The main window's twelve, then the analysis's four.
    EXPECT_EQ(rowCaption(rows[kShownResultCount - 1]), "Breakeven selling price");
    EXPECT_EQ(rowCaption(rows[kShownResultCount]), "Purchase price for $0 net return, $/cwt");
    EXPECT_EQ(rowCaption(rows[kResultCount - 1]), "Cost of gain, $/cwt");
    EXPECT_EQ(rowUnit(rows[kResultCount - 1]), "$ per cwt of gain");
    // The order is a list of slots, so input row i is compared with order[i] and not with slot i.
    // Using i as the slot would give the order of the record instead of the screen.
    const std::vector<int> order = inputsInScreenOrder();
    for (int i = 0; i < kInputCount; ++i) {
        const ComparisonRow& row = rows[static_cast<std::size_t>(kFirstComparedInputRow + i)];
        EXPECT_EQ(row.kind, ComparisonRow::Kind::Input);
        EXPECT_EQ(row.slot, order[static_cast<std::size_t>(i)]);
    }
    // The purchase panel comes first, with the number of animals at its foot; feed per gain
    // stands among the pasture inputs, not first as in the record.
    EXPECT_EQ(rowCaption(rows[kFirstComparedInputRow]), "Purch. price, $/cwt");
    EXPECT_EQ(rowUnit(rows[kFirstComparedInputRow]), "$ per cwt");
    // Five rows after the first input is the sixth input row, the foot of the purchase panel.
    EXPECT_EQ(rows[kFirstComparedInputRow + 5].slot, Slot::noAn);

    // The fault stands with the results, before the inputs.
    const std::vector<ComparisonRow> withFault = comparisonRows(true);
    // Asking for the fault adds exactly one row, at index kResultCount, and so moves the inputs
    // down by one. kFirstComparedInputRow therefore fits the list without a fault row, and code
    // that walks the longer list has to add one.
    ASSERT_EQ(withFault.size(), rows.size() + 1);
    EXPECT_EQ(withFault[kResultCount].kind, ComparisonRow::Kind::Fault);
    EXPECT_EQ(rowCaption(withFault[kResultCount]), "Fault");
    EXPECT_EQ(rowUnit(withFault[kResultCount]), "");
    EXPECT_EQ(withFault.back().kind, ComparisonRow::Kind::Input);
}

TEST(Comparison, a_difference_from_the_base_is_signed_and_shown_as_the_cell_is_and_only_where_cells_differ) {
    Positions dearer = startupPositions();
    // The start-up price shows as 85, a position of 8500, so this makes 8750 or $87.50. The
    // difference reads "+2.5": it drops the trailing zero just as the input cell does.
    dearer[Slot::purchPrice] += 250;  // $2.50 more per cwt
    dearer[Slot::noAn] -= 3;
    const ComparedScenario startup = compareScenario("Start", startupPositions());
    const ComparedScenario other = compareScenario("Dearer", dearer);
    const ComparedScenario stopped = compareScenario("No days", noDays());
    // The minus form matters here: the expected money text is made by putting "-" before a
    // positive amount, which would not match a setting that writes losses in parentheses.
    const FormatSettings en = dollarsWithMinus();
    // A row is built from its kind, its slot and its result. The kind decides which of the other
    // two is read, so the remaining one is filler.
    const ComparisonRow price{ComparisonRow::Kind::Input, Slot::purchPrice, {}};
    const ComparisonRow head{ComparisonRow::Kind::Input, Slot::noAn, {}};
    const ComparisonRow days{ComparisonRow::Kind::Input, Slot::pasDays, {}};
    const ComparisonRow netReturn{ComparisonRow::Kind::Result, 0, Result::NetReturn};
    const ComparisonRow gain{ComparisonRow::Kind::Result, 0, Result::AverageDailyGain};
    const ComparisonRow fault{ComparisonRow::Kind::Fault, 0, {}};
    // The difference is taken from the unrounded returns and formatted afterwards, not from two
    // rounded cells, which could be a cent apart from it.
    const double returnDrop = other.budget[Result::NetReturn] - startup.budget[Result::NetReturn];
    // The expected text negates the drop and adds its own sign, so the case makes sense only for a
    // negative difference. It also strips leading spaces, because formatResult may pad while the
    // difference text is expected without padding.
    ASSERT_LT(returnDrop, 0);
    // The references point to rows and scenarios declared above, which outlive the array. The
    // scenario comes before its base, and swapping them turns the sign: "+2.5" becomes "-2.5". An
    // expected nullopt means no difference text at all, which covers equal cells, results not
    // reached on one side and fault rows.
    struct Case {
        const ComparisonRow& row;
        const ComparedScenario& scenario;
        const ComparedScenario& base;
        std::optional<std::string> expected;
    } cases[] = {
        {price, other, startup, "+2.5"},
        {price, startup, other, "-2.5"},
        {head, other, startup, "-3"},
        {days, other, startup, std::nullopt},  // alike
        {netReturn, other, startup,
         "-" + std::string(formatResult(-returnDrop, ResultFormat::Money, en))
                   .substr(std::string(formatResult(-returnDrop, ResultFormat::Money, en)).find_first_not_of(' '))},
        {netReturn, startup, startup, std::nullopt},
        {gain, stopped, startup, std::nullopt},  // the budget stops before it
        {fault, stopped, startup, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(differenceText(c.row, c.scenario, c.base, en), c.expected)
            << rowCaption(c.row) << " of " << c.scenario.heading << " against " << c.base.heading;
}

TEST(Comparison, cells_read_as_the_boxes_and_labels_show_them_in_the_users_settings) {
    const ComparedScenario startup = compareScenario("Start", startupPositions());
    const ComparedScenario stopped = compareScenario("No days", noDays());
    const ComparisonRow price{ComparisonRow::Kind::Input, Slot::purchPrice, {}};
    const ComparisonRow gain{ComparisonRow::Kind::Input, Slot::pasGain, {}};
    const ComparisonRow netReturn{ComparisonRow::Kind::Result, 0, Result::NetReturn};
    const ComparisonRow days{ComparisonRow::Kind::Result, 0, Result::TotalDays};
    const ComparisonRow fault{ComparisonRow::Kind::Fault, 0, {}};
    const ComparisonRow zeroSale{ComparisonRow::Kind::Result, 0, Result::ZeroReturnSale};
    const ComparisonRow valueOfGain{ComparisonRow::Kind::Result, 0, Result::ValueOfGain};
    // One day on pasture, 3% shrink at sale: less weight sold than bought.
    Positions shrinking = startupPositions();
    // One day adds 1.75 lb, while a 3% shrink takes 9 lb from even a 300 lb animal, so the weight
    // sold ends below the weight bought. The budget gets past the price for a zero return and then
    // faults at the value of gain.
    shrinking[Slot::pasDays] = 1;
    shrinking[Slot::penDays] = 0;
    const ComparedScenario noGain = compareScenario("No gain", shrinking);

    struct Case {
        const ComparisonRow& row;
        const ComparedScenario& scenario;
        FormatSettings settings;
        // An empty optional stands for a cell with nothing to show, which is kept apart from a
        // cell whose text is "0": the stopped scenario did reach its total of 0 days.
        std::optional<std::string> shown;
    };
    // Pairs of cases show one stored value under two settings, so a net return of -86.93 reads
    // "($86.93)" or "-86,93 €". The stopped and noGain scenarios fault at different points, so
    // each shows results up to its own fault and nothing from there on.
    const Case cases[] = {
        {price, startup, dollarsWithParentheses(), "85"},
        {gain, startup, dollarsWithParentheses(), "1.75"},
        {gain, startup, germanLike(), "1,75"},
        {netReturn, startup, dollarsWithParentheses(), "($86.93)"},
        {netReturn, startup, germanLike(), "-86,93 \u20AC"},
        {fault, startup, dollarsWithParentheses(), std::nullopt},
        {days, stopped, dollarsWithParentheses(), "0"},  // reached before the fault
        {netReturn, stopped, dollarsWithParentheses(), std::nullopt},
        {fault, stopped, dollarsWithParentheses(), "Invalid floating point operation"},
        {zeroSale, startup, dollarsWithParentheses(), "$87.94"},
        {zeroSale, startup, germanLike(), "87,94 \u20AC"},
        {zeroSale, stopped, dollarsWithParentheses(), std::nullopt},
        {valueOfGain, startup, dollarsWithParentheses(), "$62.55"},
        {zeroSale, noGain, dollarsWithParentheses(), "$114.25"},  // reached before the fault
        {valueOfGain, noGain, dollarsWithParentheses(), std::nullopt},
        {fault, noGain, dollarsWithParentheses(), "No gain: the sale weight is not above the net purchase weight"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownText(c.row, c.scenario, c.settings), c.shown)
            << rowCaption(c.row) << " of " << c.scenario.heading;
    // The healthy scenario stands first so that first(1) can cut the faulting one off. The span
    // views the same vector, so no scenario is copied for the second check.
    const std::vector<ComparedScenario> both{startup, stopped};
    EXPECT_TRUE(anyFault(both));
    EXPECT_FALSE(anyFault(std::span(both).first(1)));
}

TEST(Comparison, the_best_net_return_is_the_highest_as_shown_and_needs_two_to_compare) {
    struct Case {
        const char* what;
        std::vector<ComparedScenario> scenarios;
        // Indexes into scenarios, in ascending order. The list is empty when there is nothing to
        // mark and holds several entries on a tie.
        std::vector<std::size_t> best;
    };
    // Ranking goes by the amount as shown: 12.5 beats 12.49 because $12.50 and $12.49 differ,
    // while 7.001 and 7.004 both show $7.00 and share the mark. Faulted scenarios are left out
    // before the count of two is applied, so one faulted and one good scenario give no best, yet
    // the indexes still refer to the full list, as the {2} shows.
    const Case cases[] = {
        {"none", {}, {}},
        {"one alone", {withNetReturn(10)}, {}},
        {"the highest of three", {withNetReturn(-5), withNetReturn(12.5), withNetReturn(12.49)}, {1}},
        {"a loss can be the best", {withNetReturn(-86.93), withNetReturn(-90)}, {0}},
        {"equal ones are all best", {withNetReturn(7), withNetReturn(3), withNetReturn(7)}, {0, 2}},
        {"ones that show alike are alike", {withNetReturn(7.001), withNetReturn(7.004)}, {0, 1}},
        {"a budget that stops before its return takes no part",
         {faultingBeforeTheNetReturn(), withNetReturn(1), withNetReturn(2)},
         {2}},
        {"one return left to compare is no best", {faultingBeforeTheNetReturn(), withNetReturn(2)}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(bestNetReturns(c.scenarios, dollarsWithParentheses()), c.best) << c.what;
}

TEST(Comparison, the_csv_text_has_inputs_as_the_boxes_show_them_and_results_unrounded_whatever_the_settings) {
    // The second scenario does two jobs: its heading holds a comma and quotes, which makes the
    // writer quote the field, and its missing days bring in the fault row and the empty cells.
    const std::vector<ComparedScenario> scenarios{compareScenario("On screen", startupPositions()),
                                                  compareScenario("Heifers, \"light\" (record 3)", noDays())};
    const std::string text = comparisonCsv(scenarios);
    std::vector<std::string> lines;
    // Each pass takes the text up to the next CR LF and moves on by two characters. The loop ends
    // when start reaches the end of the text, so a last line without its ending is caught by the
    // assertion instead of being dropped.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 1u + kInputCount + kResultCount + 1u);  // heading, rows, the fault
    // A field with a comma or a quote is wrapped in quotes and each quote inside is doubled, while
    // plain headings such as On screen stay bare.
    EXPECT_EQ(lines[0], "Input or result,Unit,On screen,\"Heifers, \"\"light\"\" (record 3)\"");
    // The results first, then the fault, then the inputs, as the table lists them.
    const double netReturn = scenarios[0].budget[Result::NetReturn];
    // The 1 skips the heading line. The comma at the end leaves the second scenario's cell empty,
    // since its budget stopped before the net return.
    EXPECT_EQ(lines[1 + static_cast<int>(Result::NetReturn)],
              "Net return (loss) per head,$ per head," + shortestNumber(netReturn) + ",");
    // Without this, a return that happened to be a whole number would let a rounding writer pass
    // the check above.
    EXPECT_NE(shortestNumber(netReturn).find('.'), std::string::npos);  // unrounded, with a point
    EXPECT_EQ(lines[1 + static_cast<int>(Result::TotalDays)], "Total days on wintering program,days,200,0");
    EXPECT_EQ(lines[1 + static_cast<int>(Result::ZeroReturnSale)],
              "\"Selling price for $0 net return, $/cwt\",$ per cwt," +
                  shortestNumber(scenarios[0].budget[Result::ZeroReturnSale]) + ",");
    // After the caption come an empty unit, an empty cell for the scenario without a fault, and
    // then the message, hence three commas in a row.
    EXPECT_EQ(lines[1 + kResultCount], "Fault,,,Invalid floating point operation");
    // The offset is now 2, one for the heading and one for the fault row. Inputs are filled for
    // the stopped scenario as well, because they do not depend on how far its budget got.
    EXPECT_EQ(lines[2 + kResultCount], "\"Purch. price, $/cwt\",$ per cwt,85,85");
    const std::vector<int> order = inputsInScreenOrder();
    // The row is looked up through the screen order, so the check still holds if the inputs are
    // rearranged on the screen.
    const auto gainRow = std::find(order.begin(), order.end(), Slot::pasGain) - order.begin();
    EXPECT_EQ(lines[static_cast<std::size_t>(2 + kResultCount + gainRow)],
              "\"Est. daily gain, lbs\",lb per day,1.75,1.75");
    // No fault among them: no fault row.
    EXPECT_EQ(comparisonCsv(std::span(scenarios).first(1)).find("Fault"), std::string::npos);
}

}  // namespace
}  // namespace gainwise
