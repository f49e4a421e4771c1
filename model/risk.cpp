#include "model/risk.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <numbers>
#include <random>
#include <set>
#include <system_error>
#include <thread>

#include <boost/math/distributions/normal.hpp>

#include "model/calculation_values.h"
#include "model/csv.h"

namespace gainwise {
namespace {

using Policy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
const boost::math::normal_distribution<double, Policy> kStandardNormal;

const InputSpec& inputAt(int slot) { return kInputs[static_cast<std::size_t>(slot)]; }
std::string stemOf(int slot) { return std::string(inputAt(slot).stem); }

// A trial counts when its budget reached what the figures read: the net return, the two
// prices for a $0 return and the chosen result. (Value of gain faults where there is no gain,
// after those prices: such a trial still has its net return.)
bool reachedWhatCounts(const BudgetResult& budget, Result chosen) {
    const int needed = std::max(static_cast<int>(Result::ZeroReturnSale), static_cast<int>(chosen));
    return budget.resultsReached > needed;
}

struct Dimension {
    int slot;
    TruncatedDistribution distribution;
    bool correlated = false;
};

// A checked setup, ready to draw from.
struct Plan {
    const RiskSetup* setup;
    CalculationValues base;
    std::vector<Dimension> dims;
    std::vector<double> cholesky;  // lower triangle, row-major d x d; empty without correlations
    int chunkCount;
};

TruncatedDistribution truncatedFor(const UncertainInput& input) {
    const InputSpec& spec = inputAt(input.slot);
    try {
        return TruncatedDistribution(input.distribution, static_cast<double>(spec.min) / spec.displayDivisor,
                                     static_cast<double>(spec.max) / spec.displayDivisor);
    } catch (const RiskSetupError&) {
        throw;
    } catch (const Error& bad) {
        throw RiskSetupError(stemOf(input.slot) + "=" + distributionText(input.distribution) + ": " + bad.what());
    }
}

Plan makePlan(const RiskSetup& setup) {
    if (setup.inputs.empty()) throw RiskSetupError("No uncertain input: give at least one a distribution");
    if (setup.trials < 1 || setup.trials > kMostRiskTrials)
        throw RiskSetupError("The number of trials is from 1 to " + std::to_string(kMostRiskTrials) + ", not " +
                             std::to_string(setup.trials));
    if (setup.seed >= kRiskSeedLimit)
        throw RiskSetupError("The seed is a whole number below 2^53 (" + std::to_string(kRiskSeedLimit) + "), not " +
                             std::to_string(setup.seed));
    Plan plan{&setup, CalculationValues(setup.base), {}, {}, (setup.trials + kRiskChunkTrials - 1) / kRiskChunkTrials};
    std::map<int, std::size_t> dimOf;
    for (const UncertainInput& input : setup.inputs) {
        if (input.slot < 0 || input.slot >= kInputCount)
            throw RiskSetupError("No input in slot " + std::to_string(input.slot));
        if (!dimOf.emplace(input.slot, plan.dims.size()).second)
            throw RiskSetupError(stemOf(input.slot) + " has two distributions");
        plan.dims.push_back({input.slot, truncatedFor(input)});
    }

    if (setup.correlations.empty()) return plan;
    const std::size_t d = plan.dims.size();
    std::vector<double> pearson(d * d, 0.0);
    for (std::size_t i = 0; i < d; ++i) pearson[i * d + i] = 1;
    std::set<std::pair<int, int>> pairs;
    for (const RankCorrelation& c : setup.correlations) {
        const auto first = dimOf.find(c.first), second = dimOf.find(c.second);
        for (const auto& [found, slot] : {std::pair{first, c.first}, std::pair{second, c.second}})
            if (found == dimOf.end())
                throw RiskSetupError((slot >= 0 && slot < kInputCount ? stemOf(slot) : std::to_string(slot)) +
                                     " is correlated but not uncertain: give it a distribution");
        const std::string pair = stemOf(c.first) + ":" + stemOf(c.second);
        if (c.first == c.second) throw RiskSetupError(pair + ": an input cannot be correlated with itself");
        if (!(c.rho >= -1 && c.rho <= 1))
            throw RiskSetupError(pair + ": a rank correlation is from -1 to 1, not " + shortestNumber(c.rho));
        if (!pairs.insert(std::minmax(c.first, c.second)).second) throw RiskSetupError(pair + " is correlated twice");
        pearson[first->second * d + second->second] = pearson[second->second * d + first->second] =
            2 * std::sin(std::numbers::pi * c.rho / 6);
        if (c.rho != 0) plan.dims[first->second].correlated = plan.dims[second->second].correlated = true;
    }
    // Cholesky: the matrix is positive definite exactly when every pivot is above 0.
    std::vector<double> l(d * d, 0.0);
    for (std::size_t j = 0; j < d; ++j) {
        double pivot = pearson[j * d + j];
        for (std::size_t k = 0; k < j; ++k) pivot -= l[j * d + k] * l[j * d + k];
        if (!(pivot > 1e-12)) {
            std::string names;
            for (const Dimension& dim : plan.dims)
                if (dim.correlated) names += (names.empty() ? "" : ", ") + stemOf(dim.slot);
            throw RiskSetupError("The correlation matrix of " + names +
                                 " is not positive definite: these correlations cannot hold together");
        }
        l[j * d + j] = std::sqrt(pivot);
        for (std::size_t i = j + 1; i < d; ++i) {
            double sum = pearson[i * d + j];
            for (std::size_t k = 0; k < j; ++k) sum -= l[i * d + k] * l[j * d + k];
            l[i * d + j] = sum / l[j * d + j];
        }
    }
    plan.cholesky = std::move(l);
    return plan;
}

// Where each trial's figures go, indexed by trial; a null pointer is not collected.
struct Sinks {
    std::uint8_t* faulted = nullptr;
    double* netReturn = nullptr;
    double* chosen = nullptr;
    double* zeroReturnPurchase = nullptr;
    double* saleGap = nullptr;   // zeroReturnSale minus the trial's selling price
    std::vector<double*> draws;  // by input, empty or one for each
};

double unitInterval(std::mt19937_64& rng) {  // in (0, 1), never an end
    return (static_cast<double>(rng() >> 11) + 0.5) * 0x1p-53;
}

// Uniform in 0..n-1 without bias, n below 2^32, from the high 32 bits of a draw: Lemire's
// multiply-and-shift, which divides only in the rare case that may need a second draw.
std::uint32_t below(std::mt19937_64& rng, std::uint32_t n) {
    std::uint64_t product = (rng() >> 32) * n;
    if (static_cast<std::uint32_t>(product) < n) {
        const std::uint32_t threshold = (0u - n) % n;
        while (static_cast<std::uint32_t>(product) < threshold) product = (rng() >> 32) * n;
    }
    return static_cast<std::uint32_t>(product >> 32);
}

void runChunk(const Plan& plan, int chunk, const Sinks& sinks, std::vector<double>& u,
              std::vector<std::uint32_t>& perm) {
    const RiskSetup& setup = *plan.setup;
    const int first = chunk * kRiskChunkTrials;
    const int n = std::min(kRiskChunkTrials, setup.trials - first);
    const std::size_t d = plan.dims.size();
    const auto seed = setup.seed;
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(chunk)};
    std::mt19937_64 rng(seq);

