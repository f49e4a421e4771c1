/*
 * Computes the budget of one head from the input positions and turns its results into label texts.
 * Every computeBudget overload ends in the one that takes values, pricing and market, which works
 * through numbered steps and stops at the first divisor that is zero. Results are stored in the
 * order of the Result enum and counted as they are stored, so after a fault the count tells which
 * of them are valid. budgetTexts relies on that count to write only the labels that were reached,
 * using the format each result has in the spec tables.
 */
#include "model/budget.h"

#include <algorithm>

#include "model/calculation_values.h"
#include "model/format.h"
#include "model/inputs.h"
#include "model/sale_pricing.h"

namespace gainwise {

// Rows must stay in the order of the Result enum: resultSpec uses the enum value as an index, and
// budgetTexts takes the first rows as the results reached before a fault.
const std::array<ResultSpec, kShownResultCount> kResults{{
    // result                   value label         format                   caption
    {Result::SaleWeight, "saleWtlabel", ResultFormat::Whole, "Label29"},
    {Result::FeedUse, "FeedConLabel", ResultFormat::TwoDecimals, "Label31"},
    {Result::TotalDays, "daysLabel", ResultFormat::Whole, "Label33"},
    {Result::AverageDailyGain, "ADGLabel", ResultFormat::TwoDecimals, "Label51"},
    {Result::InterestCharge, "ttlIntLabel", ResultFormat::Money, "Label35"},
    {Result::CostPerHead, "costHdLabel", ResultFormat::Money, "Label39"},
    {Result::CostOfGain, "costGainTtlLabel", ResultFormat::Money, "Label37"},
    {Result::CostOfGainPerDay, "costGainDayLabel", ResultFormat::Money, "Label41"},
    {Result::CostOfGainPerLb, "costGainLbLabel", ResultFormat::Money, "Label43"},
    {Result::NetReturn, "returnLabel", ResultFormat::Money, "Label45"},
    {Result::BreakevenPurchase, "bepLabel", ResultFormat::Money, "Label47"},
    {Result::BreakevenSale, "besLabel", ResultFormat::Money, "Label49"},
}};

namespace {

// The analysis's results: no label in the main window.
constexpr std::array<ResultSpec, kResultCount - kShownResultCount> kUnlabelledResults{{
    {Result::ZeroReturnPurchase, "", ResultFormat::Money, ""},
    {Result::ZeroReturnSale, "", ResultFormat::Money, ""},
    {Result::ValueOfGain, "", ResultFormat::Money, ""},
    {Result::CostOfGainPerCwt, "", ResultFormat::Money, ""},
}};

}  // namespace

// Values 0 to 11 index kResults, and 12 to 15 the second table from its start, so
// ZeroReturnPurchase (12) reads entry 0 there. A value beyond 15 makes at() throw.
const ResultSpec& resultSpec(Result result) {
    const auto index = static_cast<std::size_t>(result);
    return index < kResults.size() ? kResults[index] : kUnlabelledResults.at(index - kResults.size());
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view faultMessage(Fault fault) {
    switch (fault) {
    case Fault::InvalidOperation: return "Invalid floating point operation";
    case Fault::DivisionByZero: return "Floating point division by zero";
    case Fault::NoGain: return "No gain: the sale weight is not above the net purchase weight";
    case Fault::None: break;
    }
    return {};
}

namespace {

// IEEE division does not trap, so every divisor is checked before it is used.
struct Divider {
    // Set only by a failed division, which is why stop() may copy it without asking which division
    // failed.
    Fault fault = Fault::None;
    // On a zero divisor, negative zero included, this returns false and leaves quotient as it was;
    // the caller must stop and not use it.
    bool operator()(double numerator, double divisor, double& quotient) {
        if (divisor == 0) {
            // Only a NaN differs from itself. So 0/0 and NaN/0 are invalid operations, while 5/0
            // is a division by zero.
            fault = numerator == 0 || numerator != numerator ? Fault::InvalidOperation : Fault::DivisionByZero;
            return false;
        }
        quotient = numerator / divisor;
        return true;
    }
};

}  // namespace

BudgetResult computeBudget(const Positions& positions) { return computeBudget(CalculationValues(positions)); }

BudgetResult computeBudget(const Positions& positions, const SalePricing* pricing) {
    return computeBudget(CalculationValues(positions), pricing);
}

BudgetResult computeBudget(const CalculationValues& v) { return computeBudget(v, nullptr); }

BudgetResult computeBudget(const CalculationValues& v, const SalePricing* pricing) {
    return computeBudget(v, pricing, nullptr);
}

BudgetResult computeBudget(const CalculationValues& v, const SalePricing* pricing, const MarketPrices* market) {
    BudgetResult r;
    Divider divide;
    // Must be called once for each result and in enum order, or resultsReached no longer says
    // which entries are filled.
    auto set = [&r](Result which, double value) {
        r.results[static_cast<int>(which)] = value;
        ++r.resultsReached;
    };
    auto stop = [&r, &divide] {
        r.fault = divide.fault;
        return r;
    };
    double q = 0;

    // Shrinks are fractions here: 600 lb at 0.02 leaves 588 lb. The sale shrink below comes off
    // the whole weight, purchased and gained alike.
    r.netPurchWt = v.purchWt - v.purchWt * v.purchShrink;                   // 1
    r.ttlGain = v.pasDays * v.pasGain + v.penDays * v.penGain;              // 2
    const double saleWt = (r.netPurchWt + r.ttlGain) * (1 - v.saleShrink);  // 3
    set(Result::SaleWeight, saleWt);
    // The price the sale brings: the Sell price as typed, or a market plan's at this weight and
    // date, a line in the Sell price.
    const bool planned = pricing && pricing->prices(market);
    // Without a plan the default line is only a placeholder; the step that reads its offset and
    // perP0 further down tests planned first.
    const SalePricing::Line line = planned ? pricing->line(saleWt, v.pasDays + v.penDays, market) : SalePricing::Line{};
    const double sellPrice = planned ? line.at(v.sellPrice) : v.sellPrice;
    r.salePrice = sellPrice;
    r.feedDay = v.penGain * v.fg;                                // 4
    // The constant divisors 2000, 365 and 30 can never fault; only those that come from inputs can
    // stop the budget.
    if (!divide(r.feedDay * v.penDays, 2000, q)) return stop();  // 5
    set(Result::FeedUse, q);
    const double ttlDays = static_cast<double>(v.pasDays + v.penDays);  // 6
    set(Result::TotalDays, ttlDays);
    // With no pasture and no pen days the gain is 0 as well, so this is 0/0: an invalid operation,
    // with three results reached.
    if (!divide(r.ttlGain, ttlDays, q)) return stop();  // 7
    set(Result::AverageDailyGain, q);
    if (!divide(ttlDays, 365, q)) return stop();  // 8
    // The share of a year times the yearly rate: 73 days at 0.10 give 0.2 * 0.10 = 0.02.
    r.intFactor = q * v.interest;
    r.purchCost = v.purchPrice * r.netPurchWt;       // 9
    if (!divide(r.feedDay, 2000, q)) return stop();  // 10
    r.feedCostDay = v.penFeed * q;
    r.penCost = v.penDays * (r.feedCostDay + v.penCustChg);  // 11
    if (!divide(v.pasDays, 30, q)) return stop();            // 12
    r.pasCost = v.pasDays * v.pasCustChg + v.pasChg * q;
    // The first use of the head count as a divisor: at zero head the budget stops here with four
    // results. The depreciation step divides by the same count and so cannot fault after this.
    if (!divide((v.facRep + v.labor) + v.fuel, v.noAn, q)) return stop();  // 13
    r.sharedCostHd = q;
    r.directCostHd = ((v.tax + v.medCost) + v.transFdlt) + v.misc;  // 14
    // 15: the sum and the product stay in extended precision until the end.
    const long double interestBase =
        static_cast<long double>(r.penCost) + r.pasCost + r.sharedCostHd + r.purchCost + r.directCostHd;
    // Interest is charged on the purchase, pen, pasture, shared and direct costs. Market
    // transport, death loss, depreciation and commission are not in the base.
    const double ttlInt = static_cast<double>(interestBase * r.intFactor);
    set(Result::InterestCharge, ttlInt);
    r.deathLoss = (saleWt * sellPrice) * v.death;   // 16
    if (!divide(v.depr, v.noAn, q)) return stop();  // 17
    r.deprHd = q;
    r.saleValue = saleWt * sellPrice;                                                    // 18
    r.commission = r.saleValue * v.saleComm;                                             // 19
    // The order of the terms matters in the last digits, because floating-point addition rounds
    // after each one.
    const double costHd = ttlInt + v.transMkt + r.deathLoss + r.deprHd + r.commission +  // 20
                          r.penCost + r.pasCost + r.purchCost + r.directCostHd + r.sharedCostHd;
    set(Result::CostPerHead, costHd);
    const double costGainTtl = costHd - r.purchCost;  // 21
    set(Result::CostOfGain, costGainTtl);
    if (!divide(costGainTtl, ttlDays, q)) return stop();  // 22
    set(Result::CostOfGainPerDay, q);
    // Days without any gain pass the earlier divisions and stop here, with eight results reached.
    // This gain is the one before sale shrink; the per-cwt results at the end use the weight
    // actually sold.
    if (!divide(costGainTtl, r.ttlGain, q)) return stop();  // 23
    set(Result::CostOfGainPerLb, q);
    set(Result::NetReturn, r.saleValue - costHd);  // 24
    // 25: the numerator stays in extended precision until it is complete.
    const double bepNumerator = static_cast<double>((static_cast<long double>(r.saleValue) - costGainTtl) * 100);
    if (!divide(bepNumerator, v.purchWt, q)) return stop();
    set(Result::BreakevenPurchase, q);
    // The sum is the full cost per head again, so this is the price that covers the costs as
    // computed, with death loss and commission held at their present amounts.
    if (!divide(costGainTtl + r.purchCost, saleWt, q)) return stop();  // 26
    set(Result::BreakevenSale, q * 100);

    // 27, 28: the prices at which the net return is $0, everything else as it is. The net
    // return is linear in each price, and the interest, death loss and commission move with it.
    const long double zeroPurchaseNumerator =
        static_cast<long double>(r.saleValue) - (costHd - r.purchCost - ttlInt) -
        static_cast<long double>(r.intFactor) *
            (static_cast<long double>(r.penCost) + r.pasCost + r.sharedCostHd + r.directCostHd);
    // Interest also falls on the purchase cost, hence the factor 1 + intFactor. With a sale value
    // of 1325, other costs of 300, of which 250 bear interest, a factor of 0.02 and 500 lb net, it
    // is (1325 - 300 - 5) / 510 = 2.00 per lb, or 200 per cwt.
    if (!divide(static_cast<double>(zeroPurchaseNumerator), r.netPurchWt * (1 + r.intFactor), q)) return stop();
    set(Result::ZeroReturnPurchase, q * 100);
    // Death loss and commission grow with the price, so they leave the cost and reduce the share
    // of the sale that is kept. Remaining costs of 1128 on 1200 lb with 0.01 and 0.05 give 1128 /
    // (1200 * 0.94) = 1.00 per lb.
    if (!divide(costHd - r.deathLoss - r.commission, saleWt * (1 - v.death - v.saleComm), q)) return stop();
    // Under a plan that is the price the sale must bring; the Sell price that brings it follows
    // from the line, where the price is above 0.
    if (planned && !divide(q - line.offset, line.perP0, q)) return stop();
    set(Result::ZeroReturnSale, q * 100);
    // 29, 30: the gain priced at what it sells for and at what it costs, per cwt.
    const double gain = saleWt - r.netPurchWt;
    // Written as a negation so that a NaN gain is refused too. A sale shrink larger than the gain
    // can lead here, with 14 results already complete.
    if (!(gain > 0)) {
        // Set directly, since stop() would copy the divider's fault, which is still None at this
        // point.
        r.fault = Fault::NoGain;
        return r;
    }
    set(Result::ValueOfGain, (r.saleValue - r.purchCost) / gain * 100);
    set(Result::CostOfGainPerCwt, costGainTtl / gain * 100);
    return r;
}

// The numbers passed are the decimals and then the minimum width; shorter texts are padded with
// leading blanks, which the labels keep.
std::string formatResult(double value, ResultFormat format, const FormatSettings& settings) {
    switch (format) {
    case ResultFormat::Whole: return formatNumber(value, 0, 3, settings);
    case ResultFormat::TwoDecimals: return formatNumber(value, 2, 2, settings);
    case ResultFormat::Money: break;
    }
    return formatMoney(value, 2, 4, settings);
}

// Prices the sale as typed, without a market plan. The date label always comes first, followed by
// the results that were reached.
BudgetTexts budgetTexts(const Positions& positions, const FormatSettings& settings, const std::tm& today) {
    const BudgetResult budget = computeBudget(positions);
    BudgetTexts texts;
    texts.labels.reserve(1 + kShownResultCount);
    texts.labels.emplace_back("dateLabel", formatDate(today, settings));
    // If the budget stops at zero gain, eight result labels are written and the other four are
    // left out. The cap at twelve drops the analysis's results, which have no label.
    const int shown = std::min(budget.resultsReached, kShownResultCount);
    for (int i = 0; i < shown; ++i) {
        const ResultSpec& spec = kResults[static_cast<std::size_t>(i)];
        texts.labels.emplace_back(spec.labelName, formatResult(budget[spec.result], spec.format, settings));
    }
    // A fault after the twelfth result, such as NoGain, is not reported, because every label has
    // its value.
    if (shown < kShownResultCount) texts.fault = faultMessage(budget.fault);
    return texts;
}

BudgetTexts budgetTexts(const Positions& positions, const FormatSettings& settings) {
    std::time_t now = std::time(nullptr);
    std::tm today{};
    // localtime_r fills the caller's own tm, where localtime would share a static one between
    // threads.
    localtime_r(&now, &today);
    return budgetTexts(positions, settings, today);
}

}  // namespace gainwise
