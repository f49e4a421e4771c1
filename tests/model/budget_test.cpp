/*
 * Runs the cattle budget end to end on fixed bar positions and compares numbers, label texts and
 * faults with known answers. Most tests take the start-up scenario, replace a few positions and
 * pass the result to computeBudget for raw values or to budgetTexts for the labels a window would
 * show. Results come in a fixed order, and a fault ends the budget at the result that raised it,
 * so the tests check how far it got as well as the values. The later tests cover the analysis
 * results that follow the twelve shown ones, partly by feeding a computed price back in as an
 * input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/budget.h"
#include "model/calculation_values.h"
#include "model/inputs.h"
#include "settings_fixtures.h"

namespace gainwise {
namespace {

using Labels = std::vector<std::pair<std::string, std::string>>;

using testing::dayOf;

// A fixed day keeps the date label independent of the clock. The arguments are year, month, day,
// as the expected "16 Dec 2026" shows.
const std::tm kToday = dayOf(2026, 12, 16);

// The start-up scenario with some positions replaced.
Positions startupWith(std::initializer_list<std::pair<int, std::int32_t>> changes) {
    // Changes go into a fresh copy, so no test can disturb another's scenario. Positions are whole
    // bar steps, not real values: a pasGain of 175 means 1.75 lb a day and a saleShrink of 800
    // means 8%. If a slot is listed twice, the later entry wins.
    Positions positions = startupPositions();
    for (auto [slot, position] : changes) positions[slot] = position;
    return positions;
}

TEST(Budget, start_up_scenario_gives_the_known_intermediates) {
    // The expected values chain together: 465.5 lb net purchase weight plus 400 lb gain is 865.5
    // lb, and 3% shrink leaves the 839.535 lb sale weight. At $0.75 per lb that sells for
    // 629.65125, and the death loss and the commission are a tenth of that each, 62.965125.
    const BudgetResult r = computeBudget(startupPositions());
    ASSERT_EQ(r.fault, Fault::None);
    // Reaching kResultCount means the analysis results were computed too, not just the twelve that
    // have labels.
    ASSERT_EQ(r.resultsReached, kResultCount);
    const std::pair<const char*, std::pair<double, double>> expected[] = {
        {"netPurchWt", {r.netPurchWt, 465.5}},
        {"ttlGain", {r.ttlGain, 400}},
        {"feedDay", {r.feedDay, 16.875}},
        {"purchCost", {r.purchCost, 395.675}},
        {"feedCostDay", {r.feedCostDay, 0.675}},
        {"penCost", {r.penCost, 92.5}},
        {"pasCost", {r.pasCost, 40}},
        {"sharedCostHd", {r.sharedCostHd, 0}},
        {"directCostHd", {r.directCostHd, 13}},
        {"saleValue", {r.saleValue, 629.65125}},
        {"deathLoss", {r.deathLoss, 62.965125}},
        {"commission", {r.commission, 62.965125}},
        {"deprHd", {r.deprHd, 0}},
        {"saleWt", {r[Result::SaleWeight], 839.535}},
        {"ttlDays", {r[Result::TotalDays], 200}},
    };
    for (const auto& [name, values] : expected) EXPECT_NEAR(values.first, values.second, 1e-9) << name;
}

// Compares the whole list, so a missing, extra or reordered label fails as well as a wrong text.
// The texts agree with one another up to rounding: $716.59 total cost less the 395.675 purchase
// cost is about $320.91 cost of gain, which over 200 days is $1.60 and over 400 lb is $0.80.
TEST(Budget, start_up_scenario_writes_the_date_and_twelve_texts_in_order) {
    const BudgetTexts texts = budgetTexts(startupPositions(), testing::dollarsWithParentheses(), kToday);
    EXPECT_EQ(texts.fault, "");
    const Labels expected = {
        {"dateLabel", "16 Dec 2026"},  {"saleWtlabel", "840"},
        {"FeedConLabel", "0.84"},      {"daysLabel", "200"},
        {"ADGLabel", "2.00"},          {"ttlIntLabel", "$44.48"},
        {"costHdLabel", "$716.59"},    {"costGainTtlLabel", "$320.91"},
        {"costGainDayLabel", "$1.60"}, {"costGainLbLabel", "$0.80"},
        {"returnLabel", "($86.93)"},   {"bepLabel", "$65.00"},
        {"besLabel", "$85.36"},
    };
    EXPECT_EQ(texts.labels, expected);
}

TEST(Budget, start_up_scenario_follows_other_regional_settings) {
    const BudgetTexts minus = budgetTexts(startupPositions(), testing::dollarsWithMinus(), kToday);
    // Index 10 is the net return: the date sits at 0, so the twelve results occupy 1 to 12. The
    // return is the one negative amount in this scenario, which makes it the label that shows the
    // negative form.
    EXPECT_EQ(minus.labels[10], (std::pair<std::string, std::string>{"returnLabel", "-$86.93"}));

    const BudgetTexts german = budgetTexts(startupPositions(), testing::germanLike(), dayOf(2026, 3, 5));
    // The day has no leading zero, and the month name comes from the settings, as do the decimal
    // separator, the currency sign and its place after the amount.
    EXPECT_EQ(german.labels[0].second, "5 M\u00E4r 2026");
    EXPECT_EQ(german.labels[2].second, "0,84");
    EXPECT_EQ(german.labels[6].second, "716,59 \u20AC");
    EXPECT_EQ(german.labels[10].second, "-86,93 \u20AC");
}

// One row of the label tests. Only the labels a case is about need to be listed; others are not
// compared.
struct LabelCase {
    const char* name;
    Positions positions;
    std::map<std::string, std::string> someLabels;  // label -> text
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages.
// Without it, the struct would be printed as raw bytes.
void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

class BudgetLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(BudgetLabels, show_the_expected_texts) {
    const LabelCase& c = GetParam();
    const BudgetTexts texts = budgetTexts(c.positions, testing::dollarsWithParentheses(), kToday);
    EXPECT_EQ(texts.fault, "");
    // Looking up a label that was not written inserts an empty string, so it shows up as a
    // mismatch with the expected text instead of ending the test.
    std::map<std::string, std::string> shown(texts.labels.begin(), texts.labels.end());
    for (const auto& [label, text] : c.someLabels) EXPECT_EQ(shown[label], text) << label;
}

// Several numbers can be checked by hand: 800 + 300 x 4.00 = 2,000 lb, and with no pen days the
// average daily gain is the pasture's own 1.75. Day counts are padded with blanks to three
// characters, so 5 gets two and 90 gets one. The case names become part of the test names, so
// GoogleTest allows only letters, digits and underscores in them, and no two may be equal.
INSTANTIATE_TEST_SUITE_P(Cases, BudgetLabels,
                         ::testing::Values(
                             // 501 + 100 x 1.75 + 1 x 0.5 = 676.5 lbs: the half rounds away from zero.
                             LabelCase{"half_pound_rounds_up",
                                       startupWith({{Slot::purchWt, 501},
                                                    {Slot::purchShrink, 0},
                                                    {Slot::saleShrink, 0},
                                                    {Slot::pasDays, 100},
                                                    {Slot::pasGain, 175},
                                                    {Slot::penDays, 1},
                                                    {Slot::penGain, 50}}),
                                       {{"saleWtlabel", "677"}, {"daysLabel", "101"}}},
                             LabelCase{"thousands_are_grouped",
                                       startupWith({{Slot::purchWt, 800},
                                                    {Slot::purchShrink, 0},
                                                    {Slot::saleShrink, 0},
                                                    {Slot::pasDays, 300},
                                                    {Slot::pasGain, 400},
                                                    {Slot::penDays, 0}}),
                                       {{"saleWtlabel", "2,000"}, {"FeedConLabel", "0.00"}, {"daysLabel", "300"}}},
                             LabelCase{"few_days_are_padded_to_three_characters",
                                       startupWith({{Slot::pasDays, 5}, {Slot::penDays, 0}}),
                                       {{"daysLabel", "  5"}, {"FeedConLabel", "0.00"}}},
                             LabelCase{"ninety_days_take_one_blank",
                                       startupWith({{Slot::pasDays, 90}, {Slot::penDays, 0}}),
                                       {{"daysLabel", " 90"}}},
                             // Net return -0.0000085: zero, and not in the negative form.
                             LabelCase{"loss_below_half_a_cent_shows_as_zero",
                                       startupWith({{Slot::sellPrice, 3931}, {Slot::purchPrice, 2016}}),
                                       {{"returnLabel", "$0.00"}}},
                             LabelCase{"no_pen_phase_costs_nothing_in_the_pen",
                                       startupWith({{Slot::penDays, 0}}),
                                       {{"FeedConLabel", "0.00"}, {"ADGLabel", "1.75"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of the fault tests: positions that make a division fail, the labels that must already be
// written by then, and the message that must come with them.
struct FaultCase {
    const char* name;
    Positions positions;
    std::vector<std::string> labelsWritten;  // after dateLabel
    std::string fault;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class BudgetFaults : public ::testing::TestWithParam<FaultCase> {};

// The labels must match exactly, so the test fails if a text is lost before the fault or if one is
// still written after it. The date label does not depend on the budget and is expected in every
// case.
TEST_P(BudgetFaults, stop_after_the_labels_written_so_far) {
    const FaultCase& c = GetParam();
    const BudgetTexts texts = budgetTexts(c.positions, testing::dollarsWithParentheses(), kToday);
    EXPECT_EQ(texts.fault, c.fault);
    std::vector<std::string> written;
    for (const auto& label : texts.labels) written.push_back(label.first);
    std::vector<std::string> expected{"dateLabel"};
    expected.insert(expected.end(), c.labelsWritten.begin(), c.labelsWritten.end());
    EXPECT_EQ(written, expected);
}

// The two points where these cases stop. After the days comes the daily gain, which divides by the
// days; after the cost per day comes the cost per pound, which divides by the gain.
const std::vector<std::string> kUpToDays = {"saleWtlabel", "FeedConLabel", "daysLabel"};
const std::vector<std::string> kUpToCostPerDay = {"saleWtlabel",      "FeedConLabel",    "daysLabel",
                                                  "ADGLabel",         "ttlIntLabel",     "costHdLabel",
                                                  "costGainTtlLabel", "costGainDayLabel"};

// Brings both the gain and the cost of gain to exactly zero, so that the cost per pound is 0 / 0
// rather than an amount over zero. The purchase price can stay, because the cost of gain leaves
// the purchase cost out, but interest has to go. Shared costs and depreciation are already zero at
// start-up. If a cost that is not zero at start-up is added to the budget, it must be cleared here
// too.
Positions nothingCostsAnything() {
    Positions p = startupWith({{Slot::penDays, 0},
                               {Slot::pasGain, 0},
                               {Slot::interest, 0},
                               {Slot::medCost, 0},
                               {Slot::transFdlt, 0},
                               {Slot::transMkt, 0},
                               {Slot::death, 0},
                               {Slot::saleComm, 0},
                               {Slot::misc, 0},
                               {Slot::pasChg, 0}});
    return p;
}

// The message tells the two kinds of failed division apart. Zero over zero is an invalid
// operation: no days means no gain either, so the daily gain is 0 / 0. A nonzero amount over zero
// is a division by zero: costs remain but there is no gain to spread them over. With no animals,
// the shared costs are zero at start-up, so their share per head is again 0 / 0, and the budget
// stops before the interest label.
INSTANTIATE_TEST_SUITE_P(
    Cases, BudgetFaults,
    ::testing::Values(FaultCase{"no_days_at_all", startupWith({{Slot::pasDays, 0}, {Slot::penDays, 0}}), kUpToDays,
                                "Invalid floating point operation"},
                      FaultCase{"no_gain_with_costs", startupWith({{Slot::penDays, 0}, {Slot::pasGain, 0}}),
                                kUpToCostPerDay, "Floating point division by zero"},
                      FaultCase{"no_gain_and_no_costs", nothingCostsAnything(), kUpToCostPerDay,
                                "Invalid floating point operation"},
                      // Outside the bars' ranges: every divisor is checked, not just the two reachable ones.
                      FaultCase{"no_animals",
                                startupWith({{Slot::noAn, 0}}),
                                {"saleWtlabel", "FeedConLabel", "daysLabel", "ADGLabel"},
                                "Invalid floating point operation"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Budget, fault_texts_before_the_fault_are_the_ones_shown) {
    const BudgetTexts texts =
        budgetTexts(startupWith({{Slot::pasDays, 0}, {Slot::penDays, 0}}), testing::dollarsWithParentheses(), kToday);
    // The date and three results. An assertion that ends the test here keeps the indexing below
    // within the list.
    ASSERT_EQ(texts.labels.size(), 4u);
    EXPECT_EQ(texts.labels[2].second, "0.00");
    EXPECT_EQ(texts.labels[3].second, "  0");
}

// Runs a faulting budget and one with another head count in between, and drops their results. If a
// computation left anything behind for the next, the second start-up run would differ from the
// first.
TEST(Budget, same_positions_give_the_same_texts_whatever_ran_between) {
    const Positions startup = startupPositions();
    const BudgetTexts first = budgetTexts(startup, testing::dollarsWithParentheses(), kToday);
    budgetTexts(startupWith({{Slot::pasDays, 0}, {Slot::penDays, 0}}), testing::dollarsWithParentheses(), kToday);
    budgetTexts(startupWith({{Slot::noAn, 1000}}), testing::dollarsWithParentheses(), kToday);
    EXPECT_EQ(budgetTexts(startup, testing::dollarsWithParentheses(), kToday).labels, first.labels);
}

// Tables of results look each one up by its Result and explain it by its caption label; the
// analysis's four have no label in the main window and show as money.
TEST(ResultTable, is_in_result_order_with_a_caption_label_for_each_shown_result) {
    // A set drops duplicates, so its final size proves that no two shown results share a caption
    // label.
    std::set<std::string_view> captions;
    for (int i = 0; i < kShownResultCount; ++i) {
        const Result result = static_cast<Result>(i);
        // Comparing addresses checks that the lookup gives the table's own row at the result's
        // index, and the next line that the row was entered for that result. A row inserted out of
        // order in kResults fails here.
        EXPECT_EQ(&resultSpec(result), &kResults[static_cast<std::size_t>(i)]);
        EXPECT_EQ(resultSpec(result).result, result);
        captions.insert(resultSpec(result).captionLabelName);
    }
    EXPECT_EQ(captions.size(), static_cast<std::size_t>(kShownResultCount));
    for (int i = kShownResultCount; i < kResultCount; ++i) {
        const ResultSpec& spec = resultSpec(static_cast<Result>(i));
        EXPECT_EQ(spec.result, static_cast<Result>(i));
        EXPECT_TRUE(spec.labelName.empty() && spec.captionLabelName.empty()) << i;
        EXPECT_EQ(spec.format, ResultFormat::Money) << i;
    }
}

// ---- The analysis's results: prices for a $0 net return, value and cost of gain ------------

TEST(AnalysisResults, start_up_scenario_gives_the_known_values_after_the_twelve) {
    const BudgetResult r = computeBudget(startupPositions());
    ASSERT_EQ(r.fault, Fault::None);
    EXPECT_NEAR(r[Result::ZeroReturnPurchase], 67.742955, 5e-7);
    // This price can be worked out from the loss. Death loss and commission take 20% of the sale
    // value, so raising the sale value by $1 adds $0.80 to the return. Covering the $86.93 loss
    // takes 86.93 / 0.8 = $108.67 a head, or $12.94 per cwt over 839.535 lb, on top of $75. The
    // breakeven below is lower because it leaves those costs as they are.
    EXPECT_NEAR(r[Result::ZeroReturnSale], 87.943793, 5e-7);
    // The main window's breakevens stay as they were, and differ from the $0 prices.
    EXPECT_NEAR(r[Result::BreakevenPurchase], 64.998076, 5e-7);
    EXPECT_NEAR(r[Result::BreakevenSale], 85.355034, 5e-7);
    // Gain 839.535 - 465.5 = 374.035 lb.
    EXPECT_NEAR(r[Result::ValueOfGain], (629.65125 - 395.675) / 374.035 * 100, 1e-9);
    // Both figures go over the same 374.035 lb, so they can be compared: about 62.55 of value
    // against 85.80 of cost per cwt, and the difference over that weight is the $86.93 loss.
    EXPECT_NEAR(r[Result::CostOfGainPerCwt], r[Result::CostOfGain] / 374.035 * 100, 1e-9);
}

// Budgets from real values, not bar positions: what a price for a $0 net return is put back as.
CalculationValues valuesWith(std::initializer_list<std::pair<int, std::int32_t>> changes) {
    // The fields of the result hold real values such as dollars per lb, so a test can then set one
    // to an amount no bar position stands for.
    return CalculationValues(startupWith(changes));
}

struct ZeroReturnCase {
    const char* name;
    CalculationValues values;
};

// Checks the prices by their meaning instead of by a formula: each is put in place of the original
// price, the whole budget is computed again, and the net return must vanish. The cases vary what
// moves with a price, such as interest, death loss, commission and shrink.
TEST(AnalysisResults, each_price_for_a_zero_return_put_back_as_a_real_value_gives_a_zero_net_return) {
    CalculationValues dearPurchase = valuesWith({});
    dearPurchase.purchPrice = 2.62;  // $262/cwt, beyond today's bar
    dearPurchase.sellPrice = 2.18;
    const ZeroReturnCase cases[] = {
        {"start-up", valuesWith({})},
        {"dear money, long program", valuesWith({{Slot::interest, 1500}, {Slot::pasDays, 300}, {Slot::penDays, 300}})},
        {"heavy death loss and commission",
         valuesWith({{Slot::death, 1000}, {Slot::saleComm, 1000}, {Slot::transMkt, 3000}})},
        {"shared costs over few head",
         valuesWith({{Slot::facRep, 500000}, {Slot::labor, 250000}, {Slot::fuel, 120000}, {Slot::noAn, 7}})},
        {"most shrink, no pen phase",
         valuesWith({{Slot::purchShrink, 800}, {Slot::saleShrink, 800}, {Slot::penDays, 0}})},
        {"a profit already", valuesWith({{Slot::purchPrice, 5000}, {Slot::sellPrice, 12000}})},
        {"dear pen ration, custom charges, depreciation",
         valuesWith({{Slot::penFeed, 25000}, {Slot::penCustChg, 200}, {Slot::pasCustChg, 200}, {Slot::depr, 50000}})},
        {"prices beyond the bars", dearPurchase},
    };
    for (const ZeroReturnCase& c : cases) {
        const BudgetResult budget = computeBudget(c.values);
        ASSERT_EQ(budget.fault, Fault::None) << c.name;
        CalculationValues atSale = c.values;
        // The result is in dollars per cwt and the field in dollars per lb, so 87.94 goes back as
        // 0.8794.
        atSale.sellPrice = budget[Result::ZeroReturnSale] / 100;
        // Half a cent is the limit below which a return shows as $0.00.
        EXPECT_LT(std::fabs(computeBudget(atSale)[Result::NetReturn]), 0.005) << c.name << ": selling price";
        CalculationValues atPurchase = c.values;
        atPurchase.purchPrice = budget[Result::ZeroReturnPurchase] / 100;
        EXPECT_LT(std::fabs(computeBudget(atPurchase)[Result::NetReturn]), 0.005) << c.name << ": purchase price";
    }
    // Not held to the bars: a loss this deep needs a selling price beyond $120.
    const BudgetResult deep = computeBudget(valuesWith({{Slot::purchPrice, 13000}, {Slot::medCost, 4000}}));
    EXPECT_GT(deep[Result::ZeroReturnSale], 120);
    const BudgetResult rich = computeBudget(valuesWith({{Slot::sellPrice, 12000}, {Slot::purchWt, 300}}));
    // The same in the other direction: a 300 lb animal sold at $120 could bear a purchase price
    // above $130, and the result is not cut down to that.
    EXPECT_GT(rich[Result::ZeroReturnPurchase], 130);
}

// A published example with its answer. For the first, 147 days at 2.00 lb take 550 lb to 844 lb;
// 844 x 1.2342 less 550 x 1.4923 is $220.90, and over 294 lb that is $75.14 per cwt.
struct GainCase {
    const char* name;
    std::int32_t purchWt, pasDays;
    double purchPrice, sellPrice;  // $/lb
    double valueOfGain;            // as published, $/cwt to the cent
};

TEST(AnalysisResults, value_of_gain_matches_published_cases_and_value_less_cost_is_the_net_return) {
    // Shrink 0, no pen phase, 2.00 lb a day on pasture. The prices lie beyond today's bars, so
    // the budget is computed from the values themselves.
    const GainCase cases[] = {
        {"550 lb at $149.23 to 844 lb at $123.42", 550, 147, 1.4923, 1.2342, 75.14},
        {"525 lb at $262 to 775 lb at $218", 525, 125, 2.62, 2.18, 125.60},
    };
    for (const GainCase& c : cases) {
        CalculationValues v = valuesWith({{Slot::purchShrink, 0}, {Slot::saleShrink, 0}, {Slot::penDays, 0}});
        v.purchWt = c.purchWt;
        v.pasDays = c.pasDays;
        v.pasGain = 2.00;
        v.purchPrice = c.purchPrice;
        v.sellPrice = c.sellPrice;
        const BudgetResult r = computeBudget(v);
        ASSERT_EQ(r.fault, Fault::None) << c.name;
        EXPECT_NEAR(r[Result::ValueOfGain], c.valueOfGain, 0.005) << c.name;
        const double gain = r[Result::SaleWeight] - r.netPurchWt;
        // Value of gain is sale value less purchase cost, and cost of gain is the remaining costs,
        // both over the same weight. Their difference times that weight is therefore the net
        // return; the division by 100 turns cwt into lb.
        EXPECT_NEAR((r[Result::ValueOfGain] - r[Result::CostOfGainPerCwt]) * gain / 100, r[Result::NetReturn], 1e-9)
            << c.name;
    }
}

TEST(AnalysisResults, a_sale_weight_not_above_the_net_purchase_weight_is_its_own_fault_after_the_zero_prices) {
    // One day on pasture, 8% shrink at sale: the sale weight falls below the net purchase weight.
    const Positions shrunk = startupWith({{Slot::pasDays, 1}, {Slot::penDays, 0}, {Slot::saleShrink, 800}});
    // Exactly equal: (300 + 100) x 0.75 = 300.
    CalculationValues equal = valuesWith({{Slot::purchWt, 300}, {Slot::purchShrink, 0}, {Slot::penDays, 0}});
    // A quarter and a whole pound are exact in binary, so the two weights come out equal without
    // rounding and the test really meets the boundary, where equal counts as no gain.
    equal.saleShrink = 0.25;
    equal.pasGain = 1;
    for (const BudgetResult& r : {computeBudget(shrunk), computeBudget(equal)}) {
        EXPECT_EQ(r.fault, Fault::NoGain);
        // The count equals the index of the first result not computed, so everything before the
        // value of gain, including both zero-return prices, can still be read.
        EXPECT_EQ(r.resultsReached, static_cast<int>(Result::ValueOfGain));
        EXPECT_GT(r[Result::ZeroReturnSale], 0);
        EXPECT_GT(r[Result::ZeroReturnPurchase], 0);
    }
    EXPECT_EQ(faultMessage(Fault::NoGain), "No gain: the sale weight is not above the net purchase weight");

    // The main window meets none of it: its twelve labels, and no fault.
    const BudgetTexts texts = budgetTexts(shrunk, testing::dollarsWithParentheses(), kToday);
    EXPECT_EQ(texts.fault, "");
    // The date and the twelve shown results: a fault that arises after them must not reach the
    // main window.
    ASSERT_EQ(texts.labels.size(), 1u + kShownResultCount);
    EXPECT_EQ(texts.labels.back().first, "besLabel");
}

TEST(AnalysisResults, a_budget_that_faults_within_the_twelve_has_none_of_them) {
    // One budget of each kind of failed division: 0 / 0 in the daily gain, and costs over a zero
    // gain in the cost per pound.
    for (const Positions& positions : {startupWith({{Slot::pasDays, 0}, {Slot::penDays, 0}}),
                                       startupWith({{Slot::penDays, 0}, {Slot::pasGain, 0}})}) {
        const BudgetResult r = computeBudget(positions);
        EXPECT_NE(r.fault, Fault::None);
        EXPECT_LT(r.resultsReached, kShownResultCount);
        // A fault in the twelve is still the window's.
        EXPECT_EQ(budgetTexts(positions, testing::dollarsWithParentheses(), kToday).fault, faultMessage(r.fault));
    }
}

}  // namespace
}  // namespace gainwise
