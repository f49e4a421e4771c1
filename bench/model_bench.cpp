// One full recalculation (all twelve texts and the date) and one typed-text conversion:
// the window runs the first twice per keystroke and 42 times at start-up. Then the What-if
// grid at its largest and solving over every bar.
#include <benchmark/benchmark.h>

#include <string>

#include "model/inputs.h"
#include "model/model.h"
#include "model/sale_date.h"
#include "model/sale_pricing.h"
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

// ---- market plans --------------------------------------------------------------------------

// The plan of the README's example: a $27/cwt slide per 100 lb above 800 lb and a seasonal index.
gainwise::SalePricing examplePricing() {
    using namespace std::chrono;
    gainwise::MarketPlan plan;
    plan.priceSlide = {gainwise::SlideKind::Dollars, 800, 27, 0, false, {}};
    plan.purchaseDate = year{2026} / October / 20;
    plan.seasonalIndex = std::array<double, 12>{1.02, 1.04, 1.06, 1.05, 1.03, 1.00, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98};
    return gainwise::SalePricing(plan, gainwise::testing::kMarket2026Positions, year{2026} / October / 20);
}

// One budget without a plan and with one (goal: at most 1.2 times as long).
void BM_BudgetWithoutPlan(benchmark::State& state) {
    const gainwise::Positions positions = gainwise::testing::kMarket2026Positions;
    for (auto _ : state) benchmark::DoNotOptimize(gainwise::computeBudget(positions, nullptr));
}
BENCHMARK(BM_BudgetWithoutPlan);

void BM_BudgetWithPlan(benchmark::State& state) {
    const gainwise::Positions positions = gainwise::testing::kMarket2026Positions;
    const gainwise::SalePricing pricing = examplePricing();
    for (auto _ : state) benchmark::DoNotOptimize(gainwise::computeBudget(positions, &pricing));
}
BENCHMARK(BM_BudgetWithPlan);

// The grid at its largest with the plan, against BM_BudgetGrid101x101 above.
void BM_BudgetGrid101x101WithPlan(benchmark::State& state) {
    using namespace gainwise;
    const std::vector<std::int32_t> rows = evenlySpacedPositions(Slot::purchPrice, 35, 135, 101);
    const std::vector<std::int32_t> columns = evenlySpacedPositions(Slot::sellPrice, 20, 120, 101);
    const SalePricing pricing = examplePricing();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            budgetGrid(startupPositions(), Slot::purchPrice, rows, Slot::sellPrice, columns, &pricing));
}
BENCHMARK(BM_BudgetGrid101x101WithPlan)->Unit(benchmark::kMillisecond);

// Every pen day from 0 to 365 with the plan, marginals and the best day (goal: at most 5 ms).
void BM_SaleDate0To365(benchmark::State& state) {
    const gainwise::SalePricing pricing = examplePricing();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            gainwise::saleDateTable(gainwise::testing::kMarket2026Positions, pricing, gainwise::Slot::penDays, 0, 365));
}
BENCHMARK(BM_SaleDate0To365)->Unit(benchmark::kMicrosecond);

}  // namespace
