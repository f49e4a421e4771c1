/*
 * Splits the cost per head of a budget into named parts. The budget is computed once; most parts
 * are copied from its figures, and two are summed from the inputs. The sum of the parts is not
 * checked here, so a cost added to the budget needs a place in a part as well, or the parts no
 * longer add up to the cost per head.
 */
#include "model/cost_split.h"

#include "model/calculation_values.h"

namespace gainwise {

const std::array<CostPartSpec, kCostPartCount> kCostParts{{
    {CostPart::Purchase, "Purchase"},
    {CostPart::Interest, "Interest"},
    {CostPart::Pasture, "Pasture"},
    {CostPart::PenFeedAndCustom, "Pen feed and custom charges"},
    {CostPart::Transport, "Transport"},
    {CostPart::VetTaxMisc, "Vet/med, tax and misc."},
    {CostPart::SharedCosts, "Repair, fuel and labor"},
    {CostPart::Depreciation, "Depreciation"},
    {CostPart::DeathLoss, "Death loss"},
    {CostPart::SaleCommission, "Sale commission"},
}};

CostSplit splitCostPerHead(const Positions& positions, const SalePricing* pricing) {
    const CalculationValues inputs(positions);
    const BudgetResult budget = computeBudget(inputs, pricing);
    CostSplit split;
    split.saleValue = budget.saleValue;
    // resultsReached counts results in Result order, where CostPerHead has index 5: a count of 5
    // returns the fault with zero parts, and 6 goes on. A later fault is not copied, so hasParts()
    // stays true.
    if (static_cast<int>(Result::CostPerHead) >= budget.resultsReached) {
        split.fault = budget.fault;
        return split;
    }
    split.costPerHead = budget[Result::CostPerHead];
    auto set = [&split](CostPart part, double value) { split.parts[static_cast<std::size_t>(part)] = value; };
    set(CostPart::Purchase, budget.purchCost);
    set(CostPart::Interest, budget[Result::InterestCharge]);
    set(CostPart::Pasture, budget.pasCost);
    set(CostPart::PenFeedAndCustom, budget.penCost);
    // The budget's direct costs per head hold the transport to the feedlot; the chart shows
    // it with the transport to market.
    set(CostPart::Transport, inputs.transFdlt + inputs.transMkt);
    set(CostPart::VetTaxMisc, (inputs.tax + inputs.medCost) + inputs.misc);
    set(CostPart::SharedCosts, budget.sharedCostHd);
    set(CostPart::Depreciation, budget.deprHd);
    set(CostPart::DeathLoss, budget.deathLoss);
    set(CostPart::SaleCommission, budget.commission);
    return split;
}

}  // namespace gainwise
