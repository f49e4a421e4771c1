/*
 * Draws the random trials and computes a budget for each. makeSampling checks a setup and prepares
 * its truncated distributions and Cholesky factor; runChunks then hands chunks of trials to
 * threads, and runChunk draws, correlates, computes and stores one chunk. A chunk's random stream
 * depends on the seed and the chunk's number alone, so the figures do not depend on how many
 * threads run. Chunks write to separate trial indexes, which is why the sinks need no lock. The
 * Sampling points to its RiskSetup, which has to stay alive and unchanged meanwhile.
 */
#include "model/risk_sampling.h"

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

#include "model/csv.h"

namespace gainwise::risk_detail {
namespace {

using Policy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
// The policy keeps Boost's calculation in double instead of promoting it to long double, whose
// width differs between platforms.
const boost::math::normal_distribution<double, Policy> kStandardNormal;

// A trial counts when its budget reached what the figures read: the net return, the two
// prices for a $0 return and the chosen result. (Value of gain faults where there is no gain,
// after those prices: such a trial still has its net return.)
bool reachedWhatCounts(const BudgetResult& budget, Result chosen) {
    // resultsReached is a count while the results are indexes from 0, hence the strict comparison:
    // index 5 is reached once the count is 6.
    const int needed = std::max(static_cast<int>(Result::ZeroReturnSale), static_cast<int>(chosen));
    return budget.resultsReached > needed;
}

// Far beyond any price, so that the market prices are cut nowhere but where they must be.
constexpr double kBeyondAnyPrice = 1e9;

// A futures price is cut at 0, while a basis may have either sign. The other inputs are cut at the
// limits of their own box.
TruncatedDistribution truncatedFor(const UncertainInput& input) {
    try {
        if (input.slot == kFuturesAtSaleSlot) return TruncatedDistribution(input.distribution, 0, kBeyondAnyPrice);
        if (input.slot == kBasisSlot)
            return TruncatedDistribution(input.distribution, -kBeyondAnyPrice, kBeyondAnyPrice);
        // The limits are stored as scaled numbers, and the divisor brings them to the box's units,
        // in which the distribution is given: a limit of 5000 with a divisor of 100 is 50.
        const InputSpec& spec = inputAt(input.slot);
        return TruncatedDistribution(input.distribution, static_cast<double>(spec.min) / spec.displayDivisor,
                                     static_cast<double>(spec.max) / spec.displayDivisor);
    } catch (const RiskSetupError&) {
        // Caught ahead of Error so that a setup error passes with its own words, without the
        // prefix added below.
        throw;
    } catch (const Error& bad) {
        throw RiskSetupError(stemOf(input.slot) + "=" + distributionText(input.distribution) + ": " + bad.what());
    }
}

double unitInterval(std::mt19937_64& rng) {  // in (0, 1), never an end
    return (static_cast<double>(rng() >> 11) + 0.5) * 0x1p-53;
}

// Uniform in 0..n-1 without bias, n below 2^32, from the high 32 bits of a draw: Lemire's
// multiply-and-shift, which divides only in the rare case that may need a second draw.
std::uint32_t below(std::mt19937_64& rng, std::uint32_t n) {
    // The high 32 bits of the product are the answer; the low 32 bits show whether this draw falls
    // in the uneven remainder.
    std::uint64_t product = (rng() >> 32) * n;
    if (static_cast<std::uint32_t>(product) < n) {
        // This is 2^32 mod n. For n = 6 it is 4, so low parts 0 to 3 are drawn again. It is always
        // below n, which is why the cheaper test against n can come first.
        const std::uint32_t threshold = (0u - n) % n;
        while (static_cast<std::uint32_t>(product) < threshold) product = (rng() >> 32) * n;
    }
    return static_cast<std::uint32_t>(product >> 32);
}

// `u` and `perm` are the worker's buffers, kept from chunk to chunk to save allocations and wholly
// rewritten here. The order in which random numbers are taken is part of the result: changing it
// changes every figure for a given seed.
void runChunk(const Sampling& sampling, int chunk, const Sinks& sinks, std::vector<double>& u,
              std::vector<std::uint32_t>& perm) {
    const RiskSetup& setup = *sampling.setup;
    const int first = chunk * kRiskChunkTrials;
    // The last chunk may be short: with chunks of 1000, 2500 trials run as 1000, 1000 and 500.
    const int n = std::min(kRiskChunkTrials, setup.trials - first);
    const std::size_t d = sampling.dims.size();
    const auto seed = setup.seed;
    // seed_seq works on 32-bit words, so the seed goes in as two halves. The chunk number gives
    // each chunk a stream of its own, whichever thread takes it.
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(chunk)};
    std::mt19937_64 rng(seq);

