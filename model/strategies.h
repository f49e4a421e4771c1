// A budget with each protection of its market plan: what each costs, pays and guarantees, and
// what a user would otherwise miss (an endorsement that ends before the sale, a hedge larger than
// the cattle sold). No Qt here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/budget.h"
#include "model/calculation_values.h"
#include "model/sale_pricing.h"

namespace gainwise {

struct StrategyOutcome {
    std::string name;
    double protectionPerHead = 0;  // the protection's amount over the number of head
    double costPerHead = 0;        // premiums and commissions, whatever the price does
    double netReturn = 0;          // the budget's net return plus the protection
    double floor = 0;              // $/cwt cash at the plan's base weight
};

// One outcome per protection, in the plan's order, at the sale day's F and B (given, or expected
// from the Sell price). Empty when the budget did not reach its net return.
std::vector<StrategyOutcome> strategyOutcomes(const SalePricing& pricing, const CalculationValues& values,
                                              const BudgetResult& budget, const MarketPrices* market = nullptr);

// The net return per head at each futures price F of the sale day ($/cwt), the other inputs as in
// `values` and the basis given in `market` or expected: a payoff chart's lines. netReturns[0] is
// without protection, then one line for each protection, in the plan's order; a point whose
// budget does not reach its net return is empty.
struct StrategyPayoff {
    std::vector<double> futures;
    std::vector<std::vector<std::optional<double>>> netReturns;  // [line][point]
};
StrategyPayoff strategyPayoff(const SalePricing& pricing, const CalculationValues& values,
                              std::span<const double> futures, const MarketPrices* market = nullptr);

// Notes for the user, one a line: each LRP endorsement that ends before the sale date, and each
// futures or put position whose contracts (500 cwt each) exceed the cwt sold.
std::vector<std::string> protectionNotes(const SalePricing& pricing, const CalculationValues& values,
                                         const BudgetResult& budget, const FormatSettings& settings);

}  // namespace gainwise
