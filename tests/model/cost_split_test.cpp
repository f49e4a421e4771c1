/*
 * Checks that splitCostPerHead breaks a budget's cost per head into parts that add up to it again.
 * Known start-up figures pin the single parts, a large random draw tests the sum against
 * computeBudget, and two hand-made faults mark the boundary: a split has parts exactly when the
 * budget got past its cost per head.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include "model/cost_split.h"
#include "model/inputs.h"

namespace gainwise {
namespace {

// The start value has to be 0.0: accumulate sums in the type of that argument, and an int 0 would
// cut the fraction off at every step.
double sumOfParts(const CostSplit& split) { return std::accumulate(split.parts.begin(), split.parts.end(), 0.0); }

TEST(CostSplit, the_start_up_scenario_splits_into_the_known_costs) {
    const CostSplit split = splitCostPerHead(startupPositions());
    ASSERT_TRUE(split.hasParts());
    // Death loss and commission are each a tenth of the 629.65125 sale value. Interest is left out
    // of this list because it is known only to the cent, and it gets a wider tolerance below.
    const std::pair<CostPart, double> expected[] = {
        {CostPart::Purchase, 395.675}, {CostPart::Pasture, 40},          {CostPart::PenFeedAndCustom, 92.5},
        {CostPart::Transport, 10},     {CostPart::VetTaxMisc, 8},        {CostPart::SharedCosts, 0},
        {CostPart::Depreciation, 0},   {CostPart::DeathLoss, 62.965125}, {CostPart::SaleCommission, 62.965125},
    };
    for (auto [part, value] : expected)
        EXPECT_NEAR(split[part], value, 1e-9) << kCostParts[static_cast<std::size_t>(part)].caption;
    EXPECT_NEAR(split[CostPart::Interest], 44.48, 0.005);
    EXPECT_EQ(split.costPerHead, computeBudget(startupPositions())[Result::CostPerHead]);
    EXPECT_NEAR(split.saleValue, 629.65125, 1e-9);
}

TEST(CostSplit, parts_add_up_to_the_cost_per_head_over_many_budgets_faults_included) {
    // A fixed seed repeats the same draws on every run with a given standard library, so a failing
    // n can be found again.
    std::mt19937 random(2026);
    int withParts = 0, faultedBefore = 0, faultedAfter = 0;
    for (int n = 0; n < 20000; ++n) {
        Positions positions{};
        for (const InputSpec& input : kInputs) {
            // Mostly anywhere in range; often at the low end, where the faults are.
            std::uniform_int_distribution<std::int32_t> anywhere(input.min, input.max);
            // One draw in four takes the minimum outright. A uniform draw over a wide range would
            // seldom hit it, and the faults would hardly be met.
            positions[static_cast<std::size_t>(input.slot)] = random() % 4 == 0 ? input.min : anywhere(random);
        }
        const BudgetResult budget = computeBudget(positions);
        const CostSplit split = splitCostPerHead(positions);
        if (!split.hasParts()) {
            ++faultedBefore;
            EXPECT_NE(split.fault, Fault::None);
            EXPECT_EQ(split.fault, budget.fault);
            // A count equal to the index of CostPerHead still means that this result was not
            // reached, hence the less-or-equal.
            EXPECT_LE(budget.resultsReached, static_cast<int>(Result::CostPerHead));
            continue;
        }
        ++withParts;
        if (budget.fault != Fault::None) ++faultedAfter;
        EXPECT_EQ(split.costPerHead, budget[Result::CostPerHead]);
        // The tolerance grows with the cost, since adding the parts in another order rounds
        // differently in the last digits.
        EXPECT_LE(std::fabs(sumOfParts(split) - split.costPerHead), 1e-12 * std::fabs(split.costPerHead)) << n;
    }
    // The draw must have met every kind of budget, or the test proves less than it says.
    EXPECT_GT(withParts, 1000);
    EXPECT_GT(faultedBefore, 10);
    EXPECT_GT(faultedAfter, 10);
}

TEST(CostSplit, a_budget_that_faults_before_its_cost_per_head_has_no_parts_and_says_why) {
    Positions noDays = startupPositions();
    noDays[Slot::pasDays] = 0;
    noDays[Slot::penDays] = 0;
    const CostSplit none = splitCostPerHead(noDays);
    EXPECT_FALSE(none.hasParts());
    EXPECT_EQ(faultMessage(none.fault), "Invalid floating point operation");

    // No gain at all faults only at the cost of gain per pound, after the cost per head.
    Positions noGain = startupPositions();
    // Without pen days, pasture is the only source of gain, and that is set to zero next. The days
    // on pasture remain, so the budget still passes its cost per head.
    noGain[Slot::penDays] = 0;
    noGain[Slot::pasGain] = 0;
    const CostSplit later = splitCostPerHead(noGain);
    EXPECT_TRUE(later.hasParts());
    EXPECT_EQ(later[CostPart::PenFeedAndCustom], 0);
    EXPECT_NEAR(sumOfParts(later), later.costPerHead, 1e-12 * later.costPerHead);
}

}  // namespace
}  // namespace gainwise
