// What a risk run gives as text: one list of captions for the command line's sections and the
// Risk tab's figures, values in the regional settings, the CSV records; and the setup a form gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/risk_report.h"
#include "model/risk_setup.h"
#include "settings_fixtures.h"

namespace gainwise {
namespace {

using testing::dollarsWithParentheses;
using testing::germanLike;

// A run whose every figure is known: 1,250 trials of the cost of gain per pound, two of them
// faulting, the selling price and the pasture gain uncertain.
RiskOutcome knownOutcome() {
    RiskOutcome outcome;
    // The figures below are set by hand and not computed from these inputs; the inputs serve the
    // CSV records and the tornado's captions.
    outcome.setup.inputs = {{Slot::sellPrice, {DistributionShape::Normal, 88, 6, 0}},
                            {Slot::pasGain, {DistributionShape::Triangular, 1.4, 1.75, 2}}};
    outcome.setup.correlations = {{Slot::sellPrice, Slot::pasGain, 0.3}};
    // A reference, so the assignments land in outcome itself; a copy would be lost on return.
    RiskFigures& f = outcome.run.figures;
    f.trials = 1250;
    f.faulted = 2;
    f.seed = 2026;
    // A result other than the net return shows which captions follow the chosen result and which
    // always speak of profit and loss.
    f.result = Result::CostOfGainPerLb;
    f.probabilityOfProfit = 0.456;
    f.meanLoss = -32.874;
    f.mean = 0.8125;
    f.sd = 0.02;
    // In the order 5, 10, 25, 50, 75, 90, 95, as the expected captions further down list them.
    f.percentiles = {0.78, 0.785, 0.79, 0.81, 0.82, 0.84, 0.85};
    // Each bar holds the slot, the input at its 10th and 90th percentile, then the result at each.
    // The empty optional stands for an end whose budget faults.
    outcome.tornado = {{Slot::sellPrice, 80.3125, 95.6875, -120.5, 64.25}, {Slot::pasGain, 1.5, 1.9, std::nullopt, -3}};
    return outcome;
}

// Keeps the sections' order, so a comparison with its result checks the order as well as the
// wording.
std::vector<std::string> headings(const std::vector<RiskFigureSection>& sections) {
    std::vector<std::string> all;
    for (const RiskFigureSection& section : sections) all.push_back(section.heading);
    return all;
}

TEST(RiskReport, sections_head_the_figures_and_the_list_names_each_one_on_its_own) {
    RiskOutcome outcome = knownOutcome();
    outcome.level = 70;
    // The purchase price comes first and the selling price second; the two empty strings are the
    // messages that would explain a missing price.
    outcome.prices = RiskRatedPrices{80.11, 91.69, "", ""};
    const std::vector<RiskFigureSection> sections = riskFigureSections(outcome, dollarsWithParentheses());
    EXPECT_EQ(headings(sections),
              (std::vector<std::string>{"Trials", "Profit and loss", "Cost of gain, $/lb of total gain",
                                        "Net return with each uncertain input at its 10th and 90th percentile",
                                        "Prices with a profit in at least 70 % of the trials"}));
    // Inside a section the caption can be short, because the heading already names the result. The
    // list further down has no headings and spells out "Mean of Cost of gain".
    EXPECT_EQ(sections[2].lines[0].caption, "Mean");
    EXPECT_EQ(sections[2].lines[0].value, "$0.81");
    // The tornado: each end of each bar, the input at the box's decimals; a faulting end has none.
    ASSERT_EQ(sections[3].lines.size(), 4u);
    EXPECT_TRUE(sections[3].tornado);
    EXPECT_EQ(sections[3].lines[1].value, "$64.25");
    // Two lines a bar, so index 2 is the low end of the second bar, the faulting one.
    EXPECT_EQ(sections[3].lines[2].value, "none");

    // Values are rounded for display alone: 0.785 and 0.79 both read $0.79, and the loss of
    // -32.874 shows as ($32.87) under these settings.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Trials", "1,250"},
        {"Seed", "2026"},
        {"Trials whose budget faults", "2"},
        {"Probability of a profit", "45.6 %"},
        {"Mean loss of the losing trials", "($32.87)"},
        {"Mean of Cost of gain, $/lb of total gain", "$0.81"},
        {"Standard deviation", "$0.02"},
        {"5th percentile", "$0.78"},
        {"10th percentile", "$0.79"},
        {"25th percentile", "$0.79"},
        {"Median", "$0.81"},
        {"75th percentile", "$0.82"},
        {"90th percentile", "$0.84"},
        {"95th percentile", "$0.85"},
        {"Highest purchase price, $/cwt (profit in 70 % of trials)", "$80.11"},
        {"Lowest average selling price, $/cwt (profit in 70 % of trials)", "$91.69"},
    };
    EXPECT_EQ(riskFigureList(outcome, dollarsWithParentheses()), expected);
}

TEST(RiskReport, figures_there_are_none_of_read_none_and_follow_the_regional_settings) {
    RiskOutcome outcome = knownOutcome();
    RiskFigures& f = outcome.run.figures;
    f.probabilityOfProfit.reset();
    f.meanLoss.reset();
    f.sd.reset();
    outcome.level = 62.5;  // the prices could not be found at this level
    // A note with no prices: the two price lines must still appear, reading "none".
    outcome.pricesNote = "the purchase price is uncertain";
    const auto list = riskFigureList(outcome, germanLike());
    // Looks a figure up by its full caption. The fallback differs from "none", so a caption that
    // is absent cannot pass for a figure without a value.
    auto value = [&](const std::string& caption) {
        for (const auto& [c, v] : list)
            if (c == caption) return v;
        return std::string("(missing)");
    };
    EXPECT_EQ(value("Trials"), "1.250");
    EXPECT_EQ(value("Probability of a profit"), "none");
    EXPECT_EQ(value("Mean loss of the losing trials"), "none");
    EXPECT_EQ(value("Standard deviation"), "none");
    // The currency sign changes in the caption too, not just in the value.
    EXPECT_EQ(value("Mean of Cost of gain, \u20AC/lb of total gain"), "0,81 \u20AC");
    // A level that is not whole is written with two decimals, 62,50, while the whole level above
    // reads plainly as 70.
    EXPECT_EQ(value("Highest purchase price, \u20AC/cwt (profit in 62,50 % of trials)"), "none");
    EXPECT_EQ(value("Lowest average selling price, \u20AC/cwt (profit in 62,50 % of trials)"), "none");
    // As many lines as with all figures present: a missing value does not drop its line.
    EXPECT_EQ(list.size(), 16u);  // no tornado in the list
}

// A window that shows the protections on a page of their own lists the run's other figures alone;
// the command line's sections and the whole list keep them, after the risk-rated prices.
TEST(RiskReport, the_protections_figures_head_sections_of_their_own_that_a_list_may_leave_out) {
    RiskOutcome outcome = knownOutcome();
    outcome.level = 70;
    outcome.prices = RiskRatedPrices{80.11, 91.69, "", ""};
    // Just the name and two figures are set; the rest stay at their defaults and still take up
    // lines in the list.
    StrategyFigures put;
    put.name = "June put";
    put.probabilityOfProfit = 0.5;
    put.mean = 12.5;
    outcome.run.strategies = {put};
    const std::vector<RiskFigureSection> sections = riskFigureSections(outcome, dollarsWithParentheses());
    // The five sections of the earlier test and one for the protection, placed last.
    ASSERT_EQ(sections.size(), 6u);
    EXPECT_EQ(sections[5].heading, "Net return per head with June put");
    EXPECT_TRUE(sections[5].strategy);
    EXPECT_FALSE(sections[4].strategy);
    const auto whole = riskFigureList(outcome, dollarsWithParentheses());
    // The last argument, false, leaves the protections out.
    const auto alone = riskFigureList(outcome, dollarsWithParentheses(), false);
    // One protection adds five lines, and they follow all the others, so the first of them sits at
    // index alone.size().
    ASSERT_EQ(whole.size(), alone.size() + 5);
    EXPECT_EQ(whole[alone.size()],
              (std::pair<std::string, std::string>{"Probability of a profit with June put", "50.0 %"}));
    EXPECT_EQ(alone.back().first, "Lowest average selling price, $/cwt (profit in 70 % of trials)");
}

TEST(RiskReport, csv_holds_the_setup_and_every_figure_unrounded) {
    RiskOutcome outcome = knownOutcome();
    // A figure without a value keeps its record with nothing after the comma, as the "meanLoss,"
    // row expects.
    outcome.run.figures.meanLoss.reset();
    const std::string csv = riskCsv(outcome);
    // The line end is part of each search text, so a value with more digits or extra text after it
    // would not match.
    for (const char* record :
         {"figure,value\r\n", "vary sellPrice,normal:88:6\r\n", "vary pasGain,triangular:1.4:1.75:2\r\n",
          "correlate sellPrice:pasGain,0.3\r\n", "trials,1250\r\n", "faulted,2\r\n", "result,costOfGainPerLb\r\n",
          "probabilityOfProfit,0.456\r\n", "meanLoss,\r\n", "percentile 50,0.81\r\n",
          "tornado sellPrice atP10,-120.5\r\n", "tornado pasGain atP10,\r\n"})
        EXPECT_NE(csv.find(record), std::string::npos) << record;
    EXPECT_EQ(csv.find("riskRated"), std::string::npos);  // no level asked for

    outcome.level = 70;
    // The message for the missing selling price does not get into its record, which stays empty.
    outcome.prices = RiskRatedPrices{80.1125, std::nullopt, "", "no selling price reaches it"};
    const std::string rated = riskCsv(outcome);
    // One search text for three records also holds their order and that nothing stands between
    // them.
    EXPECT_NE(rated.find("riskRated,70\r\nriskRatedPurchase,80.1125\r\nriskRatedSale,\r\n"), std::string::npos);
}

TEST(RiskSetupFrom, a_form_gives_its_own_values_and_the_defaults_for_what_it_leaves_out) {
    // Built in a lambda so that base can be const. The changed purchase price sets it apart from
    // the start-up positions, which would otherwise hide a base that was ignored.
    const Positions base = [] {
        Positions p = startupPositions();
        p[Slot::purchPrice] = 9000;
        return p;
    }();
    RiskSetupForm form;
    form.inputs = {{Slot::sellPrice, {DistributionShape::Uniform, 80, 90, 0}}};
    form.correlations = {{Slot::sellPrice, Slot::penFeed, -0.5}};
    form.trials = 500;
    form.seed = 12;
    form.result = Result::SaleWeight;
    // The values differ from the defaults checked below, so a form value that was dropped would
    // show.
    const RiskSetup full = riskSetupFrom(form, base);
    EXPECT_EQ(full.base, base);
    EXPECT_EQ(full.inputs.size(), 1u);
    EXPECT_EQ(full.correlations.size(), 1u);
    EXPECT_EQ(full.trials, 500);
    EXPECT_EQ(full.seed, 12u);
    EXPECT_EQ(full.result, Result::SaleWeight);

    const RiskSetup defaults = riskSetupFrom(RiskSetupForm{}, base);
    EXPECT_EQ(defaults.trials, kDefaultRiskTrials);
    EXPECT_EQ(defaults.result, Result::NetReturn);
    // The form gives no seed, so no exact value is expected, just one under the limit.
    EXPECT_LT(defaults.seed, kRiskSeedLimit);
    EXPECT_TRUE(defaults.inputs.empty());
}

}  // namespace
}  // namespace gainwise
