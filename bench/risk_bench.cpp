// The risk engine with six uncertain inputs and one correlation, on two threads: the figures at
// 100,000 and 1,000,000 trials (goals: 50 ms and 500 ms on a 2-core machine), then the tornado
// and the risk-rated prices on their own; the same run with six protections of a market plan.
#include <benchmark/benchmark.h>

#include "model/market_plan.h"
#include "model/risk.h"
#include "model/risk_prices.h"

namespace {

using namespace gainwise;

RiskSetup sixInputs(int trials) {
    RiskSetup setup;
    setup.inputs = {
        {Slot::sellPrice, {DistributionShape::Normal, 80, 7, 0}},
        {Slot::purchWt, {DistributionShape::Triangular, 425, 475, 550}},
        {Slot::pasGain, {DistributionShape::Triangular, 1.2, 1.75, 2.2}},
        {Slot::penGain, {DistributionShape::Normal, 2.25, 0.25, 0}},
        {Slot::penFeed, {DistributionShape::Uniform, 65, 100, 0}},
        {Slot::death, {DistributionShape::Triangular, 0, 2, 6}},
    };
    setup.correlations = {{Slot::sellPrice, Slot::penFeed, 0.3}};
    setup.trials = trials;
    setup.seed = 20261216;
    return setup;
}

RiskRunOptions onThreads(const benchmark::State& state) {
    RiskRunOptions options;
    options.threads = static_cast<int>(state.range(1));
    return options;
}

void BM_RiskFigures(benchmark::State& state) {
    const RiskSetup setup = sixInputs(static_cast<int>(state.range(0)));
    const RiskRunOptions options = onThreads(state);
    for (auto _ : state) benchmark::DoNotOptimize(runRisk(setup, options));
}
BENCHMARK(BM_RiskFigures)
    ->Args({100'000, 2})
    ->Args({1'000'000, 2})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RiskTornado(benchmark::State& state) {
    const RiskSetup setup = sixInputs(10'000);
    for (auto _ : state) benchmark::DoNotOptimize(tornado(setup));
}
BENCHMARK(BM_RiskTornado)->Unit(benchmark::kMicrosecond);

void BM_RiskRatedPrices(benchmark::State& state) {
    const RiskSetup setup = sixInputs(static_cast<int>(state.range(0)));
    const RiskRunOptions options = onThreads(state);
    for (auto _ : state) benchmark::DoNotOptimize(riskRatedPrices(setup, 70, options));
}
BENCHMARK(BM_RiskRatedPrices)->Args({100'000, 2})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same six inputs on one thread, without a plan, with a plan that protects nothing, and with six
// protections (two of each kind) over the same trials (goal: at most 1.5 times the plain run).
RiskSetup planned(int protections) {
    using namespace std::chrono;
    RiskSetup setup = sixInputs(100'000);
    MarketPlan plan;
    plan.purchaseDate = year{2026} / October / 20;
    plan.expectedBasis = -2;
    for (int k = 0; k < protections; ++k) {
        Protection p;
        p.name = "protection " + std::to_string(k);
        p.kind = k % 3 == 0 ? ProtectionKind::Futures : k % 3 == 1 ? ProtectionKind::Put : ProtectionKind::Lrp;
        p.contracts = 1;
        p.price = 82;
        p.strike = 78;
        p.premium = 2.5;
        p.commission = 20;
        p.cattle = CattleType::Steers;
        p.targetWeight = 850;
        p.coveragePrice = 78;
        p.expectedEndingValue = 80;
        p.costPerCwt = 1.8;
        plan.protection.push_back(p);
    }
    setup.pricing.emplace(plan, setup.base, year{2026} / October / 20);
    return setup;
}

void BM_RiskProtections(benchmark::State& state) {
    const int protections = static_cast<int>(state.range(0));
    const RiskSetup setup = protections < 0 ? sixInputs(100'000) : planned(protections);
    RiskRunOptions options;
    options.threads = 1;
    for (auto _ : state) benchmark::DoNotOptimize(runRisk(setup, options));
}
BENCHMARK(BM_RiskProtections)->Arg(-1)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
