/*
 * Runs a budget over many random trials and reduces them to probabilities, means and percentiles.
 * makeSampling turns a setup into a checked Sampling, runChunks fills per-trial arrays through the
 * pointers in Sinks, and simulate then drops the faulted trials and hands the rest to spreadOf.
 * The tornado runs no trials: it computes the budget at chosen quantiles of each distribution. The
 * slot functions serve both the budget's inputs and the two market prices that come after them.
 */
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

// Puts at each of the sorted positions [lo, hi) (all within [first, last)) the value a full sort
// would put there: a selection at the middle position, then each side on its own. About
// n log(k) steps for k positions, where a selection for each position costs k n.
void selectOrderStatistics(std::vector<double>& values, std::size_t first, std::size_t last, const std::size_t* lo,
                           const std::size_t* hi) {
    // With no positions wanted on this side its values can stay unordered. This ends the
    // recursion.
    if (lo == hi) return;
    const std::size_t* middle = lo + (hi - lo) / 2;
    // Afterwards nothing left of *middle is greater and nothing right of it is smaller, so each
    // side can be handled alone. For positions 2, 5, 9 among 12 values, 5 is settled first, then 2
    // within [0, 5) and 9 within [6, 12).
    std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(first),
                     values.begin() + static_cast<std::ptrdiff_t>(*middle),
                     values.begin() + static_cast<std::ptrdiff_t>(last));
    selectOrderStatistics(values, first, *middle, lo, middle);
    selectOrderStatistics(values, *middle + 1, last, middle + 1, hi);
}

// Type 7: linear interpolation between the order statistics around (n - 1) p.
template <std::size_t N>
std::array<std::optional<double>, N> percentilesOf(std::vector<double> values, const std::array<int, N>& levels) {
    std::array<std::optional<double>, N> out{};
    // Must come before n - 1, which would wrap around for an unsigned zero.
    if (values.empty()) return out;
    const std::size_t n = values.size();
    std::array<double, N> h{};
    std::vector<std::size_t> positions;
    for (std::size_t k = 0; k < N; ++k) {
        // With n = 5 and level 10, h is 0.4, so the result lies 0.4 of the way from the smallest
        // value to the next.
        h[k] = static_cast<double>(n - 1) * levels[k] / 100;
        const std::size_t low = static_cast<std::size_t>(h[k]);
        positions.push_back(low);
        // Level 100, or a single value, lands on the last position, which has no upper neighbour.
        if (low + 1 < n) positions.push_back(low + 1);
    }
    // Nearby levels share positions when there are few values: with n = 5, levels 5 and 10 both
    // need 0 and 1. The selection needs them sorted and distinct, since a repeated position could
    // fall outside the side it is passed on to.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    selectOrderStatistics(values, 0, n, positions.data(), positions.data() + positions.size());
    for (std::size_t k = 0; k < N; ++k) {
        const std::size_t low = static_cast<std::size_t>(h[k]);
        const double a = values[low];
        // Without an upper neighbour b equals a, so the interpolation adds nothing.
        const double b = low + 1 < n ? values[low + 1] : a;
        out[k] = a + (h[k] - static_cast<double>(low)) * (b - a);
    }
    return out;
}

// The figures of a set of trials' values: the probability of a profit and the mean loss, and with
// `spread` the mean, sd and percentiles, and with `firstToo` the 1st percentile, chosen in the same
// selection.
struct Spread {
    std::optional<double> probabilityOfProfit, meanLoss, mean, sd, firstPercentile;
    std::array<std::optional<double>, kRiskPercentiles.size()> percentiles;
};

// The 1st percentile, then the figures' percentiles.
constexpr auto kFirstAndFiguresPercentiles = [] {
    // The 1 takes the first place and the copy fills the rest, so each figure's percentile sits
    // one index later here than in kRiskPercentiles. spreadOf relies on that when it splits the
    // result.
    std::array<int, kRiskPercentiles.size() + 1> levels{1};
    std::copy(kRiskPercentiles.begin(), kRiskPercentiles.end(), levels.begin() + 1);
    return levels;
}();

// Takes the values by reference and leaves their order alone; percentilesOf reorders its own copy.
// For no values every figure stays empty.
Spread spreadOf(const std::vector<double>& values, bool spread, bool firstToo = false) {
    Spread s;
    const std::size_t n = values.size();
    if (n == 0) return s;
    std::size_t profits = 0, losses = 0;
    double lossSum = 0;
    // A value of exactly 0 is neither a profit nor a loss. For 10, 0, -4, -6 the probability of a
    // profit is 0.25 and the mean loss is -5, a negative number.
    for (const double r : values) {
        if (r > 0) ++profits;
        if (r < 0) {
            ++losses;
            lossSum += r;
        }
    }
    s.probabilityOfProfit = static_cast<double>(profits) / static_cast<double>(n);
    if (losses > 0) s.meanLoss = lossSum / static_cast<double>(losses);
    if (!spread) return s;
    double sum = 0;
    // Floating-point sums depend on order, so adding in trial order is part of what makes a seed's
    // figures repeat.
    for (const double r : values) sum += r;
    const double mean = sum / static_cast<double>(n);
    s.mean = mean;
    // The divisor n - 1 would be zero for a single value, so sd stays empty then.
    if (n >= 2) {
        double squares = 0;
        for (const double r : values) squares += (r - mean) * (r - mean);
        s.sd = std::sqrt(squares / static_cast<double>(n - 1));
    }
    if (!firstToo) {
        s.percentiles = percentilesOf(values, kRiskPercentiles);
        return s;
    }
    const auto all = percentilesOf(values, kFirstAndFiguresPercentiles);
    s.firstPercentile = all[0];
    std::copy(all.begin() + 1, all.end(), s.percentiles.begin());
    return s;
}

