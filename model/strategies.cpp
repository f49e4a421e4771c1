/*
 * Adds each protection of the plan to a budget's net return, per head. strategyOutcomes does so
 * for one finished budget at one futures price; strategyPayoff runs a new budget at each futures
 * price, because the sale price moves with it, and lays the protections over that. protectionNotes
 * compares the protections with the sale date and the weight sold. A budget passed in has to come
 * from the same values and pricing, as nothing here checks that.
 */
#include "model/strategies.h"

#include "model/format.h"
#include "model/whatif.h"

namespace gainwise {

std::vector<StrategyOutcome> strategyOutcomes(const SalePricing& pricing, const CalculationValues& values,
                                              const BudgetResult& budget, const MarketPrices* market) {
    std::vector<StrategyOutcome> outcomes;
    if (!reached(budget, Result::NetReturn)) return outcomes;
    const int days = values.pasDays + values.penDays;
    // sellPrice is $ per lb and futuresAt takes $/cwt, hence the 100.
    const double futures = pricing.futuresAt(values.sellPrice * 100, days, market);
    const double basis = pricing.basisOf(market);
    for (const Protection& p : pricing.plan().protection) {
        StrategyOutcome outcome;
        outcome.name = p.name;
        outcome.protectionPerHead = protectionAmount(p, futures, values.noAn) / values.noAn;
        outcome.costPerHead = protectionCost(p, values.noAn) / values.noAn;
        outcome.netReturn = budget[Result::NetReturn] + outcome.protectionPerHead;
        outcome.floor = protectionFloor(p, basis);
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

StrategyPayoff strategyPayoff(const SalePricing& pricing, const CalculationValues& values,
                              std::span<const double> futures, const MarketPrices* market) {
    const auto& protection = pricing.plan().protection;
    StrategyPayoff payoff{{futures.begin(), futures.end()}, {}};
    payoff.netReturns.assign(protection.size() + 1, std::vector<std::optional<double>>(futures.size()));
    MarketPrices atPoint;
    // Only the basis is carried over: a futures price in `market` gives way to each point's own.
    if (market) atPoint.basis = market->basis;
    for (std::size_t i = 0; i < futures.size(); ++i) {
        atPoint.futures = futures[i];
        const BudgetResult budget = computeBudget(values, &pricing, &atPoint);
        if (!reached(budget, Result::NetReturn)) continue;
        const double bare = budget[Result::NetReturn];
        payoff.netReturns[0][i] = bare;
        for (std::size_t k = 0; k < protection.size(); ++k)
            payoff.netReturns[k + 1][i] = bare + protectionAmount(protection[k], futures[i], values.noAn) / values.noAn;
    }
    return payoff;
}

std::vector<std::string> protectionNotes(const SalePricing& pricing, const CalculationValues& values,
                                         const BudgetResult& budget, const FormatSettings& settings) {
    std::vector<std::string> notes;
    const CalendarDate sale = pricing.saleDate(values.pasDays + values.penDays);
    const double cwtSold = values.noAn * budget[Result::SaleWeight] / 100;
    for (const Protection& p : pricing.plan().protection) {
        if (p.kind == ProtectionKind::Lrp) {
            // An end on the sale day itself gives no note, nor does an endorsement without an end
            // date.
            if (p.endDate && *p.endDate < sale)
                notes.push_back(p.name + ": the endorsement ends on " + formatDate(calendarTm(*p.endDate), settings) +
                                ", before the sale on " + formatDate(calendarTm(sale), settings) +
                                "; it pays on the index of its own end");
            continue;
        }
        const double hedged = p.contracts * kCwtPerContract;
        // 100 head at 800 lb are 800 cwt, so 2 contracts of 500 cwt hedge 1,000 cwt, or 125 %. An
        // exact match gives no note.
        if (reached(budget, Result::SaleWeight) && hedged > cwtSold)
            notes.push_back(p.name + ": " + formatNumber(p.contracts, 0, 1, settings) +
                            (p.contracts == 1 ? " contract covers " : " contracts cover ") +
                            formatNumber(hedged, 0, 1, settings) + " cwt, " +
                            formatNumber(hedged / cwtSold * 100, 0, 1, settings) + " % of the " +
                            formatNumber(cwtSold, 0, 1, settings) + " cwt sold");
    }
    return notes;
}

}  // namespace gainwise
