// One full recalculation (all twelve texts and the date) and one typed-text conversion:
// the window runs the first twice per keystroke and 42 times at start-up. Then the What-if
// grid at its largest and solving over every bar.
#include <benchmark/benchmark.h>

#include <string>

#include "model/inputs.h"
#include "model/model.h"
#include "model/whatif.h"
#include "tests/storage/market_2026.h"

namespace {

void BM_RecalculateStartupScenario(benchmark::State& state) {
    const gainwise::Positions positions = gainwise::startupPositions();
    const gainwise::FormatSettings settings;
    for (auto _ : state) benchmark::DoNotOptimize(gainwise::budgetTexts(positions, settings));
}
BENCHMARK(BM_RecalculateStartupScenario);

void BM_TypedTextToPosition(benchmark::State& state) {
    const gainwise::FormatSettings settings;
    for (auto _ : state) {
        double value = gainwise::textToFloat("85.5", settings);
        benchmark::DoNotOptimize(gainwise::positionFromValue(value, 100));
    }
}
BENCHMARK(BM_TypedTextToPosition);

void BM_DisplayText(benchmark::State& state) {
    const gainwise::FormatSettings settings;
    for (auto _ : state) benchmark::DoNotOptimize(gainwise::displayText(8550, 100, settings));
}
BENCHMARK(BM_DisplayText);

// The What-if grid at its largest: 101 x 101 budgets.
void BM_BudgetGrid101x101(benchmark::State& state) {
    using namespace gainwise;
    const std::vector<std::int32_t> rows = evenlySpacedPositions(Slot::purchPrice, 35, 135, 101);
    const std::vector<std::int32_t> columns = evenlySpacedPositions(Slot::sellPrice, 20, 120, 101);
    for (auto _ : state)
        benchmark::DoNotOptimize(budgetGrid(startupPositions(), Slot::purchPrice, rows, Slot::sellPrice, columns));
}
BENCHMARK(BM_BudgetGrid101x101)->Unit(benchmark::kMillisecond);

// A recalculation at today's prices: wider amounts to format ("$2,210.11").
void BM_RecalculateMarket2026(benchmark::State& state) {
    const gainwise::FormatSettings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(gainwise::budgetTexts(gainwise::testing::kMarket2026Positions, settings));
}
BENCHMARK(BM_RecalculateMarket2026);

// Solving over each bar in turn (the argument is its slot), from the 2026 purchase, for a net
// return of $50 a head: the bars of up to 100,001 positions try every one, the four totals for
// the group (facRep, fuel, depr, labor: up to 100,000,001 positions) are bisected.
void BM_SolveForOverEachBar(benchmark::State& state) {
    using namespace gainwise;
    const int slot = static_cast<int>(state.range(0));
    state.SetLabel(
        std::string(kInputs[static_cast<std::size_t>(slot)].stem) + ", " +
        std::to_string(kInputs[static_cast<std::size_t>(slot)].max - kInputs[static_cast<std::size_t>(slot)].min + 1) +
        " positions");
    for (auto _ : state) benchmark::DoNotOptimize(solveFor(testing::kMarket2026Positions, slot, Result::NetReturn, 50));
}
BENCHMARK(BM_SolveForOverEachBar)->DenseRange(0, gainwise::kInputCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace
