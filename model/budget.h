// The partial budget of one head carried through a pasture and a pen phase.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/model.h"

namespace gainwise {

enum class Fault { None, InvalidOperation, DivisionByZero };
std::string_view faultMessage(Fault fault);  // empty for Fault::None

// The twelve results in the order the window writes them.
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
};
inline constexpr int kResultCount = 12;

enum class ResultFormat { Whole, TwoDecimals, Money };  // "%3.0n", "%2.2n", "%4.2m"

struct ResultSpec {
    Result result;
    std::string_view labelName;
    ResultFormat format;
    std::string_view captionLabelName;  // the caption beside the value, which explains it
};
extern const std::array<ResultSpec, kResultCount> kResults;  // in writing order
inline const ResultSpec& resultSpec(Result result) { return kResults[static_cast<std::size_t>(result)]; }

// A result as its label shows it, leading blanks and all.
std::string formatResult(double value, ResultFormat format, const FormatSettings& settings);

struct BudgetResult {
    // Intermediates, for tests and for anyone who wants to see the working.
    double netPurchWt = 0, ttlGain = 0, feedDay = 0, intFactor = 0, purchCost = 0, feedCostDay = 0, penCost = 0,
           pasCost = 0, sharedCostHd = 0, directCostHd = 0, deathLoss = 0, deprHd = 0, saleValue = 0, commission = 0;
    std::array<double, kResultCount> results{};  // indexed by Result
    int resultsReached = 0;                      // results computed before a fault (all 12 without one)
    Fault fault = Fault::None;

    double operator[](Result r) const { return results[static_cast<int>(r)]; }
};

// Stops at the first zero divisor and says which fault it was.
BudgetResult computeBudget(const Positions& positions);

}  // namespace gainwise