    // The Latin hypercube: input j of trial i is u[j * n + i].
    u.resize(d * static_cast<std::size_t>(n));
    perm.resize(static_cast<std::size_t>(n));
    for (std::size_t j = 0; j < d; ++j) {
        for (int i = 0; i < n; ++i) perm[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
        for (int i = n - 1; i > 0; --i)
            std::swap(perm[static_cast<std::size_t>(i)], perm[below(rng, static_cast<std::uint32_t>(i) + 1)]);
        double* row = &u[j * static_cast<std::size_t>(n)];
        for (int i = 0; i < n; ++i) row[i] = (perm[static_cast<std::size_t>(i)] + unitInterval(rng)) / n;
    }

    // The copula: normal scores of the correlated inputs, mixed by the Cholesky factor.
    if (!plan.cholesky.empty()) {
        std::vector<double> z(d), mixed(d);
        for (int i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < d; ++j)
                if (plan.dims[j].correlated) z[j] = boost::math::quantile(kStandardNormal, u[j * n + i]);
            for (std::size_t j = 0; j < d; ++j) {
                if (!plan.dims[j].correlated) continue;
                double sum = 0;
                for (std::size_t k = 0; k <= j; ++k)
                    if (plan.dims[k].correlated) sum += plan.cholesky[j * d + k] * z[k];
                mixed[j] = sum;
            }
            for (std::size_t j = 0; j < d; ++j) {
                if (!plan.dims[j].correlated) continue;
                // Φ and its complement keep the digits of each tail; a draw stays inside (0, 1).
                const double p = mixed[j] < 0
                                     ? boost::math::cdf(kStandardNormal, mixed[j])
                                     : 1 - boost::math::cdf(boost::math::complement(kStandardNormal, mixed[j]));
                u[j * n + i] = std::clamp(p, 0x1p-60, 1 - 0x1p-53);
            }
        }
    }

