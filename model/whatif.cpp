#include "model/whatif.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "model/calculation_values.h"
#include "model/inputs.h"
#include "model/monotone_search.h"

namespace gainwise {
namespace {

const InputSpec& inputAt(int slot) {
    if (slot < 0 || slot >= kInputCount) throw Error("There is no input in slot " + std::to_string(slot));
    return kInputs[static_cast<std::size_t>(slot)];
}

// Facility repair, fuel, labor and depreciation are totals for the group: they enter the budget
// only through one quotient by the number of animals, (facRep + labor + fuel) / noAn and
// depr / noAn, a share per head that the later steps add or subtract, multiply by a factor
// that is not negative, or divide by a divisor that does not hold them. Each of these steps
// keeps the order of its operands after rounding too, so every result is monotone in each of
// the four, and their 10,000,001 to 100,000,001 positions can be searched by bisection.
bool isWholeGroupCost(int slot) {
    return slot == Slot::facRep || slot == Slot::fuel || slot == Slot::labor || slot == Slot::depr;
}

}  // namespace

std::vector<BudgetResult> budgetGrid(const Positions& base, int rowSlot, std::span<const std::int32_t> rowPositions,
                                     int columnSlot, std::span<const std::int32_t> columnPositions) {
    return budgetGrid(base, rowSlot, rowPositions, columnSlot, columnPositions, nullptr);
}

std::vector<BudgetResult> budgetGrid(const Positions& base, int rowSlot, std::span<const std::int32_t> rowPositions,
                                     int columnSlot, std::span<const std::int32_t> columnPositions,
                                     const SalePricing* pricing) {
    const InputSpec& rowInput = inputAt(rowSlot);
    const InputSpec& columnInput = inputAt(columnSlot);
    if (rowSlot == columnSlot) throw Error("The rows and the columns must vary different inputs");

    std::vector<BudgetResult> cells;
    cells.reserve(rowPositions.size() * columnPositions.size());
    CalculationValues values(base);
    for (std::int32_t rowPosition : rowPositions) {
        values.set(rowSlot, rowInput.clamp(rowPosition));
        for (std::int32_t columnPosition : columnPositions) {
            values.set(columnSlot, columnInput.clamp(columnPosition));
            cells.push_back(computeBudget(values, pricing));
        }
    }
    return cells;
}

std::optional<std::int32_t> solveFor(const Positions& base, int slot, Result result, double target) {
    return solveFor(base, slot, result, target, nullptr);
}

std::optional<std::int32_t> solveFor(const Positions& base, int slot, Result result, double target,
                                     const SalePricing* pricing) {
    const InputSpec& input = inputAt(slot);
    return solveForWithin(base, slot, result, target, input.min, input.max, pricing);
}

std::optional<std::int32_t> solveForWithin(const Positions& base, int slot, Result result, double target,
                                           std::int32_t first, std::int32_t last, const SalePricing* pricing) {
    const InputSpec& input = inputAt(slot);
    if (std::isnan(target)) throw Error("The target is not a number");
    first = std::max(first, input.min);
    last = std::min(last, input.max);
    if (first > last) return std::nullopt;
    const std::int64_t from = base[static_cast<std::size_t>(slot)];
    CalculationValues values(base);
    const auto budgetAt = [&](std::int32_t position) {
        values.set(slot, position);
        return computeBudget(values, pricing);
    };

    if (isWholeGroupCost(slot)) {
        // No divisor of the budget holds these inputs, so a result is reached at every position
        // or at none.
        if (!reached(budgetAt(first), result)) return std::nullopt;
        return closestOnMonotone(first, last, from, target,
                                 [&](std::int32_t position) { return budgetAt(position)[result]; });
    }

    // Every position is tried: several results are not monotone in these inputs (the days),
    // and only a full sweep agrees with "closest" to the last bit. Positions run upwards, so
    // of two equally good ones the lower is met first and kept.
    std::optional<std::int32_t> best;
    double bestDistance = 0;
    std::int64_t bestFromBase = 0;
    for (std::int64_t position = first; position <= last; ++position) {
        const BudgetResult budget = budgetAt(static_cast<std::int32_t>(position));
        if (!reached(budget, result)) continue;
        const double distance = std::fabs(budget[result] - target);
        const std::int64_t fromBase = std::llabs(position - from);
        if (!best || distance < bestDistance || (distance == bestDistance && fromBase < bestFromBase)) {
            best = static_cast<std::int32_t>(position);
            bestDistance = distance;
            bestFromBase = fromBase;
        }
    }
    return best;
}

std::vector<std::int32_t> evenlySpacedPositions(int slot, double first, double last, int count) {
    const InputSpec& input = inputAt(slot);
    if (count < 2) throw Error("A range needs at least two values");
    std::vector<std::int32_t> positions;
    positions.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // lerp gives `first` and `last` exactly at the ends.
        const double value = std::lerp(first, last, static_cast<double>(i) / (count - 1));
        positions.push_back(input.clamp(positionFromValue(value, input.displayDivisor)));
    }
    return positions;
}

