/*
 * Checks the what-if functions of the model against a slow but plain reference: grids cell by cell
 * against computeBudget, and the solvers against Closest, which is offered positions one by one
 * and keeps the best. Short bars and stretches are tried in full, while the longest bars share one
 * sweep, in which a single budget per position answers many questions. The later tests pin the
 * spacing, rounding and placing of what-if values, and the CSV text, with worked numbers.
 * Positions are whole numbers on an input's bar, such as 8500 for $85, whereas targets and steps
 * are in displayed units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <tuple>

#include "model/calculation_values.h"
#include "model/csv.h"
#include "model/inputs.h"
#include "model/monotone_search.h"
#include "model/result_names.h"
#include "model/whatif.h"
#include "positions_fixtures.h"
#include "tests/storage/market_2026.h"

namespace gainwise {
namespace {

// Values are compared as far as the expected budget got; what lies past that count was not reached
// and is left out. The doubles must be equal to the last bit, with no tolerance, so the grid has
// to calculate in the same way as computeBudget. A failed count or fault does not stop the values
// from being compared.
void expectSameBudget(const BudgetResult& actual, const BudgetResult& expected, const std::string& where) {
    EXPECT_EQ(actual.resultsReached, expected.resultsReached) << where;
    EXPECT_EQ(actual.fault, expected.fault) << where;
    for (int i = 0; i < expected.resultsReached; ++i)
        EXPECT_EQ(actual.results[static_cast<std::size_t>(i)], expected.results[static_cast<std::size_t>(i)])
            << where << ", result " << i;
}

using testing::with;

TEST(BudgetGrid, cells_are_row_major_clamped_and_exactly_the_budgets_of_their_positions) {
    const Positions base = startupPositions();
    // Prices beyond both ends of the bars: the grid clamps them as a bar clamps a request.
    const std::vector<std::int32_t> rows{-500, 0, 8500, 100000, 200000};
    const std::vector<std::int32_t> columns{7000, 23000, 999999};
    // The first slot runs down the rows and the second across the columns, so cell (r, c) is at r
    // * 3 + c: 8500 by 23000 is row 2, column 1, index 7.
    const std::vector<BudgetResult> grid = budgetGrid(base, Slot::purchPrice, rows, Slot::sellPrice, columns);
    ASSERT_EQ(grid.size(), rows.size() * columns.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Positions expected = with(with(base, Slot::purchPrice, std::clamp(rows[r], 0, 100000)),
                                            Slot::sellPrice, std::clamp(columns[c], 0, 100000));
            expectSameBudget(grid[r * columns.size() + c], computeBudget(expected),
                             "row " + std::to_string(r) + ", column " + std::to_string(c));
        }
    // Orientation: down the rows the purchase price rises, so the net return falls.
    EXPECT_GT(grid[1 * 3 + 1][Result::NetReturn], grid[2 * 3 + 1][Result::NetReturn]);
    // Along a row the selling price rises, from 7000 to 23000 here, and the net return with it.
    // Together with the line above this would catch swapped axes even if the loop had the same
    // mistake.
    EXPECT_LT(grid[2 * 3 + 0][Result::NetReturn], grid[2 * 3 + 1][Result::NetReturn]);
}

TEST(BudgetGrid, a_cell_that_faults_says_so_and_its_neighbours_do_not) {
    // No shrink at sale, so that a day's gain keeps the sale weight above the purchase weight.
    const Positions base = with(with(startupPositions(), Slot::pasGain, 0), Slot::saleShrink, 0);
    const std::vector<std::int32_t> days{0, 1};
    // Rows are days on pasture and columns are pen days, so cells 0 to 3 stand for (0, 0), (0, 1),
    // (1, 0) and (1, 1).
    const std::vector<BudgetResult> grid = budgetGrid(base, Slot::pasDays, days, Slot::penDays, days);
    EXPECT_EQ(grid[0].fault, Fault::InvalidOperation);  // no days at all
    EXPECT_EQ(grid[0].resultsReached, 3);
    EXPECT_EQ(grid[2].fault, Fault::DivisionByZero);  // days on pasture without gain, no pen days
    // Results are reached in a fixed order and a fault ends them: the cost of gain per day comes
    // before the division that fails, the cost per pound does not.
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
    // An empty axis is no error: zero rows times two columns make a grid without cells.
    EXPECT_TRUE(budgetGrid(base, Slot::fuel, {}, Slot::labor, some).empty());
}

// The definition, written as plainly as possible: the smallest (distance, distance from the
// base, position) over every position that reaches the result. Offer it positions one by one.
// The sweeps over a whole bar offer hundreds of millions: the comparison is written out rather
// than made of tuples, which cost ten times as much unoptimised.
class Closest {
public:
    // The base position is held in 64 bits and is not clamped. It may lie beyond the bar, and the
    // subtraction in offerValue then still cannot overflow.
    Closest(Result result, double target, std::int64_t from) : result_(result), target_(target), from_(from) {}

    // A budget that faulted before the result has no value to compare, so its position drops out
    // instead of counting as zero.
    void offer(std::int32_t position, const BudgetResult& budget) {
        if (reached(budget, result_)) offerValue(position, budget[result_]);
    }
    // The value the result reaches at the position.
    void offerValue(std::int32_t position, double value) {
        // With a target of 150.5, the values 150 and 151 are both 0.5 away. If they come from
        // positions 50 and 51 and the base is 0, then 50 is less far from the base than 51 and
        // wins; from a base of 300 the distances are 250 and 249, and 51 wins.
        const double distance = std::fabs(value - target_);
        if (found_ && !(distance <= distance_)) return;  // farther (or no number): cannot win
        const std::int64_t away = std::llabs(position - from_);
        // At equal distance the nearer to the base wins, then the lower position: from base 7,
        // positions 5 and 9 are both 2 away and 5 stays. As this settles each tie between numbers,
        // the order of the offers does not matter. An infinite target makes the distance of every
        // finite value infinite, and these compare as equal, so the base decides there too.
        if (found_ && distance == distance_ && (away > away_ || (away == away_ && position >= position_))) return;
        distance_ = distance;
        away_ = away;
        position_ = position;
        found_ = true;
    }
    // Empty when no offered position reached the result, which is what the solvers have to return
    // in that case as well.
    std::optional<std::int32_t> position() const {
        if (!found_) return std::nullopt;
        return position_;
    }
    Result result() const { return result_; }

private:
    Result result_;
    double target_;
    std::int64_t from_;
    // The three fields below mean something only once this is true; until then the first value
    // offered is taken without a comparison.
    bool found_ = false;
    double distance_ = 0;
    std::int64_t away_ = 0;
    std::int32_t position_ = 0;
};

// Calculates a whole budget for each position of the bar, both ends included, which suits the
// short bars. The base's own position is passed on as it stands, since ties are settled by the
// distance from it.
std::optional<std::int32_t> closestByDefinition(const Positions& base, int slot, Result result, double target) {
    const InputSpec& input = kInputs[static_cast<std::size_t>(slot)];
    Closest closest(result, target, base[static_cast<std::size_t>(slot)]);
    for (std::int32_t p = input.min; p <= input.max; ++p) closest.offer(p, computeBudget(with(base, slot, p)));
    return closest.position();
}

// A case holds no expected position: the solver and the definition are both asked, and their
// answers must agree.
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
        {"depreciation for an unreachable return", Slot::depr, Result::NetReturn, 1e6},
        {"tax leaves the sale weight alone: the base position wins", Slot::tax, Result::SaleWeight, 0},
        {"number of animals for the breakeven sale price", Slot::noAn, Result::BreakevenSale, 85.4},
        {"an infinite target ties every position", Slot::penDays, Result::TotalDays,
         std::numeric_limits<double>::infinity()},
    };
    Positions base = startupPositions();
    // A tax away from the end of the bar makes the tie case telling. Every tax gives the same sale
    // weight, so the base's 321 must win; with a base of 0, a solver that simply returned the
    // first position would pass too.
    base[Slot::tax] = 321;
    base[Slot::facRep] = 250000;
    for (const SolveCase& c : cases)
        EXPECT_EQ(solveFor(base, c.slot, c.result, c.target), closestByDefinition(base, c.slot, c.result, c.target))
            << c.what;
    // Stated as a number as well, so that the solver and the definition cannot be wrong about ties
    // in the same way.
    EXPECT_EQ(solveFor(base, Slot::tax, Result::SaleWeight, 0), 321);
}

TEST(SolveFor, the_return_over_pasture_days_has_a_peak_and_a_target_on_both_sides) {
    // At $20 a month on pasture the net return first rises with the days on pasture, then
    // falls as the pasture bill and the interest outgrow the gain: a target just below the
    // top is met on both slopes.
    const Positions base = with(startupPositions(), Slot::pasChg, 2000);
    std::int32_t peakDays = 0;
    double peak = -1e300;
    // The strict comparison keeps the first of several equal peaks, and so the fewest days.
    for (std::int32_t days = 0; days <= 300; ++days) {
        const double value = computeBudget(with(base, Slot::pasDays, days))[Result::NetReturn];
        if (value > peak) std::tie(peak, peakDays) = std::tuple(value, days);
    }
    // The peak has to lie well inside the days tried. Near an end, one slope would be too short to
    // meet the targets below the peak, and the test would no longer show a choice between two
    // sides.
    ASSERT_GT(peakDays, 20);
    ASSERT_LT(peakDays, 280);
    for (double below : {0.01, 1.0, 5.0}) {
        const std::optional<std::int32_t> found = solveFor(base, Slot::pasDays, Result::NetReturn, peak - below);
        EXPECT_EQ(found, closestByDefinition(base, Slot::pasDays, Result::NetReturn, peak - below)) << below;
    }
    // Nothing reaches a target above the peak, so the closest value is the peak itself.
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
    // The base stands at 0 days, but there the budget faults for want of any days, so the answer
    // moves to the first position that has a value.
    EXPECT_EQ(solveFor(base, Slot::pasDays, Result::AverageDailyGain, 5), 1);
    EXPECT_THROW(solveFor(base, 27, Result::NetReturn, 0), Error);
    EXPECT_THROW(solveFor(base, -1, Result::NetReturn, 0), Error);
    // No distance to such a target can be compared, so the solver refuses it. targetReached below
    // takes the same target and answers false.
    EXPECT_THROW(solveFor(base, Slot::tax, Result::NetReturn, std::nan("")), Error);
}

// The position is given apart from the base and replaces the base's own value for the slot:
// start-up has 100 pen days, yet a case at position 50 is judged at 150 total days, not 200.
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
    // The peak needs a neighbour on both sides. At an end of the range the case that relies on two
    // lower neighbours would test something else.
    ASSERT_GT(peakDays, 0);
    ASSERT_LT(peakDays, 300);

    // The target must lie between the value at the position and that of a neighbour. 50 pen days
    // give 150 total days and 51 give 151, so 150.02 counts as reached. The number of animals
    // never changes the 200 days, so 200.02 does not count there, however small the miss. A
    // neighbour that faults has no value and cannot supply the other side.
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
    // A slot that does not exist is an error, unlike a target that is not a number.
    EXPECT_THROW(targetReached(startup, kInputCount, 0, Result::NetReturn, 0), Error);
}

// Facility repair, fuel, labor and depreciation are solved by bisection. Below: the search on
// made-up functions with plateaus, then the budget on every result.
TEST(ClosestOnMonotone, agrees_with_trying_every_position_on_plateaus_ties_and_both_directions) {
    // The values are plain function pointers, so the lambdas below must not capture anything.
    struct Function {
        const char* what;
        double (*value)(std::int32_t);
    };
    // Positions start below zero, where floor keeps the steps equally long: -7 to -1 all give -1,
    // while integer division would stretch the step around zero from -6 to 6. The long plateau
    // holds 90 from 30 up to and including 170, where 3 * 170 - 420 meets it without a jump. The
    // last function stays at 80 up to position 20 and at 20 from position 80 on.
    const Function functions[] = {
        {"rising in steps of 7 positions", [](std::int32_t p) { return std::floor(p / 7.0); }},
        {"falling in steps of 5, by halves", [](std::int32_t p) { return -0.5 * std::floor(p / 5.0); }},
        {"flat", [](std::int32_t) { return 42.0; }},
        {"rising at every position", [](std::int32_t p) { return 0.1 * p; }},
        {"steep, one long plateau, steep",
         [](std::int32_t p) { return p < 30    ? 3.0 * p
                                     : p < 170 ? 90.0
                                               : 3.0 * p - 420; }},
        {"falling, flat at both ends", [](std::int32_t p) { return std::clamp(100.0 - p, 20.0, 80.0); }},
    };
    const std::int32_t first = -20, last = 180;
    const double inf = std::numeric_limits<double>::infinity();
    for (const Function& f : functions) {
        std::vector<double> targets{-inf, inf, -1e9, 1e9, 0.3, -0.3};
        for (std::int32_t p = first; p <= last; ++p) {
            targets.push_back(f.value(p));                         // met exactly, perhaps on a plateau
            // At the last position this asks for a value one past the range. The functions are
            // defined there, and the target is still worth trying.
            targets.push_back((f.value(p) + f.value(p + 1)) / 2);  // halfway: a tie between two values
            targets.push_back(f.value(p) + 0.01);                  // near one side
        }
        // The values are worked out once, because the loops below go through them again for each
        // target and each base position.
        std::vector<double> values;
        for (std::int32_t p = first; p <= last; ++p) values.push_back(f.value(p));
        // Bases below, at both ends of, inside and above the range: on a plateau the answer is the
        // base itself if it lies on it, otherwise the end of the plateau that faces the base.
        for (const std::int64_t from : {std::int64_t{-1000}, std::int64_t{first}, std::int64_t{7}, std::int64_t{100},
                                        std::int64_t{last}, std::int64_t{5000}})
            for (const double target : targets) {
                Closest best(Result::NetReturn, target, from);  // the result is not looked at here
                for (std::int32_t p = first; p <= last; ++p)
                    best.offerValue(p, values[static_cast<std::size_t>(p - first)]);
                // Stops at the first disagreement. There are 609 targets and 6 bases for each
                // function, so one mistake could otherwise print thousands of failures.
                ASSERT_EQ(closestOnMonotone(first, last, from, target, f.value), best.position())
                    << f.what << ", target " << target << ", from " << from;
            }
        // With a single position there is no choice, whatever the target and however far away the
        // base.
        EXPECT_EQ(closestOnMonotone(5, 5, 0, 1.0, f.value), 5) << f.what;  // one position
    }
}

// A table of places where the budget behaves differently.
struct SolveBase {
    const char* what;
    Positions positions;
};

std::vector<SolveBase> wholeGroupCostBases() {
    // Filled by each input's own slot number, so the order of the input table does not matter.
    Positions maxima{};
    for (const InputSpec& input : kInputs) maxima[static_cast<std::size_t>(input.slot)] = input.max;
    Positions startup = startupPositions();
    startup[Slot::facRep] = 250000;
    return {
        {"start-up, with some facility repair", startup},
        {"the 2026 purchase", testing::kMarket2026Positions},
        {"one head: each cent of a total is a cent a head", with(testing::kMarket2026Positions, Slot::noAn, 1)},
        {"100,000 head and no interest: the interest charge is flat at zero",
         with(with(testing::kMarket2026Positions, Slot::noAn, 100000), Slot::interest, 0)},
        {"every input at its maximum", maxima},
        {"no days: every result from the daily gain on faults",
         with(with(startup, Slot::pasDays, 0), Slot::penDays, 0)},
        {"no gain: the cost of gain per pound faults", with(with(startup, Slot::pasGain, 0), Slot::penDays, 0)},
    };
}

// The targets worth trying for a result over some budgets of consecutive positions: values met
// exactly, halfway between neighbours (a tie), a little off, beyond every value, infinite.
std::vector<double> targetsFor(Result result, const std::vector<BudgetResult>& budgets) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> targets{-inf, inf, -1e12, 1e12, 0};
    // The first budget speaks for the stretch. Without a value there, only the general targets
    // remain, and the solver has to find nothing. With one, the values below are read without
    // asking again, so the result must be reached throughout the stretch.
    if (!reached(budgets.front(), result)) return targets;
    const std::size_t n = budgets.size();
    // The last index is n - 2 because each value is paired with the next; there must be at least
    // two budgets. For the 4001 budgets of a stretch the indexes are 0, 1000, 2000 and 3999.
    for (const std::size_t i : {std::size_t{0}, n / 4, n / 2, n - 2}) {
        const double value = budgets[i][result], next = budgets[i + 1][result];
        // The third target is the next double above the value, which shows whether distances are
        // compared exactly. The fourth misses by less than half a cent.
        targets.insert(targets.end(), {value, (value + next) / 2, std::nextafter(value, inf), value - 0.004});
    }
    // The last value has so far served only as a neighbour, so it is added as a target of its own.
    targets.push_back(budgets.back()[result]);
    return targets;
}

TEST(SolveFor, bisects_the_whole_group_costs_as_trying_every_position_would_on_every_result) {
    constexpr std::int32_t kWidth = 4000;
    for (const SolveBase& base : wholeGroupCostBases())
        for (const int slot : {Slot::facRep, Slot::fuel, Slot::labor, Slot::depr}) {
            const InputSpec& input = kInputs[static_cast<std::size_t>(slot)];
            // A base beyond the bar is brought to its end here, so that the middle stretch can be
            // laid around it. The tie rule below still gets the position as it was.
            const std::int32_t at = input.clamp(base.positions[static_cast<std::size_t>(slot)]);
            // Stretches at both ends of the bar and around the base, each solved on its own.
            for (const std::int32_t first :
                 {input.min, std::clamp(at - kWidth / 2, input.min, input.max - kWidth), input.max - kWidth}) {
                // Both ends belong to the stretch, which makes 4001 positions. Around a repair
                // cost of 250000 it runs from 248000 to 252000; around a base at the start of the
                // bar it is the same as the first stretch.
                const std::int32_t last = first + kWidth;
                std::vector<BudgetResult> budgets;
                // One set of values is changed in place, a single input at a time. The budgets are
                // kept, so that all results and targets can be tried against them without
                // calculating again.
                CalculationValues values(base.positions);
                for (std::int32_t p = first; p <= last; ++p) {
                    values.set(slot, p);
                    budgets.push_back(computeBudget(values));
                }
                for (int r = 0; r < kResultCount; ++r) {
                    const Result result = static_cast<Result>(r);
                    for (const double target : targetsFor(result, budgets)) {
                        // If no budget of the stretch reaches the result, this stays empty, and
                        // the solver has to return nothing too.
                        Closest closest(result, target, base.positions[static_cast<std::size_t>(slot)]);
                        for (std::int32_t p = first; p <= last; ++p)
                            closest.offer(p, budgets[static_cast<std::size_t>(p - first)]);
                        ASSERT_EQ(solveForWithin(base.positions, slot, result, target, first, last), closest.position())
                            << base.what << "; " << input.stem << " from " << first << " to " << last << "; "
                            << kResultNames[static_cast<std::size_t>(r)].key << " = " << target;
                    }
                }
            }
        }
}

// One sweep over every position of a bar serves every result and target at once.
struct Sweep {
    const char* what;
    Positions base;
    int slot;
};

// The base must reach every result both where it stands and far along the bar, because the targets
// are made from those values without asking whether they were reached.
void expectSolvedAsTheSweepFinds(const Sweep& sweep) {
    const InputSpec& input = kInputs[static_cast<std::size_t>(sweep.slot)];
    const std::int64_t from = sweep.base[static_cast<std::size_t>(sweep.slot)];
    CalculationValues values(sweep.base);
    // Each call sets the input before calculating, so calls may come in any order although they
    // share the values.
    const auto budgetAt = [&](std::int32_t p) {
        values.set(sweep.slot, p);
        return computeBudget(values);
    };
    // Halfway between two neighbours far from the base; a value met on the way; beyond all.
    const std::int32_t far = input.max / 3 + 17;
    // A base beyond the bar is calculated at the nearer end, while the comparison below keeps its
    // real position for settling ties.
    const BudgetResult atFar = budgetAt(far), afterFar = budgetAt(far + 1), atBase = budgetAt(input.clamp(from));
    std::vector<std::pair<Result, double>> questions;
    for (int r = 0; r < kResultCount; ++r) {
        const Result result = static_cast<Result>(r);
        questions.emplace_back(result, (atFar[result] + afterFar[result]) / 2);
        questions.emplace_back(result, atBase[result] + 250);
        questions.emplace_back(result, -1e9);
    }
    // Kept in the order of the questions: the entry at q collects the answer to question q.
    std::vector<Closest> closest;
    for (const auto& [result, target] : questions) closest.emplace_back(result, target, from);
    // Each result looked up once a position, not once a question.
    std::array<std::optional<double>, kResultCount> reachedValues;
    for (std::int32_t p = input.min; p <= input.max; ++p) {
        const BudgetResult budget = budgetAt(p);
        for (int r = 0; r < kResultCount; ++r) {
            const Result result = static_cast<Result>(r);
            reachedValues[static_cast<std::size_t>(r)] =
                reached(budget, result) ? std::optional<double>(budget[result]) : std::nullopt;
        }
        // The condition asks whether there is a value, not whether it differs from zero, so a
        // result of 0 is still offered.
        for (Closest& c : closest)
            if (const std::optional<double>& value = reachedValues[static_cast<std::size_t>(c.result())])
                c.offerValue(p, *value);
    }
    // A failure does not stop the loop, so one long sweep reports all the questions the solver got
    // wrong.
    for (std::size_t q = 0; q < questions.size(); ++q)
        EXPECT_EQ(solveFor(sweep.base, sweep.slot, questions[q].first, questions[q].second), closest[q].position())
            << sweep.what << "; " << kResultNames[static_cast<std::size_t>(questions[q].first)].key << " = "
            << questions[q].second;
}

TEST(SolveFor, over_the_whole_bar_of_depreciation_agrees_with_trying_every_position_on_every_result) {
    expectSolvedAsTheSweepFinds({"the 2026 purchase", testing::kMarket2026Positions, Slot::depr});
    // With the base above the bar, equally close positions must be settled in favour of the
    // highest one.
    expectSolvedAsTheSweepFinds({"one head, from beyond the bar",
                                 with(with(testing::kMarket2026Positions, Slot::noAn, 1), Slot::depr, 20000000),
                                 Slot::depr});
}

// A sweep over 100,000,001 positions takes ten seconds and more a bar: run this with
// --gtest_also_run_disabled_tests after a change to the solver or the budget.
TEST(SolveFor, DISABLED_over_the_whole_bar_of_the_three_largest_costs_agrees_with_trying_every_position) {
    for (const int slot : {Slot::facRep, Slot::fuel, Slot::labor})
        expectSolvedAsTheSweepFinds({"the 2026 purchase", testing::kMarket2026Positions, slot});
}

TEST(SolveForWithin, cuts_the_stretch_to_the_bar_and_finds_nothing_outside_it) {
    const Positions base = testing::kMarket2026Positions;
    // The stretch from -50 is cut to start at 0. No labor cost brings such a return, and the
    // return is highest without any, so the lower end wins. In the next line a hugely negative
    // target pulls to the upper end of the bar instead.
    EXPECT_EQ(solveForWithin(base, Slot::labor, Result::NetReturn, 1e9, -50, 10), 0);
    EXPECT_EQ(solveForWithin(base, Slot::labor, Result::NetReturn, -1e9, 99999990, 200000000), 100000000);
    EXPECT_EQ(solveForWithin(base, Slot::pasDays, Result::TotalDays, 1000, 0, 400), 365);
    // A stretch wholly above the bar, and one whose ends are the wrong way round, hold no
    // positions. That gives an empty answer, not an error.
    EXPECT_EQ(solveForWithin(base, Slot::labor, Result::NetReturn, 0, 100000001, 100000005), std::nullopt);
    EXPECT_EQ(solveForWithin(base, Slot::pasDays, Result::TotalDays, 0, 10, 5), std::nullopt);
    EXPECT_THROW(solveForWithin(base, Slot::labor, Result::NetReturn, std::nan(""), 0, 10), Error);
}

TEST(EvenlySpacedPositions, convert_each_value_as_a_typed_one_and_hit_both_ends) {
    // Nine values leave eight gaps: 16 / 8 is $2, or 200 positions.
    EXPECT_EQ(evenlySpacedPositions(Slot::purchPrice, 77, 93, 9),
              (std::vector<std::int32_t>{7700, 7900, 8100, 8300, 8500, 8700, 8900, 9100, 9300}));
    // 0.125 lb steps: ties to even as a typed value, 0.125 -> 12, 0.375 -> 38.
    EXPECT_EQ(evenlySpacedPositions(Slot::pasCustChg, 0, 0.5, 5), (std::vector<std::int32_t>{0, 12, 25, 38, 50}));
    EXPECT_EQ(evenlySpacedPositions(Slot::sellPrice, 120, 100, 3), (std::vector<std::int32_t>{12000, 11000, 10000}));
    // The bar of this input starts at 1, so 0 is clamped to it and meets the second value, 0.01.
    // Duplicates stay in the list, which keeps the count that was asked for.
    EXPECT_EQ(evenlySpacedPositions(Slot::penGain, 0, 0.02, 3), (std::vector<std::int32_t>{1, 1, 2}));
    // One value cannot hit both ends, so at least two are needed.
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
    // Nine values reach four steps to either side: 8500 less and plus 4 * 200 is 7700 and 9300. A
    // range that would leave the bar is moved, not shortened: from no tax it runs eight steps of
    // 50 up to 400. Of ten values around 100 pen days in steps of 15, four lie below and five
    // above, hence 40 to 175. A price of 200000 is first clamped to 100000, then the range moves
    // down by a step.
    const Case cases[] = {
        {"$2/cwt around $85", Slot::purchPrice, 8500, 9, 7700, 9300},
        {"$2/cwt around $75", Slot::sellPrice, 7500, 9, 6700, 8300},
        {"25 lb around 475 lb", Slot::purchWt, 475, 9, 375, 575},
        {"no tax: moved up to start at zero", Slot::tax, 0, 9, 0, 400},
        {"100000 head: moved down to end at the top", Slot::noAn, 100000, 9, 99800, 100000},
        {"an even count lies half a step low", Slot::penDays, 100, 10, 40, 175},
        {"101 values do not fit: cut to the whole range", Slot::pasCustChg, 0, 101, 0, 500},
        {"a position beyond the bar is clamped first", Slot::purchPrice, 200000, 3, 99600, 100000},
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
        // The ends go through displayed values and back to positions, so this also checks that the
        // division and the conversion lose nothing.
        const std::vector<std::int32_t> positions =
            evenlySpacedPositions(input.slot, static_cast<double>(range.first) / input.displayDivisor,
                                  static_cast<double>(range.last) / input.displayDivisor, 9);
        // Values that rounded or clamped to the same position would fall together in the set and
        // lower its size.
        EXPECT_EQ(std::set<std::int32_t>(positions.begin(), positions.end()).size(), 9u) << input.stem;
    }
}

TEST(RoundWhatIfStep, is_1_2_2_5_or_5_times_a_power_of_ten_and_a_whole_number_of_positions) {
    struct Case {
        const char* what;
        int slot;
        double wanted, step;
    };
    // Nearness is a ratio, not a difference: 3 / 2.5 is 1.2 but 5 / 3 is about 1.67, so 3 becomes
    // 2.5; 20 / 15 is less than 15 / 10, so 15 becomes 20. Steps that are no whole number of
    // positions are passed over, which takes 2.4 head to 2 although 2.5 is closer. Pen days have a
    // step of 15 of their own, made round to 20.
    const Case cases[] = {
        {"$2/cwt stays", Slot::purchPrice, 2, 2},
        {"$3 goes to the nearer by ratio", Slot::purchPrice, 3, 2.5},
        {"$1.59 goes up to $2", Slot::purchPrice, 1.59, 2},
        {"15 days is between 10 and 20: nearer 20 by ratio", Slot::pasDays, 15, 20},
        {"a day is the least step of days", Slot::pasDays, 0.3, 1},
        {"cents of a price", Slot::purchPrice, 0.004, 0.01},
        {"2.5 head is no whole head", Slot::noAn, 2.4, 2},
        {"0.05 $/hd/day", Slot::pasCustChg, 0.05, 0.05},
        {"nothing typed: the input's own step, made round", Slot::penDays, 0, 20},
        {"not a number: the same", Slot::purchWt, std::nan(""), 25},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(roundWhatIfStep(c.slot, c.wanted), c.step) << c.what;
    // Every input's own step reads as a round step of whole positions.
    for (const InputSpec& input : kInputs) {
        const double step = roundWhatIfStep(input.slot, input.whatIfStep);
        const double positions = step * input.displayDivisor;
        EXPECT_EQ(positions, std::round(positions)) << input.stem;
        // A step of less than one position would repeat values in the grid.
        EXPECT_GE(positions, 1) << input.stem;
    }
    EXPECT_THROW(roundWhatIfStep(kInputCount, 1), Error);
}

TEST(RoundWhatIfRange, centres_on_the_nearest_multiple_of_the_step_and_stays_in_the_bar_range) {
    struct Case {
        const char* what;
        int slot;
        std::int32_t position;
        int count;
        double step;
        std::int32_t first, last;
    };
    // The position is first rounded to a multiple of the step. 8500 / 200 is 42.5, which goes up
    // to 43, so the centre is 8600 and four steps either way give 7800 and 9400. 10071 / 50 is
    // about 201.4, so the centre is 10050. Of four values one lies below the centre and two above.
    // A step of 30 lb becomes 25, which puts 480 at 475 and the ends at 450 and 500.
    const Case cases[] = {
        {"$85 in $2 steps: a tie goes up", Slot::purchPrice, 8500, 9, 2, 7800, 9400},
        {"$100.71 in $2 steps: round values around $100", Slot::purchPrice, 10071, 9, 2, 9200, 10800},
        {"$100.71 in $0.50 steps", Slot::purchPrice, 10071, 5, 0.5, 9950, 10150},
        {"an even count has the extra value above", Slot::purchPrice, 8500, 4, 5, 8000, 9500},
        {"no tax: moved up by whole steps", Slot::tax, 0, 9, 0.5, 0, 400},
        {"100000 head: moved down by whole steps", Slot::noAn, 100000, 9, 25, 99800, 100000},
        {"101 values do not fit: cut to the whole range", Slot::pasCustChg, 0, 101, 0.05, 0, 500},
        {"a step that is no round step is made round first", Slot::purchWt, 480, 3, 30, 450, 500},
    };
    for (const Case& c : cases) {
        const PositionRange range = roundWhatIfRange(c.slot, c.position, c.count, c.step);
        EXPECT_EQ(range.first, c.first) << c.what;
        EXPECT_EQ(range.last, c.last) << c.what;
    }
    EXPECT_THROW(roundWhatIfRange(Slot::tax, 0, 1, 1), Error);
}

TEST(Csv, numbers_read_back_exactly_and_fields_are_quoted_only_when_needed) {
    // The text must give back the very same double, with no tolerance. The list includes a value
    // that needs 16 digits and the smallest positive double.
    for (double value : {0.1, -86.93, 1e21, 716.5925000000001, 5e-324, 0.0})
        EXPECT_EQ(std::strtod(shortestNumber(value).c_str(), nullptr), value) << shortestNumber(value);
    EXPECT_EQ(shortestNumber(85), "85");
    // A comma, a quote or a line break puts a field in quotes, and a quote inside is doubled. The
    // last field is empty and stays bare, so the record ends in a comma before its line end.
    EXPECT_EQ(csvRecord({"plain", "a,b", "say \"hi\"", "two\nlines", ""}),
              "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\r\n");
}
}  // namespace
}  // namespace gainwise