    CalculationValues values = plan.base;
    for (int i = 0; i < n; ++i) {
        const std::size_t trial = static_cast<std::size_t>(first + i);
        for (std::size_t j = 0; j < d; ++j) {
            const double box = plan.dims[j].distribution.quantile(u[j * n + i]);
            if (!sinks.draws.empty()) sinks.draws[j][trial] = box;
            values.setValue(plan.dims[j].slot, calculationValueOf(plan.dims[j].slot, box));
        }
        const BudgetResult budget = computeBudget(values);
        const bool fault = !reachedWhatCounts(budget, setup.result);
        sinks.faulted[trial] = fault;
        if (fault) continue;
        if (sinks.netReturn) sinks.netReturn[trial] = budget[Result::NetReturn];
        if (sinks.chosen) sinks.chosen[trial] = budget[setup.result];
        if (sinks.zeroReturnPurchase) sinks.zeroReturnPurchase[trial] = budget[Result::ZeroReturnPurchase];
        if (sinks.saleGap) {
            sinks.saleGap[trial] = budget[Result::ZeroReturnSale] - values.sellPrice * 100;  // $ per cwt
        }
    }
}

// Runs every chunk over `threads` threads, the calling one included; false when cancelled.
bool runChunks(const Plan& plan, const Sinks& sinks, const RiskRunOptions& options) {
    const int threads =
        std::clamp(options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency()), 1,
                   plan.chunkCount);
    std::atomic<int> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&](bool caller) {
        std::vector<double> u;
        std::vector<std::uint32_t> perm;
        try {
            for (int chunk; !stop.load(std::memory_order_relaxed) && (chunk = next++) < plan.chunkCount;) {
                runChunk(plan, chunk, sinks, u, perm);
                const int finished = ++done;
                if (caller && options.progress && !options.progress(finished, plan.chunkCount)) stop = true;
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure) failure = std::current_exception();
            stop = true;
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work, false);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running share the chunks
        }
    }
    work(true);
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
    if (stop) return false;
    if (options.progress) options.progress(plan.chunkCount, plan.chunkCount);
    return true;
}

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

std::optional<RiskRun> simulate(const Plan& plan, const RiskRunOptions& options) {
    const RiskSetup& setup = *plan.setup;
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
        run.draws.assign(plan.dims.size(), std::vector<double>(trials));
        for (std::vector<double>& draws : run.draws) sinks.draws.push_back(draws.data());
    }
    if (!runChunks(plan, sinks, options)) return std::nullopt;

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

// The trials' profits with the prices of `setup`: (trials with a profit, trials without a fault).
std::optional<std::pair<std::size_t, std::size_t>> profitCount(const RiskSetup& setup, const RiskRunOptions& options) {
    const Plan plan = makePlan(setup);
    const std::size_t trials = static_cast<std::size_t>(setup.trials);
    std::vector<std::uint8_t> faulted(trials);
    std::vector<double> netReturn(trials);
    if (!runChunks(plan, {faulted.data(), netReturn.data(), nullptr, nullptr, nullptr, {}}, options))
        return std::nullopt;
    std::size_t profits = 0, counted = 0;
    for (std::size_t t = 0; t < trials; ++t)
        if (!faulted[t]) {
            ++counted;
            profits += netReturn[t] > 0;
        }
    return std::pair{profits, counted};
}

