// The partial budget of one head carried through a pasture and a pen phase.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/model.h"

namespace gainwise {

// NoGain: the sale weight is not above the net purchase weight, so there is no gain to price.
// Only the value and the cost of gain per cwt need a gain; the main window never meets it.
enum class Fault { None, InvalidOperation, DivisionByZero, NoGain };
std::string_view faultMessage(Fault fault);  // empty for Fault::None

// Every result, in the order the budget computes them and every list shows them: the twelve
// the main window writes (in its writing order), then the four the analysis adds.
enum class Result {
    SaleWeight,
    FeedUse,
    TotalDays,
    AverageDailyGain,
    InterestCharge,
    CostPerHead,
    CostOfGain,
    CostOfGainPerDay,
    CostOfGainPerLb,
    NetReturn,
    BreakevenPurchase,
    BreakevenSale,
    ZeroReturnPurchase,  // the purchase price, $/cwt, at which the net return is $0
    ZeroReturnSale,      // the selling price, $/cwt, at which the net return is $0
    ValueOfGain,         // (sale value - purchase cost) per cwt of gain
    CostOfGainPerCwt,    // the cost of gain per cwt of the same gain
};
inline constexpr int kResultCount = 16;
// The first twelve: the results the main window labels, the printed report shows and the
// main window's budget (budgetTexts) goes through.
inline constexpr int kShownResultCount = 12;

enum class ResultFormat { Whole, TwoDecimals, Money };  // "%3.0n", "%2.2n", "%4.2m"

struct ResultSpec {
    Result result;
    std::string_view labelName;
    ResultFormat format;
    std::string_view captionLabelName;  // the caption beside the value, which explains it
};
// The main window's twelve labelled results, in writing order.
extern const std::array<ResultSpec, kShownResultCount> kResults;
// Any result's spec; the four after the twelve have no labels (empty names) and show as money.
const ResultSpec& resultSpec(Result result);

// A result as its label shows it, leading blanks and all.
std::string formatResult(double value, ResultFormat format, const FormatSettings& settings);

class SalePricing;
struct MarketPrices;

struct BudgetResult {
    // Intermediates, for tests and for anyone who wants to see the working. salePrice ($ per lb)
    // is the price the sale brings: the Sell price, or a market plan's.
    double netPurchWt = 0, ttlGain = 0, feedDay = 0, intFactor = 0, purchCost = 0, feedCostDay = 0, penCost = 0,
           pasCost = 0, sharedCostHd = 0, directCostHd = 0, deathLoss = 0, deprHd = 0, saleValue = 0, commission = 0,
           salePrice = 0;
    std::array<double, kResultCount> results{};  // indexed by Result
    int resultsReached = 0;                      // results computed before a fault (all 16 without one)
    Fault fault = Fault::None;

    double operator[](Result r) const { return results[static_cast<int>(r)]; }
};

// Stops at the first zero divisor, or at a gain that is not above zero, and says which fault it
// was. A fault after the twelve shown results leaves those twelve complete.
BudgetResult computeBudget(const Positions& positions);
// The same with the sale priced by a market plan (sale_pricing.h); a null pricing, or a plan that
// changes no price, gives exactly computeBudget(positions). Then the Sell price of a $0 net
// return (ZeroReturnSale) is the Sell price P0 that makes the plan's price bring it.
BudgetResult computeBudget(const Positions& positions, const SalePricing* pricing);

}  // namespace gainwise