PositionRange defaultWhatIfRange(int slot, std::int32_t position, int count) {
    const InputSpec& input = inputAt(slot);
    if (count < 2) throw Error("A range needs at least two values");
    const std::int64_t step = std::max<std::int64_t>(1, positionFromValue(input.whatIfStep, input.displayDivisor));
    const std::int64_t span = step * (count - 1);
    std::int64_t first = std::int64_t{input.clamp(position)} - step * ((count - 1) / 2);
    first = std::max<std::int64_t>(input.min, std::min<std::int64_t>(first, std::int64_t{input.max} - span));
    const std::int64_t last = std::min<std::int64_t>(input.max, first + span);
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
}

namespace {

// A round step in bar positions: 1, 2, 2.5 or 5 x 10^n box units, a whole number of positions.
struct RoundStep {
    double value;  // in box units
    std::int64_t positions;
};

// Every round step of the input, smallest first, from one position up to its bar's whole range.
std::vector<RoundStep> roundSteps(const InputSpec& input) {
    std::vector<RoundStep> steps;
    const std::int64_t range = std::max<std::int64_t>(1, std::int64_t{input.max} - input.min);
    for (int exponent = -6; exponent <= 9; ++exponent)
        for (const int mantissa : {10, 20, 25, 50}) {
            // mantissa / 10 x 10^exponent box units, in positions: exact when it is whole.
            const long double positions =
                static_cast<long double>(mantissa) * input.displayDivisor * std::pow(10.0L, exponent - 1);
            const long double whole = std::round(positions);
            if (whole < 1 || std::fabs(positions - whole) > 1e-9L * whole) continue;
            if (whole > range && !steps.empty()) return steps;
            steps.push_back({static_cast<double>(whole) / input.displayDivisor, static_cast<std::int64_t>(whole)});
        }
    return steps;
}

RoundStep nearestRoundStep(const InputSpec& input, double wanted) {
    if (!(wanted > 0) || !std::isfinite(wanted)) wanted = input.whatIfStep;
    const std::vector<RoundStep> steps = roundSteps(input);
    RoundStep best = steps.front();
    for (const RoundStep& step : steps)
        if (std::fabs(std::log(step.value / wanted)) <= std::fabs(std::log(best.value / wanted))) best = step;
    return best;
}

}  // namespace

double roundWhatIfStep(int slot, double wanted) { return nearestRoundStep(inputAt(slot), wanted).value; }

PositionRange roundWhatIfRange(int slot, std::int32_t position, int count, double step) {
    const InputSpec& input = inputAt(slot);
    if (count < 2) throw Error("A range needs at least two values");
    const std::int64_t size = nearestRoundStep(input, step).positions;
    const std::int64_t at = input.clamp(position);
    // The multiple of the step nearest the value (a tie upwards).
    const std::int64_t centre = (at >= 0 ? (at + size / 2) / size : -((-at + (size - 1) / 2) / size)) * size;
    const std::int64_t span = size * (count - 1);
    std::int64_t first = centre - size * ((count - 1) / 2);
    if (first < input.min) first += (input.min - first + size - 1) / size * size;  // the lowest multiple in range
    if (first + span > input.max) first -= (first + span - input.max + size - 1) / size * size;
    first = std::max<std::int64_t>(first, input.min);
    const std::int64_t last = std::min<std::int64_t>(input.max, first + span);
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
}

bool targetReached(const Positions& base, int slot, std::int32_t position, Result result, double target,
                   const SalePricing* pricing) {
    const InputSpec& input = inputAt(slot);
    CalculationValues values(base);
    values.set(slot, position);
    const BudgetResult at = computeBudget(values, pricing);
    if (!reached(at, result)) return false;
    const double value = at[result];
    if (value == target) return true;
    for (const std::int64_t neighbour : {std::int64_t{position} - 1, std::int64_t{position} + 1}) {
        if (neighbour < input.min || neighbour > input.max) continue;
        values.set(slot, static_cast<std::int32_t>(neighbour));
        const BudgetResult beside = computeBudget(values, pricing);
        if (!reached(beside, result)) continue;  // a fault is on no side of the target
        const double other = beside[result];
        if (value < target ? other >= target : value > target && other <= target) return true;
    }
    return false;
}

}  // namespace gainwise