// The highest c in lo..hi where `holds` is true, for a `holds` that is true up to some point
// and false above it, starting the search at `guess`; nullopt when false everywhere.
// `holds` returns nullopt when cancelled, and so does this.
template <class Holds>
std::optional<std::optional<std::int64_t>> highestHolding(std::int64_t lo, std::int64_t hi, std::int64_t guess,
                                                          Holds holds) {
    std::int64_t yes = lo - 1, no = hi + 1;  // known: true at yes (or below lo), false at no
    std::int64_t at = std::clamp(guess, lo, hi);
    const std::optional<bool> first = holds(at);
    if (!first) return std::nullopt;
    // Step away from the guess in doubling steps until the boundary is bracketed, then halve.
    if (*first) {
        yes = at;
        for (std::int64_t step = 1; yes + step <= hi; step *= 2) {
            const std::optional<bool> h = holds(yes + step);
            if (!h) return std::nullopt;
            if (!*h) {
                no = yes + step;
                break;
            }
            yes += step;
        }
    } else {
        no = at;
        for (std::int64_t step = 1;; step *= 2) {
            const std::int64_t probe = std::max(lo, no - step);
            const std::optional<bool> h = holds(probe);
            if (!h) return std::nullopt;
            if (*h) {
                yes = probe;
                break;
            }
            no = probe;
            if (probe == lo) return std::optional<std::int64_t>{};
        }
    }
    while (no - yes > 1) {
        const std::int64_t mid = yes + (no - yes) / 2;
        const std::optional<bool> h = holds(mid);
        if (!h) return std::nullopt;
        (*h ? yes : no) = mid;
    }
    return std::optional<std::int64_t>{yes};
}

std::string dollars(std::int32_t position) { return "$" + shortestNumber(position / 100.0); }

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

void checkRiskSetup(const RiskSetup& setup) { makePlan(setup); }

std::uint64_t freshRiskSeed() {
    std::random_device device;
    const std::uint64_t high = device(), low = device();
    return ((high << 32) ^ low) % kRiskSeedLimit;
}

std::optional<RiskRun> runRisk(const RiskSetup& setup, const RiskRunOptions& options) {
    const Plan plan = makePlan(setup);
    return simulate(plan, options);
}

std::vector<TornadoBar> tornado(const RiskSetup& setup) {
    const Plan plan = makePlan(setup);
    CalculationValues medians = plan.base;
    for (const Dimension& dim : plan.dims)
        medians.setValue(dim.slot, calculationValueOf(dim.slot, dim.distribution.quantile(0.5)));
    std::vector<TornadoBar> bars;
    for (const Dimension& dim : plan.dims) {
        TornadoBar bar{dim.slot, dim.distribution.quantile(0.1), dim.distribution.quantile(0.9), {}, {}};
        for (auto [value, at] : {std::pair{bar.valueAtP10, &bar.atP10}, std::pair{bar.valueAtP90, &bar.atP90}}) {
            CalculationValues values = medians;
            values.setValue(dim.slot, calculationValueOf(dim.slot, value));
            const BudgetResult budget = computeBudget(values);
            if (budget.resultsReached > static_cast<int>(Result::NetReturn)) *at = budget[Result::NetReturn];
        }
        bars.push_back(bar);
    }
    std::stable_sort(bars.begin(), bars.end(),
                     [](const TornadoBar& a, const TornadoBar& b) { return a.swing() > b.swing(); });
    return bars;
}

