// The 27 inputs in the units the budget reads them in. Callers that run many budgets which
// differ in one or two inputs (what-if grids, solving for a target) keep one of these and
// change only those inputs, instead of dividing all 27 positions again for every budget.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/budget.h"
#include "model/inputs.h"

namespace gainwise {

// The four counts stay whole numbers; every other value is the position divided in extended
// precision and stored as a double.
struct CalculationValues {
    double purchPrice, sellPrice, purchShrink, saleShrink, interest, tax, medCost, transFdlt, transMkt, facRep, fuel,
        death, saleComm, depr, labor, misc, fg, pasGain, pasChg, pasCustChg, penGain, penFeed, penCustChg;
    std::int32_t purchWt, pasDays, penDays, noAn;

    explicit CalculationValues(const Positions& positions) {
        for (int slot = 0; slot < kInputCount; ++slot) set(slot, positions[static_cast<std::size_t>(slot)]);
    }

    // Takes the position as it is: clamping is the caller's business.
    void set(int slot, std::int32_t position) {
        switch (slot) {
        case Slot::purchWt: purchWt = position; return;
        case Slot::pasDays: pasDays = position; return;
        case Slot::penDays: penDays = position; return;
        case Slot::noAn: noAn = position; return;
        default: break;
        }
        *fractional(slot) = static_cast<double>(static_cast<long double>(position) /
                                                kInputs[static_cast<std::size_t>(slot)].calcDivisor);
    }

    // A real value in the budget's units, such as a draw of an uncertain input, instead of a
    // position. The four counts stay whole numbers: their value is rounded, ties to even. Takes the
    // value as it is: keeping it within the bar's range is the caller's business.
    void setValue(int slot, double value) {
        switch (slot) {
        case Slot::purchWt: purchWt = wholeNumber(value); return;
        case Slot::pasDays: pasDays = wholeNumber(value); return;
        case Slot::penDays: penDays = wholeNumber(value); return;
        case Slot::noAn: noAn = wholeNumber(value); return;
        default: break;
        }
        *fractional(slot) = value;
    }

    // Whether the budget reads this input as a whole number.
    static bool isCount(int slot) {
        return slot == Slot::purchWt || slot == Slot::pasDays || slot == Slot::penDays || slot == Slot::noAn;
    }

private:
    static std::int32_t wholeNumber(double value) {
        return static_cast<std::int32_t>(std::nearbyint(value));  // the default rounding: ties to even
    }

    double* fractional(int slot) {
        switch (slot) {
        case Slot::purchPrice: return &purchPrice;
        case Slot::sellPrice: return &sellPrice;
        case Slot::purchShrink: return &purchShrink;
        case Slot::saleShrink: return &saleShrink;
        case Slot::interest: return &interest;
        case Slot::tax: return &tax;
        case Slot::medCost: return &medCost;
        case Slot::transFdlt: return &transFdlt;
        case Slot::transMkt: return &transMkt;
        case Slot::facRep: return &facRep;
        case Slot::fuel: return &fuel;
        case Slot::death: return &death;
        case Slot::saleComm: return &saleComm;
        case Slot::depr: return &depr;
        case Slot::labor: return &labor;
        case Slot::misc: return &misc;
        case Slot::fg: return &fg;
        case Slot::pasGain: return &pasGain;
        case Slot::pasChg: return &pasChg;
        case Slot::pasCustChg: return &pasCustChg;
        case Slot::penGain: return &penGain;
        case Slot::penFeed: return &penFeed;
        case Slot::penCustChg:
        default: return &penCustChg;  // callers pass 0..26 only
        }
    }
};

// The same budget as computeBudget(positions) for the positions these values came from.
BudgetResult computeBudget(const CalculationValues& values);
BudgetResult computeBudget(const CalculationValues& values, const SalePricing* pricing);
// With the futures price or the basis of the sale day given (a risk trial's draws).
BudgetResult computeBudget(const CalculationValues& values, const SalePricing* pricing, const MarketPrices* market);

}  // namespace gainwise