std::optional<RiskRun> simulate(const Sampling& sampling, const RiskRunOptions& options) {
    const RiskSetup& setup = *sampling.setup;
    const std::size_t trials = static_cast<std::size_t>(setup.trials);
    // One whole byte per trial lets threads mark different trials without touching the same
    // memory, which the packed bits of std::vector<bool> would not.
    std::vector<std::uint8_t> faulted(trials);
    RiskRun run;
    // Each trial writes its own place; the faulted ones are squeezed out afterwards.
    const bool chosenApart = setup.result != Result::NetReturn;
    // Sized before the run because the sinks hold raw pointers into these vectors; a resize before
    // runChunks returns could leave them dangling.
    run.netReturns.resize(trials);
    if (chosenApart) run.results.resize(trials);
    // A null sink is a figure this run does not ask for. The two fixed nulls are the places where
    // riskRatedPrices passes its break-even arrays.
    Sinks sinks{
        faulted.data(), run.netReturns.data(), chosenApart ? run.results.data() : nullptr, nullptr, nullptr, {}, {}};
    const std::size_t protections = setup.pricing ? setup.pricing->plan().protection.size() : 0;
    std::vector<std::vector<double>> perHead(protections, std::vector<double>(trials));
    for (std::vector<double>& amounts : perHead) sinks.protectionPerHead.push_back(amounts.data());
    if (options.keepDraws) {
        run.draws.assign(sampling.dims.size(), std::vector<double>(trials));
        for (std::vector<double>& draws : run.draws) sinks.draws.push_back(draws.data());
    }
    // A cancelled run has gaps in its arrays, so nothing is reduced from it.
    if (!runChunks(sampling, sinks, options)) return std::nullopt;

    RiskFigures& f = run.figures;
    f.trials = setup.trials;
    f.seed = setup.seed;
    f.result = setup.result;
    std::size_t kept = 0;
    // Squeezes in place: kept never passes t, so no unread value is overwritten. With trial 1 of
    // 0..2 faulted, trial 2 moves to place 1. The draws and perHead are not squeezed and stay
    // indexed by the original trial.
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

    // Profit and loss always come from the net return, even when the setup chose another result
    // for the mean, sd and percentiles.
    const Spread profit = spreadOf(run.netReturns, false);
    f.probabilityOfProfit = profit.probabilityOfProfit;
    f.meanLoss = profit.meanLoss;
    const Spread chosen = spreadOf(run.results, true);
    f.mean = chosen.mean;
    f.sd = chosen.sd;
    f.percentiles = chosen.percentiles;

    // Each protection over the same trials: the net return with it.
    for (std::size_t k = 0; k < perHead.size(); ++k) {
        std::vector<double> protectedReturns;
        protectedReturns.reserve(n);
        double protectionSum = 0;
        std::size_t at = 0;
        // Two indexes run here: t over the full perHead and faulted arrays, at over the squeezed
        // net returns. Skipping the same faulted trials keeps them on the same trial.
        for (std::size_t t = 0; t < trials; ++t) {
            if (faulted[t]) continue;
            protectionSum += perHead[k][t];
            protectedReturns.push_back(run.netReturns[at++] + perHead[k][t]);
        }
        const Spread spread = spreadOf(protectedReturns, true, true);
        // Filled by position, so it must follow the field order of StrategyFigures. The nullopt
        // holds the place of meanProtectionPerHead, set below when any trial counted.
        StrategyFigures strategy{setup.pricing->plan().protection[k].name,
                                 spread.probabilityOfProfit,
                                 spread.meanLoss,
                                 spread.mean,
                                 spread.sd,
                                 std::nullopt,
                                 spread.percentiles,
                                 spread.firstPercentile,
                                 {}};
        if (n > 0) strategy.meanProtectionPerHead = protectionSum / static_cast<double>(n);
        if (options.keepStrategyReturns) strategy.netReturns = std::move(protectedReturns);
        run.strategies.push_back(std::move(strategy));
    }
    return run;
}

}  // namespace

// The market slots lie just past the budget's inputs, so they are answered before inputAt is
// asked.
std::string_view riskInputStem(int slot) {
    if (slot == kFuturesAtSaleSlot) return "futuresAtSale";
    if (slot == kBasisSlot) return "basis";
    return inputAt(slot).stem;
}

