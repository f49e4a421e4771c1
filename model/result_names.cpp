/*
 * Ties each budget result to its key, caption and unit in one constant table, and finds a row from
 * its key. Going from a result to its row is a plain array index in the header, so row order is
 * part of the contract. Going from a key is a linear scan over the same rows.
 */
#include "model/result_names.h"

namespace gainwise {

// Swapped rows still compile but give a result another's caption. A missing row would leave an
// empty one at the end, so each new Result needs its row at the enumerator's position.
const std::array<ResultName, kResultCount> kResultNames{{
    {Result::SaleWeight, "saleWeight", "Computed sale wt, lbs, with shrink", "lb per head"},
    {Result::FeedUse, "feedUse", "Est. feed use, tons, pen phase", "tons per head"},
    {Result::TotalDays, "totalDays", "Total days on wintering program", "days"},
    {Result::AverageDailyGain, "averageDailyGain", "Average daily gain for total program", "lb per day"},
    {Result::InterestCharge, "interestCharge", "Interest charge, $ per head", "$ per head"},
    {Result::CostPerHead, "costPerHead", "Total costs/hd (incl. purchase $)", "$ per head"},
    {Result::CostOfGain, "costOfGain", "Cost of gain/hd (excludes purchase $)", "$ per head"},
    {Result::CostOfGainPerDay, "costOfGainPerDay", "Cost of gain per day on feed", "$ per head per day"},
    {Result::CostOfGainPerLb, "costOfGainPerLb", "Cost of gain per pound", "$ per lb of gain"},
    {Result::NetReturn, "netReturn", "Net return (loss) per head", "$ per head"},
    {Result::BreakevenPurchase, "breakevenPurchase", "Breakeven purchase price", "$ per cwt"},
    {Result::BreakevenSale, "breakevenSale", "Breakeven selling price", "$ per cwt"},
    {Result::ZeroReturnPurchase, "zeroReturnPurchase", "Purchase price for $0 net return, $/cwt", "$ per cwt"},
    {Result::ZeroReturnSale, "zeroReturnSale", "Selling price for $0 net return, $/cwt", "$ per cwt"},
    {Result::ValueOfGain, "valueOfGain", "Value of gain, $/cwt", "$ per cwt of gain"},
    {Result::CostOfGainPerCwt, "costOfGainPerCwt", "Cost of gain, $/cwt", "$ per cwt of gain"},
}};

// The match is exact and case-sensitive: "netReturn" finds its row, "NetReturn" gives nullptr. The
// pointer is into the static table, so the caller must not free it.
const ResultName* findResult(std::string_view key) {
    for (const ResultName& name : kResultNames)
        if (name.key == key) return &name;
    return nullptr;
}

}  // namespace gainwise