    // The Latin hypercube: input j of trial i is u[j * n + i].
    u.resize(d * static_cast<std::size_t>(n));
    perm.resize(static_cast<std::size_t>(n));
    for (std::size_t j = 0; j < d; ++j) {
        // Back to 0..n-1 for each input, so that one input's shuffle does not build on the last
        // one's.
        for (int i = 0; i < n; ++i) perm[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
        // Fisher-Yates from the end; i + 1 lets an element stay where it is, which an even shuffle
        // needs.
        for (int i = n - 1; i > 0; --i)
            std::swap(perm[static_cast<std::size_t>(i)], perm[below(rng, static_cast<std::uint32_t>(i) + 1)]);
        double* row = &u[j * static_cast<std::size_t>(n)];
        // Each of the n equal strata gets one trial: with n = 4, stratum 2 and a draw of 0.5 the
        // value is 2.5 / 4 = 0.625. The strata are those of the chunk, not of the whole run.
        for (int i = 0; i < n; ++i) row[i] = (perm[static_cast<std::size_t>(i)] + unitInterval(rng)) / n;
    }

    // The copula: normal scores of the correlated inputs, mixed by the Cholesky factor.
    if (!sampling.cholesky.empty()) {
        std::vector<double> z(d), mixed(d);
        for (int i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < d; ++j)
                if (sampling.dims[j].correlated) z[j] = boost::math::quantile(kStandardNormal, u[j * n + i]);
            for (std::size_t j = 0; j < d; ++j) {
                if (!sampling.dims[j].correlated) continue;
                double sum = 0;
                // Row j of the factor weighs the scores up to j. With a row of 0.6 and 0.8 and
                // scores 1 and 0.5, the mixed score is 0.6 + 0.4 = 1, which becomes a uniform
                // value of about 0.841 below.
                for (std::size_t k = 0; k <= j; ++k)
                    if (sampling.dims[k].correlated) sum += sampling.cholesky[j * d + k] * z[k];
                mixed[j] = sum;
            }
            for (std::size_t j = 0; j < d; ++j) {
                if (!sampling.dims[j].correlated) continue;
                // Φ and its complement keep the digits of each tail; a draw stays inside (0, 1).
                const double p = mixed[j] < 0
                                     ? boost::math::cdf(kStandardNormal, mixed[j])
                                     : 1 - boost::math::cdf(boost::math::complement(kStandardNormal, mixed[j]));
                // A large score can round p to exactly 1, where an unbounded distribution's
                // quantile is infinite; 1 - 2^-53 is the largest double below 1.
                u[j * n + i] = std::clamp(p, 0x1p-60, 1 - 0x1p-53);
            }
        }
    }

