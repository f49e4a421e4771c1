// Where the money goes: one budget's cost per head split into the parts a buyer thinks in.
// No Qt here.
#pragma once

#include <array>
#include <string_view>

#include "model/budget.h"
#include "model/model.h"

namespace gainwise {

enum class CostPart {
    Purchase,
    Interest,
    Pasture,
    PenFeedAndCustom,
    Transport,
    VetTaxMisc,
    SharedCosts,
    Depreciation,
    DeathLoss,
    SaleCommission,
};
inline constexpr int kCostPartCount = 10;

struct CostPartSpec {
    CostPart part;
    std::string_view caption;  // for legends and table rows
};
extern const std::array<CostPartSpec, kCostPartCount> kCostParts;  // in CostPart order

struct CostSplit {
    Fault fault = Fault::None;                   // a fault before the cost per head: no parts
    std::array<double, kCostPartCount> parts{};  // $ per head, indexed by CostPart
    double costPerHead = 0;                      // as the budget computes it
    double saleValue = 0;                        // gross sale value per head (0 without parts)

    bool hasParts() const { return fault == Fault::None; }
    double operator[](CostPart part) const { return parts[static_cast<std::size_t>(part)]; }
};

// The budget of these positions (as computeBudget takes them, the sale priced by `pricing` where
// given), its cost per head split into parts that add up to it (to rounding). A budget that faults
// after its cost per head still has its parts: only the later results are missing.
CostSplit splitCostPerHead(const Positions& positions, const SalePricing* pricing = nullptr);

}  // namespace gainwise
