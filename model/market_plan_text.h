// A market plan in words, for the pages and printed handouts that price by it, and the line that
// says what it makes of the scenario on screen. No Qt here.
#pragma once

#include <string>
#include <vector>

#include "model/model.h"
#include "model/sale_pricing.h"

namespace gainwise {

// The plan settled for an analysis, in the user's regional settings, in two or three lines:
//   "Market plan: $27.00/cwt less for each 100 lb over 800 lb; seasonal index, January to
//    December: 1.02, 1.04, ..., 0.98."
//   "Bought 20 Oct 2026; the Sell price holds on 3 Apr 2027 (the scenario's sale date)."
//   "Protection: June futures; April put. Expected basis -$2.00/cwt."  (where it has either)
std::vector<std::string> marketPlanLines(const SalePricing& pricing, const FormatSettings& settings);

// What the plan makes of the scenario `start`:
// "Priced by weight and season: $262.14/cwt at 842 lb on 3 Apr 2027" (the budget's sale price,
// sale weight and sale date); for a plan that prices nothing (it only protects),
// "Sold at the Sell price as typed: $275.00/cwt at 842 lb on 3 Apr 2027".
std::string pricedSaleLine(const SalePricing& pricing, const Positions& start, const FormatSettings& settings);

}  // namespace gainwise