    // One copy serves the whole chunk: each trial overwrites every drawn slot, and the slots not
    // drawn keep the base value.
    CalculationValues values = sampling.base;
    const SalePricing* pricing = setup.salePricing();
    for (int i = 0; i < n; ++i) {
        const std::size_t trial = static_cast<std::size_t>(first + i);
        MarketPrices market;
        for (std::size_t j = 0; j < d; ++j) {
            const double box = sampling.dims[j].distribution.quantile(u[j * n + i]);
            // Stored before the budget is computed, so the draws of a faulted trial are kept too.
            if (!sinks.draws.empty()) sinks.draws[j][trial] = box;
            setDraw(values, market, sampling.dims[j].slot, box);
        }
        const BudgetResult budget = computeBudget(values, pricing, &market);
        const bool fault = !reachedWhatCounts(budget, setup.result);
        // Written for every trial and without a null check, so the caller must always supply this
        // array.
        sinks.faulted[trial] = fault;
        // The remaining sinks keep whatever the caller put there for this trial, so their readers
        // have to consult `faulted` first.
        if (fault) continue;
        if (sinks.netReturn) sinks.netReturn[trial] = budget[Result::NetReturn];
        if (sinks.chosen) sinks.chosen[trial] = budget[setup.result];
        if (sinks.zeroReturnPurchase) sinks.zeroReturnPurchase[trial] = budget[Result::ZeroReturnPurchase];
        if (sinks.saleGap) {
            // Above 0 when the trial's price was too low to break even: a $0-return price of 150
            // against a selling price of 1.42 x 100 = 142 gives 8.
            sinks.saleGap[trial] = budget[Result::ZeroReturnSale] - values.sellPrice * 100;  // $ per cwt
        }
        // Needs a setup with sale pricing, since `pricing` is used here without a check. The
        // amount covers all noAn head and is divided down to one.
        if (!sinks.protectionPerHead.empty()) {
            const double futures = pricing->futuresAt(values.sellPrice * 100, values.pasDays + values.penDays, &market);
            const auto& protection = pricing->plan().protection;
            for (std::size_t k = 0; k < protection.size(); ++k)
                sinks.protectionPerHead[k][trial] = protectionAmount(protection[k], futures, values.noAn) / values.noAn;
        }
    }
}

}  // namespace

// The market prices travel beside the calculation values, not in them; the other draws are
// converted from box units on the way in.
void setDraw(CalculationValues& values, MarketPrices& market, int slot, double boxValue) {
    if (slot == kFuturesAtSaleSlot)
        market.futures = boxValue;
    else if (slot == kBasisSlot)
        market.basis = boxValue;
    else
        values.setValue(slot, calculationValueOf(slot, boxValue));
}

Sampling makeSampling(const RiskSetup& setup) {
    if (setup.inputs.empty()) throw RiskSetupError("No uncertain input: give at least one a distribution");
    if (setup.trials < 1 || setup.trials > kMostRiskTrials)
        throw RiskSetupError("The number of trials is from 1 to " + std::to_string(kMostRiskTrials) + ", not " +
                             std::to_string(setup.trials));
    if (setup.seed >= kRiskSeedLimit)
        throw RiskSetupError("The seed is a whole number below 2^53 (" + std::to_string(kRiskSeedLimit) + "), not " +
                             std::to_string(setup.seed));
    // The division rounds up so that a last, partly filled chunk is counted.
    Sampling sampling{
        &setup, CalculationValues(setup.base), {}, {}, (setup.trials + kRiskChunkTrials - 1) / kRiskChunkTrials};
    std::map<int, std::size_t> dimOf;
    for (const UncertainInput& input : setup.inputs) {
        // Comes before the other checks, which look the slot up by its number.
        if (input.slot < 0 || input.slot >= kRiskInputCount)
            throw RiskSetupError("No input in slot " + std::to_string(input.slot));
        if (isMarketSlot(input.slot) && !setup.pricing)
            throw RiskSetupError(stemOf(input.slot) + " is drawn with a market plan only: give one");
        // The index is taken before push_back, so it is the place this input is about to get in
        // `dims`. The correlations below find their rows through it.
        if (!dimOf.emplace(input.slot, sampling.dims.size()).second)
            throw RiskSetupError(stemOf(input.slot) + " has two distributions");
        sampling.dims.push_back({input.slot, truncatedFor(input)});
    }
    for (const int market : {kFuturesAtSaleSlot, kBasisSlot})
        if (dimOf.count(market) && dimOf.count(Slot::sellPrice))
            throw RiskSetupError("sellPrice and " + stemOf(market) +
                                 " cannot both be drawn: the Sell price is then F + B");

    // An empty factor tells runChunk to skip the copula.
    if (setup.correlations.empty()) return sampling;
    const std::size_t d = sampling.dims.size();
    std::vector<double> pearson(d * d, 0.0);
    for (std::size_t i = 0; i < d; ++i) pearson[i * d + i] = 1;
    std::set<std::pair<int, int>> pairs;
    for (const RankCorrelation& c : setup.correlations) {
        const auto first = dimOf.find(c.first), second = dimOf.find(c.second);
        for (const auto& [found, slot] : {std::pair{first, c.first}, std::pair{second, c.second}})
            if (found == dimOf.end())
                throw RiskSetupError((slot >= 0 && slot < kRiskInputCount ? stemOf(slot) : std::to_string(slot)) +
                                     " is correlated but not uncertain: give it a distribution");
        const std::string pair = stemOf(c.first) + ":" + stemOf(c.second);
        if (c.first == c.second) throw RiskSetupError(pair + ": an input cannot be correlated with itself");
        // Written as a negation so that a NaN is refused as well.
        if (!(c.rho >= -1 && c.rho <= 1))
            throw RiskSetupError(pair + ": a rank correlation is from -1 to 1, not " + shortestNumber(c.rho));
        // The pair is put in ascending order, so a:b and b:a count as the same correlation.
        if (!pairs.insert(std::minmax(c.first, c.second)).second) throw RiskSetupError(pair + " is correlated twice");
        // Converts a rank correlation into the ordinary correlation that normal scores need to
        // show it: 0.5 becomes 2 sin(15°), about 0.518, while 0, 1 and -1 stay as they are.
        pearson[first->second * d + second->second] = pearson[second->second * d + first->second] =
            2 * std::sin(std::numbers::pi * c.rho / 6);
        // A correlation of 0 marks neither input, so by itself it leaves their Latin hypercube
        // draws untouched.
        if (c.rho != 0) sampling.dims[first->second].correlated = sampling.dims[second->second].correlated = true;
    }
    // Cholesky: the matrix is positive definite exactly when every pivot is above 0.
    std::vector<double> l(d * d, 0.0);
    for (std::size_t j = 0; j < d; ++j) {
        double pivot = pearson[j * d + j];
        for (std::size_t k = 0; k < j; ++k) pivot -= l[j * d + k] * l[j * d + k];
        // A correlation of exactly 1 or -1 passes the range check but leaves a pivot of about 0
        // here and is refused. The negation catches NaN too.
        if (!(pivot > 1e-12)) {
            std::string names;
            for (const Dimension& dim : sampling.dims)
                if (dim.correlated) names += (names.empty() ? "" : ", ") + stemOf(dim.slot);
            throw RiskSetupError("The correlation matrix of " + names +
                                 " is not positive definite: these correlations cannot hold together");
        }
        l[j * d + j] = std::sqrt(pivot);
        // For two inputs correlated at 0.6 the second row becomes 0.6 and sqrt(1 - 0.36) = 0.8.
        for (std::size_t i = j + 1; i < d; ++i) {
            double sum = pearson[i * d + j];
            for (std::size_t k = 0; k < j; ++k) sum -= l[i * d + k] * l[j * d + k];
            l[i * d + j] = sum / l[j * d + j];
        }
    }
    sampling.cholesky = std::move(l);
    return sampling;
}

