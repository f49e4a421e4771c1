// What-if questions on the budget: a grid of budgets over two inputs, and the position of one
// input that brings a result closest to a target. No Qt here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/budget.h"
#include "model/model.h"

namespace gainwise {

// One budget per pair of positions, row-major: cell r * columnPositions.size() + c is the
// budget of `base` with rowSlot at rowPositions[r] and columnSlot at columnPositions[c].
// A position outside its bar's range is clamped to it, as the bar clamps a request.
// rowSlot == columnSlot, or a slot outside 0..26, throws gainwise::Error. `base` is used as given.
std::vector<BudgetResult> budgetGrid(const Positions& base, int rowSlot, std::span<const std::int32_t> rowPositions,
                                     int columnSlot, std::span<const std::int32_t> columnPositions);
// The same with every sale priced by a market plan (null: as above).
std::vector<BudgetResult> budgetGrid(const Positions& base, int rowSlot, std::span<const std::int32_t> rowPositions,
                                     int columnSlot, std::span<const std::int32_t> columnPositions,
                                     const SalePricing* pricing);

// Among all positions of `slot` within its bar's range (every other slot as in `base`), the one
// at which `result` is reached without a fault and comes closest to `target` (smallest
// |value - target| in double); a tie goes to the position nearest base[slot], then to the lower.
// std::nullopt when no position reaches `result`. A slot outside 0..26 throws gainwise::Error;
// `base` is used as given.
// Exact and quick over every bar: the four totals for the whole group (facRep, fuel, labor,
// depr), in which every result is monotone, by bisection; every other bar, with at most
// 100,001 positions, by trying each position.
std::optional<std::int32_t> solveFor(const Positions& base, int slot, Result result, double target);
// The same with every sale priced by a market plan (null: as above). The four totals stay
// monotone: a plan prices by weight and date, which they do not move.
std::optional<std::int32_t> solveFor(const Positions& base, int slot, Result result, double target,
                                     const SalePricing* pricing);

// As solveFor, over the positions first..last of the slot only, cut to its bar's range;
// std::nullopt also when nothing of that stretch lies in the range.
std::optional<std::int32_t> solveForWithin(const Positions& base, int slot, Result result, double target,
                                           std::int32_t first, std::int32_t last, const SalePricing* pricing = nullptr);

// True when the budget got as far as `result` before any fault.
inline bool reached(const BudgetResult& budget, Result result) {
    return static_cast<int>(result) < budget.resultsReached;
}

// Whether `position` of `slot` (every other slot as in `base`) truly reaches `target` for
// `result`, rather than only coming closest to it: its result equals the target, or it and one
// of its neighbours within the bar's range (position - 1, position + 1), neither faulting before
// `result`, give results on opposite sides of the target (a neighbour may meet the target
// exactly). False when the budget at `position` itself faults before `result`, or the target is
// not a number. A slot outside 0..26 throws gainwise::Error; `base` is used as given.
bool targetReached(const Positions& base, int slot, std::int32_t position, Result result, double target,
                   const SalePricing* pricing = nullptr);

// The most values along one side of a What-if grid, as the window's grid offers them: 101 x 101
// cells is already more than anyone reads, and a command-line grid of 100,001 x 100,001 wrote
// 2.9 GB.
inline constexpr int kMostWhatIfValues = 101;

// `count` values evenly spaced from `first` to `last` (both included; count >= 2), each turned
// into a position of the input in `slot` as a typed value is (extended precision, ties to
// even), then clamped to the bar's range. Throws gainwise::Error for a bad slot or count < 2.
std::vector<std::int32_t> evenlySpacedPositions(int slot, double first, double last, int count);

// The first and last positions of a what-if table's `count` values (count >= 2) for the input
// in `slot`: its what-if step apart, centred on `position` (half a step low when `count` is
// even), and moved as a whole into the bar's range when the centre lies near an end (cut to
// that range when it is too narrow for them). Throws gainwise::Error for a bad slot or count.
struct PositionRange {
    std::int32_t first, last;
};
PositionRange defaultWhatIfRange(int slot, std::int32_t position, int count);

// The round step of a what-if axis nearest `wanted` (by ratio; a tie goes to the larger): 1, 2,
// 2.5 or 5 x 10^n in the units of the input's box, and a whole number of its bar's positions
// (so never below one position). A `wanted` that is not a positive number gives the input's own
// step made round. Throws gainwise::Error for a bad slot.
double roundWhatIfStep(int slot, double wanted);

// A what-if axis of `count` values (count >= 2) `step` apart, a round step as roundWhatIfStep
// gives: every value a multiple of the step, centred on the multiple nearest `position` (the
// extra value above it when `count` is even), moved by whole steps into the bar's range when the
// centre lies near an end, and cut to that range when it is too narrow for them. Throws
// gainwise::Error for a bad slot or count.
PositionRange roundWhatIfRange(int slot, std::int32_t position, int count, double step);

}  // namespace gainwise