std::optional<RiskRatedPrices> riskRatedPrices(const RiskSetup& setup, double level, const RiskRunOptions& options) {
    if (!(level >= 1 && level <= 99))
        throw RiskSetupError("The risk level is a percentage from 1 to 99, not " + shortestNumber(level));
    for (const UncertainInput& input : setup.inputs)
        if (input.slot == Slot::purchPrice)
            throw RiskSetupError(
                "The risk-rated purchase price needs a purchase price without a distribution: remove purchPrice's");
    const Plan plan = makePlan(setup);

    // One run gives each trial's break-even prices; net return is linear in each price, so
    // their order statistics are the answers up to the budget's rounding, which the runs
    // at those prices then settle to the cent.
    const std::size_t trials = static_cast<std::size_t>(setup.trials);
    std::vector<std::uint8_t> faulted(trials);
    std::vector<double> purchase(trials), gap(trials);
    const Sinks sinks{faulted.data(), nullptr, nullptr, purchase.data(), gap.data(), {}};
    if (!runChunks(plan, sinks, options)) return std::nullopt;
    std::vector<double> purchases, gaps;
    for (std::size_t t = 0; t < trials; ++t)
        if (!faulted[t]) {
            purchases.push_back(purchase[t]);
            gaps.push_back(gap[t]);
        }
    const std::size_t n = purchases.size();
    const std::string share = "a profit in at least " + shortestNumber(level) + " % of the trials";
    RiskRatedPrices prices;
    if (n == 0) {
        prices.purchaseMessage = prices.saleMessage = "Every trial's budget faults: no price gives " + share;
        return prices;
    }
    // Enough trials with a profit: the fewest m with m / n >= level %.
    const auto enough = [&](std::size_t profits) {
        return static_cast<double>(profits) * 100 >= level * static_cast<double>(n);
    };
    std::size_t m = static_cast<std::size_t>(std::ceil(level * static_cast<double>(n) / 100));
    while (m > 1 && enough(m - 1)) --m;
    while (!enough(m)) ++m;

    const InputSpec& buy = inputAt(Slot::purchPrice);
    const InputSpec& sell = inputAt(Slot::sellPrice);
    const auto profitsAt = [&](const RiskSetup& priced) -> std::optional<bool> {
        const auto count = profitCount(priced, options);
        if (!count) return std::nullopt;
        return enough(count->first);
    };

    // Purchase: a profit when the price is below the trial's break-even, so the m-th highest
    // break-even bounds the price.
    std::nth_element(purchases.begin(), purchases.begin() + static_cast<std::ptrdiff_t>(m - 1), purchases.end(),
                     std::greater<>());
    const double purchaseBound = purchases[m - 1] * 100;  // cents per cwt = positions
    const std::int64_t purchaseGuess =
        std::isfinite(purchaseBound) ? static_cast<std::int64_t>(std::ceil(std::clamp(purchaseBound, -1e12, 1e12))) - 1
                                     : 0;
    const auto purchaseFound =
        highestHolding(buy.min, buy.max, purchaseGuess, [&](std::int64_t cents) -> std::optional<bool> {
            RiskSetup priced = setup;
            priced.base[Slot::purchPrice] = static_cast<std::int32_t>(cents);
            return profitsAt(priced);
        });
    if (!purchaseFound) return std::nullopt;
    if (*purchaseFound)
        prices.purchase = static_cast<double>(**purchaseFound) / buy.displayDivisor;
    else
        prices.purchaseMessage =
            "No purchase price from " + dollars(buy.min) + " to " + dollars(buy.max) + " per cwt gives " + share;

    // Sale: a profit when the trial's selling price is above its break-even, so the average
    // moves with the m-th lowest gap between the two.
    const UncertainInput* drawn = nullptr;
    for (const UncertainInput& input : setup.inputs)
        if (input.slot == Slot::sellPrice) drawn = &input;
    const double average = drawn ? drawn->distribution.average() : setup.base[Slot::sellPrice] / 100.0;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(m - 1), gaps.end());
    const double saleBound = (average + gaps[m - 1]) * 100;
    const std::int64_t saleGuess =
        std::isfinite(saleBound) ? static_cast<std::int64_t>(std::floor(std::clamp(saleBound, -1e12, 1e12))) + 1 : 0;
    // The lowest price that holds is the highest of the mirrored prices hi + lo - c.
    const auto mirrored = [&](std::int64_t c) { return std::int64_t{sell.min} + sell.max - c; };
    const auto saleFound =
        highestHolding(sell.min, sell.max, mirrored(saleGuess), [&](std::int64_t mirror) -> std::optional<bool> {
            const std::int64_t cents = mirrored(mirror);
            RiskSetup priced = setup;
            if (drawn) {
                for (UncertainInput& input : priced.inputs)
                    if (input.slot == Slot::sellPrice)
                        input.distribution = drawn->distribution.shifted(static_cast<double>(cents) / 100 - average);
            } else {
                priced.base[Slot::sellPrice] = static_cast<std::int32_t>(cents);
            }
            try {
                return profitsAt(priced);
            } catch (const RiskSetupError&) {
                return false;  // moved out of the bar's range altogether
            }
        });
    if (!saleFound) return std::nullopt;
    if (*saleFound)
        prices.sale = static_cast<double>(mirrored(**saleFound)) / sell.displayDivisor;
    else
        prices.saleMessage = "No average selling price from " + dollars(sell.min) + " to " + dollars(sell.max) +
                             " per cwt gives " + share;
    return prices;
}

}  // namespace gainwise
