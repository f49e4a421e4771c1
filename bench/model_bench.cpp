// One full recalculation (all twelve texts and the date) and one typed-text conversion:
// the window runs the first twice per keystroke and 42 times at start-up. Then the What-if
// grid and solving at their largest.
#include <benchmark/benchmark.h>

#include "model/inputs.h"
#include "model/model.h"
#include "model/whatif.h"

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

// Solving over the largest range: facility repair's 500,001 positions.
void BM_SolveForOver500001Positions(benchmark::State& state) {
    using namespace gainwise;
    for (auto _ : state) benchmark::DoNotOptimize(solveFor(startupPositions(), Slot::facRep, Result::NetReturn, -100));
}
BENCHMARK(BM_SolveForOver500001Positions)->Unit(benchmark::kMillisecond);

}  // namespace