bool runChunks(const Sampling& sampling, const Sinks& sinks, const RiskRunOptions& options) {
    // Zero or less asks for the hardware's count, which the standard lets be 0 when unknown, hence
    // the floor of 1. More threads than chunks would find no work.
    const int threads =
        std::clamp(options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency()), 1,
                   sampling.chunkCount);
    std::atomic<int> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    // Run by every thread. Only the calling one reports progress, so the callback need not cope
    // with several threads.
    const auto work = [&](bool caller) {
        std::vector<double> u;
        std::vector<std::uint32_t> perm;
        try {
            // The atomic increment gives each chunk to one thread. A stop is noticed between
            // chunks: a chunk once begun is finished unless it throws.
            for (int chunk; !stop.load(std::memory_order_relaxed) && (chunk = next++) < sampling.chunkCount;) {
                runChunk(sampling, chunk, sinks, u, perm);
                const int finished = ++done;
                if (caller && options.progress && !options.progress(finished, sampling.chunkCount)) stop = true;
            }
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is kept and
            // thrown again after the joins. The first one wins.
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
    // The helpers use this function's locals by reference, so they must all have ended before
    // anything below returns or throws.
    for (std::thread& helper : helpers) helper.join();
    // Tested before `stop`, which a failure sets as well; the other way round an error would look
    // like a cancellation.
    if (failure) std::rethrow_exception(failure);
    if (stop) return false;
    // Other threads may have finished chunks after the caller's last report. The answer is
    // ignored, as nothing is left to cancel.
    if (options.progress) options.progress(sampling.chunkCount, sampling.chunkCount);
    return true;
}

}  // namespace gainwise::risk_detail
