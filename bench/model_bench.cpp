// One full recalculation (all twelve texts and the date) and one typed-text conversion:
// the window runs the first twice per keystroke and 42 times at start-up.
#include <benchmark/benchmark.h>

#include "model/inputs.h"
#include "model/model.h"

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

}  // namespace
