#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <tuple>

#include "model/csv.h"
#include "model/inputs.h"
#include "model/whatif.h"

namespace gainwise {
namespace {

void expectSameBudget(const BudgetResult& actual, const BudgetResult& expected, const std::string& where) {
    EXPECT_EQ(actual.resultsReached, expected.resultsReached) << where;
    EXPECT_EQ(actual.fault, expected.fault) << where;
    for (int i = 0; i < expected.resultsReached; ++i)
        EXPECT_EQ(actual.results[static_cast<std::size_t>(i)], expected.results[static_cast<std::size_t>(i)])
            << where << ", result " << i;
}

Positions with(Positions positions, int slot, std::int32_t position) {
    positions[static_cast<std::size_t>(slot)] = position;
    return positions;
}

TEST(BudgetGrid, cells_are_row_major_clamped_and_exactly_the_budgets_of_their_positions) {
    const Positions base = startupPositions();
    // Prices beyond both ends of the bars: the grid clamps them as a bar clamps a request.
    const std::vector<std::int32_t> rows{-500, 0, 8500, 13000, 20000};
    const std::vector<std::int32_t> columns{7000, 7500, 99999};
    const std::vector<BudgetResult> grid = budgetGrid(base, Slot::purchPrice, rows, Slot::sellPrice, columns);
    ASSERT_EQ(grid.size(), rows.size() * columns.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Positions expected = with(with(base, Slot::purchPrice, std::clamp(rows[r], 0, 13000)),
                                            Slot::sellPrice, std::clamp(columns[c], 0, 12000));
            expectSameBudget(grid[r * columns.size() + c], computeBudget(expected),
                             "row " + std::to_string(r) + ", column " + std::to_string(c));
        }
    // Orientation: down the rows the purchase price rises, so the net return falls.
    EXPECT_GT(grid[1 * 3 + 1][Result::NetReturn], grid[2 * 3 + 1][Result::NetReturn]);
    EXPECT_LT(grid[2 * 3 + 0][Result::NetReturn], grid[2 * 3 + 1][Result::NetReturn]);
}

TEST(BudgetGrid, a_cell_that_faults_says_so_and_its_neighbours_do_not) {
    // No shrink at sale, so that a day's gain keeps the sale weight above the purchase weight.
    const Positions base = with(with(startupPositions(), Slot::pasGain, 0), Slot::saleShrink, 0);
    const std::vector<std::int32_t> days{0, 1};
    const std::vector<BudgetResult> grid = budgetGrid(base, Slot::pasDays, days, Slot::penDays, days);
    EXPECT_EQ(grid[0].fault, Fault::InvalidOperation);  // no days at all
    EXPECT_EQ(grid[0].resultsReached, 3);
    EXPECT_EQ(grid[2].fault, Fault::DivisionByZero);  // days on pasture without gain, no pen days
    EXPECT_FALSE(reached(grid[2], Result::CostOfGainPerLb));
    EXPECT_TRUE(reached(grid[2], Result::CostOfGainPerDay));
    EXPECT_EQ(grid[1].fault, Fault::None);
    EXPECT_EQ(grid[3].fault, Fault::None);
}

TEST(BudgetGrid, refuses_one_input_on_both_axes_and_slots_that_do_not_exist) {
    const Positions base = startupPositions();
    const std::vector<std::int32_t> some{1, 2};
    EXPECT_THROW(budgetGrid(base, Slot::fuel, some, Slot::fuel, some), Error);
    EXPECT_THROW(budgetGrid(base, -1, some, Slot::fuel, some), Error);
    EXPECT_THROW(budgetGrid(base, Slot::fuel, some, kInputCount, some), Error);
    EXPECT_TRUE(budgetGrid(base, Slot::fuel, {}, Slot::labor, some).empty());
}

// The definition, written as plainly as possible: the smallest (distance, distance from the
// base, position) over every position that reaches the result.
std::optional<std::int32_t> closestByDefinition(const Positions& base, int slot, Result result, double target) {
    const InputSpec& input = kInputs[static_cast<std::size_t>(slot)];
    std::optional<std::tuple<double, std::int64_t, std::int32_t>> best;
    for (std::int32_t p = input.min; p <= input.max; ++p) {
        const BudgetResult budget = computeBudget(with(base, slot, p));
        if (static_cast<int>(result) >= budget.resultsReached) continue;
        const std::tuple<double, std::int64_t, std::int32_t> key{
            std::fabs(budget[result] - target), std::llabs(std::int64_t{p} - base[static_cast<std::size_t>(slot)]), p};
        if (!best || key < *best) best = key;
    }
    if (!best) return std::nullopt;
    return std::get<2>(*best);
}

struct SolveCase {
    const char* what;
    int slot;
    Result result;
    double target;
};

TEST(SolveFor, agrees_with_the_definition_for_monotone_flat_and_turning_results) {
    const SolveCase cases[] = {
        {"purchase price for a $50 return", Slot::purchPrice, Result::NetReturn, 50},
        {"selling price for breakeven", Slot::sellPrice, Result::NetReturn, 0},
        {"pasture days: interest grows with the days, the return turns", Slot::pasDays, Result::NetReturn, -60},
        {"pasture days for a cost of gain per pound", Slot::pasDays, Result::CostOfGainPerLb, 0.75},
        {"facility repair over 500,001 positions", Slot::facRep, Result::CostPerHead, 730.123},
        {"labor for an unreachable return", Slot::labor, Result::NetReturn, 1e6},
        {"tax leaves the sale weight alone: the base position wins", Slot::tax, Result::SaleWeight, 0},
        {"number of animals for the breakeven sale price", Slot::noAn, Result::BreakevenSale, 85.4},
        {"an infinite target ties every position", Slot::penDays, Result::TotalDays,
         std::numeric_limits<double>::infinity()},
    };
    Positions base = startupPositions();
    base[Slot::tax] = 321;
    base[Slot::facRep] = 250000;
    for (const SolveCase& c : cases)
        EXPECT_EQ(solveFor(base, c.slot, c.result, c.target), closestByDefinition(base, c.slot, c.result, c.target))
            << c.what;
    EXPECT_EQ(solveFor(base, Slot::tax, Result::SaleWeight, 0), 321);
}

TEST(SolveFor, the_return_over_pasture_days_has_a_peak_and_a_target_on_both_sides) {
    // At $20 a month on pasture the net return first rises with the days on pasture, then
    // falls as the pasture bill and the interest outgrow the gain: a target just below the
    // top is met on both slopes.
    const Positions base = with(startupPositions(), Slot::pasChg, 2000);
    std::int32_t peakDays = 0;
    double peak = -1e300;
    for (std::int32_t days = 0; days <= 300; ++days) {
        const double value = computeBudget(with(base, Slot::pasDays, days))[Result::NetReturn];
        if (value > peak) std::tie(peak, peakDays) = std::tuple(value, days);
    }
    ASSERT_GT(peakDays, 20);
    ASSERT_LT(peakDays, 280);
    for (double below : {0.01, 1.0, 5.0}) {
        const std::optional<std::int32_t> found = solveFor(base, Slot::pasDays, Result::NetReturn, peak - below);
        EXPECT_EQ(found, closestByDefinition(base, Slot::pasDays, Result::NetReturn, peak - below)) << below;
    }
    EXPECT_EQ(solveFor(base, Slot::pasDays, Result::NetReturn, peak + 100), peakDays);
    // Ties go to the position nearest the base: 150 and 151 days are equally far from 150.5.
    EXPECT_EQ(solveFor(with(base, Slot::pasDays, 0), Slot::pasDays, Result::TotalDays, 150.5), 50);
    EXPECT_EQ(solveFor(with(base, Slot::pasDays, 300), Slot::pasDays, Result::TotalDays, 150.5), 51);
}

TEST(SolveFor, says_nothing_when_no_position_reaches_the_result_and_refuses_bad_slots) {
    // No days on pasture, no pen days on the base: every pen gain faults before the
    // average daily gain.
    Positions base = startupPositions();
    base[Slot::pasDays] = 0;
    base[Slot::penDays] = 0;
    EXPECT_EQ(solveFor(base, Slot::penGain, Result::AverageDailyGain, 2), std::nullopt);
    // The sale weight comes before the fault, so it is reached.
    EXPECT_TRUE(solveFor(base, Slot::penGain, Result::SaleWeight, 600).has_value());
    // Only the positions that do not fault count.
    base[Slot::pasGain] = 0;
    EXPECT_EQ(solveFor(base, Slot::pasDays, Result::AverageDailyGain, 5), 1);
    EXPECT_THROW(solveFor(base, 27, Result::NetReturn, 0), Error);
    EXPECT_THROW(solveFor(base, -1, Result::NetReturn, 0), Error);
    EXPECT_THROW(solveFor(base, Slot::tax, Result::NetReturn, std::nan("")), Error);
}

struct ReachedCase {
    const char* what;
    Positions base;
    int slot;
    std::int32_t position;
    Result result;
    double target;
    bool reached;
};

TEST(TargetReached, when_the_result_meets_the_target_or_it_and_a_neighbour_lie_on_either_side) {
    const Positions startup = startupPositions();
    const Positions noPasture = with(startup, Slot::pasDays, 0);
    // At $20 a month on pasture the net return over the days on pasture has a peak.
    const Positions dearPasture = with(startup, Slot::pasChg, 2000);
    std::int32_t peakDays = 0;
    double peak = -1e300;
    for (std::int32_t days = 0; days <= 300; ++days) {
        const double value = computeBudget(with(dearPasture, Slot::pasDays, days))[Result::NetReturn];
        if (value > peak) std::tie(peak, peakDays) = std::tuple(value, days);
    }
    ASSERT_GT(peakDays, 0);
    ASSERT_LT(peakDays, 300);

    const ReachedCase cases[] = {
        {"the result equals the target", startup, Slot::penDays, 50, Result::TotalDays, 150, true},
        {"equal at the top of the bar, with one neighbour", startup, Slot::penDays, 300, Result::TotalDays, 400, true},
        // $87.94 gives -$0.025, $87.95 gives +$0.058.
        {"the net return crosses $0 between the price and the next cent", startup, Slot::sellPrice, 8794,
         Result::NetReturn, 0, true},
        {"the crossing comes from below too", startup, Slot::sellPrice, 8795, Result::NetReturn, 0, true},
        {"two cents away from the crossing: both neighbours lie below", startup, Slot::sellPrice, 8793,
         Result::NetReturn, 0, false},
        {"a neighbour that meets the target exactly", startup, Slot::penDays, 49, Result::TotalDays, 150, true},
        {"a 2-cent miss between two whole days: nothing comes closer", startup, Slot::penDays, 50, Result::TotalDays,
         150.02, true},
        {"a 2-cent miss on a plateau the input never leaves", startup, Slot::noAn, 100, Result::TotalDays, 200.02,
         false},
        {"2 cents above the peak: both neighbours lie below", dearPasture, Slot::pasDays, peakDays, Result::NetReturn,
         peak + 0.02, false},
        // One pen day costs about 17 cents of interest; no pen days at all fault before it (and
        // hold no interest that could count as lying below 10 cents).
        {"the only neighbour across the target faults", noPasture, Slot::penDays, 1, Result::InterestCharge, 0.1,
         false},
        {"the budget at the position itself faults", noPasture, Slot::penDays, 0, Result::InterestCharge, 0, false},
        {"unreachable: the top of the bar is still short", startup, Slot::sellPrice, 12000, Result::NetReturn, 1e4,
         false},
        {"a target that is not a number", startup, Slot::sellPrice, 8794, Result::NetReturn, std::nan(""), false},
    };
    for (const ReachedCase& c : cases)
        EXPECT_EQ(targetReached(c.base, c.slot, c.position, c.result, c.target), c.reached) << c.what;
    EXPECT_THROW(targetReached(startup, kInputCount, 0, Result::NetReturn, 0), Error);
}

TEST(EvenlySpacedPositions, convert_each_value_as_a_typed_one_and_hit_both_ends) {
    EXPECT_EQ(evenlySpacedPositions(Slot::purchPrice, 77, 93, 9),
              (std::vector<std::int32_t>{7700, 7900, 8100, 8300, 8500, 8700, 8900, 9100, 9300}));
    // 0.125 lb steps: ties to even as a typed value, 0.125 -> 12, 0.375 -> 38.
    EXPECT_EQ(evenlySpacedPositions(Slot::pasCustChg, 0, 0.5, 5), (std::vector<std::int32_t>{0, 12, 25, 38, 50}));
    EXPECT_EQ(evenlySpacedPositions(Slot::sellPrice, 120, 100, 3), (std::vector<std::int32_t>{12000, 11000, 10000}));
    EXPECT_EQ(evenlySpacedPositions(Slot::penGain, 0, 0.02, 3), (std::vector<std::int32_t>{1, 1, 2}));
    EXPECT_THROW(evenlySpacedPositions(Slot::fg, 1, 2, 1), Error);
}

TEST(DefaultWhatIfRange, centres_on_the_value_a_step_apart_and_stays_in_the_bar_range) {
    struct Case {
        const char* what;
        int slot;
        std::int32_t position;
        int count;
        std::int32_t first, last;
    };
    const Case cases[] = {
        {"$2/cwt around $85", Slot::purchPrice, 8500, 9, 7700, 9300},
        {"$2/cwt around $75", Slot::sellPrice, 7500, 9, 6700, 8300},
        {"25 lb around 475 lb", Slot::purchWt, 475, 9, 375, 575},
        {"no tax: moved up to start at zero", Slot::tax, 0, 9, 0, 400},
        {"1000 head: moved down to end at the top", Slot::noAn, 1000, 9, 800, 1000},
        {"an even count lies half a step low", Slot::penDays, 100, 10, 40, 175},
        {"101 values do not fit: cut to the whole range", Slot::pasCustChg, 0, 101, 0, 200},
        {"a position beyond the bar is clamped first", Slot::purchPrice, 20000, 3, 12600, 13000},
    };
    for (const Case& c : cases) {
        const PositionRange range = defaultWhatIfRange(c.slot, c.position, c.count);
        EXPECT_EQ(range.first, c.first) << c.what;
        EXPECT_EQ(range.last, c.last) << c.what;
    }
    EXPECT_THROW(defaultWhatIfRange(Slot::tax, 0, 1), Error);
    EXPECT_THROW(defaultWhatIfRange(kInputCount, 0, 9), Error);
}

TEST(DefaultWhatIfRange, every_input_gets_nine_distinct_values_from_its_start_up_position) {
    for (const InputSpec& input : kInputs) {
        const PositionRange range = defaultWhatIfRange(input.slot, input.startupPosition(), 9);
        const std::vector<std::int32_t> positions =
            evenlySpacedPositions(input.slot, static_cast<double>(range.first) / input.displayDivisor,
                                  static_cast<double>(range.last) / input.displayDivisor, 9);
        EXPECT_EQ(std::set<std::int32_t>(positions.begin(), positions.end()).size(), 9u) << input.stem;
    }
}

TEST(Csv, numbers_read_back_exactly_and_fields_are_quoted_only_when_needed) {
    for (double value : {0.1, -86.93, 1e21, 716.5925000000001, 5e-324, 0.0})
        EXPECT_EQ(std::strtod(shortestNumber(value).c_str(), nullptr), value) << shortestNumber(value);
    EXPECT_EQ(shortestNumber(85), "85");
    EXPECT_EQ(csvRecord({"plain", "a,b", "say \"hi\"", "two\nlines", ""}),
              "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\r\n");
}

}  // namespace
}  // namespace gainwise