std::string_view riskInputCaption(int slot) {
    if (slot == kFuturesAtSaleSlot) return "Futures price at sale, $/cwt";
    if (slot == kBasisSlot) return "Basis at sale, $/cwt";
    return inputAt(slot).caption;
}

std::string_view riskInputUnit(int slot) {
    if (slot == kFuturesAtSaleSlot || slot == kBasisSlot) return "$ per cwt";
    return inputAt(slot).unit;
}

int riskInputDecimals(int slot) {
    if (slot == kFuturesAtSaleSlot || slot == kBasisSlot) return 2;
    const int divisor = inputAt(slot).displayDivisor;
    // Any divisor other than 100 or 10 shows whole numbers.
    return divisor == 100 ? 2 : divisor == 10 ? 1 : 0;
}

std::optional<int> riskInputSlot(std::string_view stem) {
    for (int slot = 0; slot < kRiskInputCount; ++slot)
        if (riskInputStem(slot) == stem) return slot;
    return std::nullopt;
}

// The level must lie in 0..100, because the position computed from it indexes the values.
std::optional<double> percentileOf(std::vector<double> values, int level) {
    return percentilesOf(std::move(values), std::array<int, 1>{level})[0];
}

// Builds the sampling for the whole setup, so an error in any input throws, not just one in this
// slot. quantile takes a fraction: level 5 becomes 0.05.
std::optional<double> drawnPercentile(const RiskSetup& setup, int slot, double level) {
    const Sampling sampling = makeSampling(setup);
    for (const Dimension& dim : sampling.dims)
        if (dim.slot == slot) return dim.distribution.quantile(level / 100);
    return std::nullopt;
}

double calculationValueOf(int slot, double boxValue) {
    const InputSpec& spec = inputAt(slot);
    // With equal divisors the box already shows the calculation value.
    if (spec.calcDivisor == spec.displayDivisor) return boxValue;
    // A value within a rounding of a position's box value is that position, divided as the bar's
    // position is divided; any other value is a real value, divided once.
    const double scaled = boxValue * spec.displayDivisor;
    const double position = std::rint(scaled);
    // The tolerance is relative, a few units in the last place. With a displayDivisor of 100, 1.1
    // scales to slightly over 110 and still counts as position 110, while 6.505 scales to 650.5
    // and does not.
    if (std::fabs(scaled - position) <= std::fabs(scaled) * 0x1p-51)
        return static_cast<double>(static_cast<long double>(position) / spec.calcDivisor);
    return boxValue / (spec.calcDivisor / spec.displayDivisor);
}

// Only the exceptions matter here; the sampling is thrown away.
void checkRiskSetup(const RiskSetup& setup) { makeSampling(setup); }

std::uint64_t freshRiskSeed() {
    std::random_device device;
    const std::uint64_t high = device(), low = device();
    // The halves are 64-bit, so the shift loses nothing. The limit is a power of two, so the
    // remainder just keeps the low 53 bits and favours no seed.
    return ((high << 32) ^ low) % kRiskSeedLimit;
}

std::optional<RiskRun> runRisk(const RiskSetup& setup, const RiskRunOptions& options) {
    const Sampling sampling = makeSampling(setup);
    return simulate(sampling, options);
}

std::vector<TornadoBar> tornado(const RiskSetup& setup) {
    const Sampling sampling = makeSampling(setup);
    CalculationValues medians = sampling.base;
    MarketPrices medianMarket;
    // Every uncertain input must be at its median before the first bar is computed, since each bar
    // starts from these values.
    for (const Dimension& dim : sampling.dims)
        risk_detail::setDraw(medians, medianMarket, dim.slot, dim.distribution.quantile(0.5));
    std::vector<TornadoBar> bars;
    for (const Dimension& dim : sampling.dims) {
        TornadoBar bar{dim.slot, dim.distribution.quantile(0.1), dim.distribution.quantile(0.9), {}, {}};
        // Each pair joins an input value to the field of bar that receives its net return. Both
        // ends start from fresh copies of the medians, so one does not carry over into the other.
        for (auto [value, at] : {std::pair{bar.valueAtP10, &bar.atP10}, std::pair{bar.valueAtP90, &bar.atP90}}) {
            CalculationValues values = medians;
            MarketPrices market = medianMarket;
            risk_detail::setDraw(values, market, dim.slot, value);
            const BudgetResult budget = computeBudget(values, setup.salePricing(), &market);
            // resultsReached is compared as a count with a zero-based index: NetReturn is at 9, so
            // at least 10 results are needed. Otherwise the end stays empty.
            if (budget.resultsReached > static_cast<int>(Result::NetReturn)) *at = budget[Result::NetReturn];
        }
        bars.push_back(bar);
    }
    // A bar with an empty end has a swing of -1 and sorts after all the others, whose swings are
    // at least 0. Equal swings keep the order of sampling.dims.
    std::stable_sort(bars.begin(), bars.end(),
                     [](const TornadoBar& a, const TornadoBar& b) { return a.swing() > b.swing(); });
    return bars;
}

}  // namespace gainwise
