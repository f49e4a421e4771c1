#include "model/risk.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "model/calculation_values.h"
#include "model/risk_sampling.h"

namespace gainwise {

using risk_detail::Dimension;
using risk_detail::inputAt;
using risk_detail::makeSampling;
using risk_detail::runChunks;
using risk_detail::Sampling;
using risk_detail::Sinks;

namespace {

// Type 7: linear interpolation between the order statistics around (n - 1) p.
template <std::size_t N>
std::array<std::optional<double>, N> percentilesOf(std::vector<double> values, const std::array<int, N>& levels) {
    std::array<std::optional<double>, N> out{};
    if (values.empty()) return out;
    const std::size_t n = values.size();
    std::size_t from = 0;
    for (std::size_t k = 0; k < N; ++k) {
        const double h = static_cast<double>(n - 1) * levels[k] / 100;
        const std::size_t low = static_cast<std::size_t>(h);
        std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(from),
                         values.begin() + static_cast<std::ptrdiff_t>(low), values.end());
        const double a = values[low];
        const double b =
            low + 1 < n ? *std::min_element(values.begin() + static_cast<std::ptrdiff_t>(low) + 1, values.end()) : a;
        out[k] = a + (h - static_cast<double>(low)) * (b - a);
        from = low;
    }
    return out;
}

std::optional<RiskRun> simulate(const Sampling& sampling, const RiskRunOptions& options) {
    const RiskSetup& setup = *sampling.setup;
    const std::size_t trials = static_cast<std::size_t>(setup.trials);
    std::vector<std::uint8_t> faulted(trials);
    RiskRun run;
    // Each trial writes its own place; the faulted ones are squeezed out afterwards.
    const bool chosenApart = setup.result != Result::NetReturn;
    run.netReturns.resize(trials);
    if (chosenApart) run.results.resize(trials);
    Sinks sinks{
        faulted.data(), run.netReturns.data(), chosenApart ? run.results.data() : nullptr, nullptr, nullptr, {}};
    if (options.keepDraws) {
        run.draws.assign(sampling.dims.size(), std::vector<double>(trials));
        for (std::vector<double>& draws : run.draws) sinks.draws.push_back(draws.data());
    }
    if (!runChunks(sampling, sinks, options)) return std::nullopt;

    RiskFigures& f = run.figures;
    f.trials = setup.trials;
    f.seed = setup.seed;
    f.result = setup.result;
    std::size_t kept = 0;
    for (std::size_t t = 0; t < trials; ++t) {
        if (faulted[t]) continue;
        run.netReturns[kept] = run.netReturns[t];
        if (chosenApart) run.results[kept] = run.results[t];
        ++kept;
    }
    f.faulted = static_cast<int>(trials - kept);
    run.netReturns.resize(kept);
    if (chosenApart)
        run.results.resize(kept);
    else
        run.results = run.netReturns;
    const std::size_t n = run.netReturns.size();
    if (n == 0) return run;

    std::size_t profits = 0, losses = 0;
    double lossSum = 0;
    for (const double r : run.netReturns) {
        if (r > 0) ++profits;
        if (r < 0) {
            ++losses;
            lossSum += r;
        }
    }
    f.probabilityOfProfit = static_cast<double>(profits) / static_cast<double>(n);
    if (losses > 0) f.meanLoss = lossSum / static_cast<double>(losses);
    double sum = 0;
    for (const double r : run.results) sum += r;
    const double mean = sum / static_cast<double>(n);
    f.mean = mean;
    if (n >= 2) {
        double squares = 0;
        for (const double r : run.results) squares += (r - mean) * (r - mean);
        f.sd = std::sqrt(squares / static_cast<double>(n - 1));
    }
    f.percentiles = percentilesOf(run.results, kRiskPercentiles);
    return run;
}

}  // namespace

double calculationValueOf(int slot, double boxValue) {
    const InputSpec& spec = inputAt(slot);
    if (spec.calcDivisor == spec.displayDivisor) return boxValue;
    // A value within a rounding of a position's box value is that position, divided as the bar's
    // position is divided; any other value is a real value, divided once.
    const double scaled = boxValue * spec.displayDivisor;
    const double position = std::rint(scaled);
    if (std::fabs(scaled - position) <= std::fabs(scaled) * 0x1p-51)
        return static_cast<double>(static_cast<long double>(position) / spec.calcDivisor);
    return boxValue / (spec.calcDivisor / spec.displayDivisor);
}

void checkRiskSetup(const RiskSetup& setup) { makeSampling(setup); }

std::uint64_t freshRiskSeed() {
    std::random_device device;
    const std::uint64_t high = device(), low = device();
    return ((high << 32) ^ low) % kRiskSeedLimit;
}

std::optional<RiskRun> runRisk(const RiskSetup& setup, const RiskRunOptions& options) {
    const Sampling sampling = makeSampling(setup);
    return simulate(sampling, options);
}

std::vector<TornadoBar> tornado(const RiskSetup& setup) {
    const Sampling sampling = makeSampling(setup);
    CalculationValues medians = sampling.base;
    for (const Dimension& dim : sampling.dims)
        medians.setValue(dim.slot, calculationValueOf(dim.slot, dim.distribution.quantile(0.5)));
    std::vector<TornadoBar> bars;
    for (const Dimension& dim : sampling.dims) {
        TornadoBar bar{dim.slot, dim.distribution.quantile(0.1), dim.distribution.quantile(0.9), {}, {}};
        for (auto [value, at] : {std::pair{bar.valueAtP10, &bar.atP10}, std::pair{bar.valueAtP90, &bar.atP90}}) {
            CalculationValues values = medians;
            values.setValue(dim.slot, calculationValueOf(dim.slot, value));
            const BudgetResult budget = computeBudget(values, setup.salePricing());
            if (budget.resultsReached > static_cast<int>(Result::NetReturn)) *at = budget[Result::NetReturn];
        }
        bars.push_back(bar);
    }
    std::stable_sort(bars.begin(), bars.end(),
                     [](const TornadoBar& a, const TornadoBar& b) { return a.swing() > b.swing(); });
    return bars;
}

}  // namespace gainwise
