#include "model/risk_prices.h"

#include <algorithm>
#include <cmath>

#include "model/csv.h"
#include "model/risk_sampling.h"

namespace gainwise {

using risk_detail::inputAt;
using risk_detail::makeSampling;
using risk_detail::runChunks;
using risk_detail::Sampling;
using risk_detail::Sinks;

namespace {

// The trials' profits with the prices of `setup`: (trials with a profit, trials without a fault).
std::optional<std::pair<std::size_t, std::size_t>> profitCount(const RiskSetup& setup, const RiskRunOptions& options) {
    const Sampling sampling = makeSampling(setup);
    const std::size_t trials = static_cast<std::size_t>(setup.trials);
    std::vector<std::uint8_t> faulted(trials);
    std::vector<double> netReturn(trials);
    if (!runChunks(sampling, {faulted.data(), netReturn.data(), nullptr, nullptr, nullptr, {}}, options))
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

std::optional<RiskRatedPrices> riskRatedPrices(const RiskSetup& setup, double level, const RiskRunOptions& options) {
    if (!(level >= 1 && level <= 99))
        throw RiskSetupError("The risk level is a percentage from 1 to 99, not " + shortestNumber(level));
    for (const UncertainInput& input : setup.inputs)
        if (input.slot == Slot::purchPrice)
            throw RiskSetupError(
                "The risk-rated purchase price needs a purchase price without a distribution: remove purchPrice's");
    const Sampling sampling = makeSampling(setup);

    // One run gives each trial's break-even prices; net return is linear in each price, so
    // their order statistics are the answers up to the budget's rounding, which the runs
    // at those prices then settle to the cent.
    const std::size_t trials = static_cast<std::size_t>(setup.trials);
    std::vector<std::uint8_t> faulted(trials);
    std::vector<double> purchase(trials), gap(trials);
    const Sinks sinks{faulted.data(), nullptr, nullptr, purchase.data(), gap.data(), {}};
    if (!runChunks(sampling, sinks, options)) return std::nullopt;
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

    // A drawn futures price takes the Sell price's place: no Sell price moves the trials then.
    for (const UncertainInput& input : setup.inputs)
        if (input.slot == kFuturesAtSaleSlot) {
            prices.saleMessage =
                "No lowest average selling price while futuresAtSale is drawn: the Sell price is then "
                "the futures price plus the basis";
            return prices;
        }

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
