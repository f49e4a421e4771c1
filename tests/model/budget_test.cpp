#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/budget.h"
#include "model/inputs.h"
#include "settings_fixtures.h"

namespace gainwise {
namespace {

using Labels = std::vector<std::pair<std::string, std::string>>;

std::tm dayOf(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    return date;
}

const std::tm kToday = dayOf(2026, 12, 16);

// The start-up scenario with some positions replaced.
Positions startupWith(std::initializer_list<std::pair<int, std::int32_t>> changes) {
    Positions positions = startupPositions();
    for (auto [slot, position] : changes) positions[slot] = position;
    return positions;
}

TEST(Budget, start_up_scenario_gives_the_known_intermediates) {
    const BudgetResult r = computeBudget(startupPositions());
    ASSERT_EQ(r.fault, Fault::None);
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
    EXPECT_EQ(minus.labels[10], (std::pair<std::string, std::string>{"returnLabel", "-$86.93"}));

    const BudgetTexts german = budgetTexts(startupPositions(), testing::germanLike(), dayOf(2026, 3, 5));
    EXPECT_EQ(german.labels[0].second, "5 M\u00E4r 2026");
    EXPECT_EQ(german.labels[2].second, "0,84");
    EXPECT_EQ(german.labels[6].second, "716,59 \u20AC");
    EXPECT_EQ(german.labels[10].second, "-86,93 \u20AC");
}

struct LabelCase {
    const char* name;
    Positions positions;
    std::map<std::string, std::string> someLabels;  // label -> text
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

class BudgetLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(BudgetLabels, show_the_expected_texts) {
    const LabelCase& c = GetParam();
    const BudgetTexts texts = budgetTexts(c.positions, testing::dollarsWithParentheses(), kToday);
    EXPECT_EQ(texts.fault, "");
    std::map<std::string, std::string> shown(texts.labels.begin(), texts.labels.end());
    for (const auto& [label, text] : c.someLabels) EXPECT_EQ(shown[label], text) << label;
}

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

struct FaultCase {
    const char* name;
    Positions positions;
    std::vector<std::string> labelsWritten;  // after dateLabel
    std::string fault;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class BudgetFaults : public ::testing::TestWithParam<FaultCase> {};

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

const std::vector<std::string> kUpToDays = {"saleWtlabel", "FeedConLabel", "daysLabel"};
const std::vector<std::string> kUpToCostPerDay = {"saleWtlabel",      "FeedConLabel",    "daysLabel",
                                                  "ADGLabel",         "ttlIntLabel",     "costHdLabel",
                                                  "costGainTtlLabel", "costGainDayLabel"};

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
    ASSERT_EQ(texts.labels.size(), 4u);
    EXPECT_EQ(texts.labels[2].second, "0.00");
    EXPECT_EQ(texts.labels[3].second, "  0");
}

TEST(Budget, same_positions_give_the_same_texts_whatever_ran_between) {
    const Positions startup = startupPositions();
    const BudgetTexts first = budgetTexts(startup, testing::dollarsWithParentheses(), kToday);
    budgetTexts(startupWith({{Slot::pasDays, 0}, {Slot::penDays, 0}}), testing::dollarsWithParentheses(), kToday);
    budgetTexts(startupWith({{Slot::noAn, 1000}}), testing::dollarsWithParentheses(), kToday);
    EXPECT_EQ(budgetTexts(startup, testing::dollarsWithParentheses(), kToday).labels, first.labels);
}

// Tables of results look each one up by its Result and explain it by its caption label.
TEST(ResultTable, is_in_result_order_with_a_caption_label_for_each) {
    std::set<std::string_view> captions;
    for (int i = 0; i < kResultCount; ++i) {
        const Result result = static_cast<Result>(i);
        EXPECT_EQ(&resultSpec(result), &kResults[static_cast<std::size_t>(i)]);
        EXPECT_EQ(resultSpec(result).result, result);
        captions.insert(resultSpec(result).captionLabelName);
    }
    EXPECT_EQ(captions.size(), static_cast<std::size_t>(kResultCount));
}

}  // namespace
}  // namespace gainwise
