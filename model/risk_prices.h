// The risk-rated prices: the purchase and selling prices that keep the probability of a profit
// at a chosen level, searched with the trials' own draws. No Qt here.
#pragma once

#include <optional>
#include <string>

#include "model/risk.h"

namespace gainwise {

// The prices that keep the probability of a profit at `level` percent (1..99) or more, with the
// trials' own draws at every price, both in $ per cwt to the cent:
// - purchase: the highest purchase price (the purchase price must not be uncertain);
// - sale: the lowest average selling price, the selling price's distribution moved as a whole
//   (its average: the mean, the middle of a uniform, a triangle's (min + most likely + max) / 3),
//   or the selling price itself when it is not uncertain.
// Each empty, with a message, when no price in the bar's range reaches the level; a price at the
// far end of the range (a purchase price of $130, a selling price of $0) may reach it beyond too.
struct RiskRatedPrices {
    std::optional<double> purchase, sale;
    std::string purchaseMessage, saleMessage;
};
// Throws RiskSetupError for a bad setup, a level outside 1..99 or an uncertain purchase price.
// nullopt when cancelled.
std::optional<RiskRatedPrices> riskRatedPrices(const RiskSetup& setup, double level,
                                               const RiskRunOptions& options = {});

}  // namespace gainwise
