#include "model/sale_pricing.h"

#include <algorithm>

#include "model/inputs.h"

namespace gainwise {

SalePricing::SalePricing(MarketPlan plan, const Positions& start, CalendarDate today)
    : plan_(std::move(plan)), prices_(plan_.prices()), purchase_(plan_.purchaseDate.value_or(today)) {
    checkMarketPlan(plan_);
    reference_ = plan_.referenceDate.value_or(saleDate(start[Slot::pasDays] + start[Slot::penDays]));
    referenceIndex_ = seasonalIndexOn(plan_, reference_);
}

CalendarDate SalePricing::saleDate(int totalDays) const {
    return CalendarDate(std::chrono::sys_days(purchase_) + std::chrono::days(totalDays));
}

double SalePricing::Line::at(double p0) const { return std::max(0.0, perP0 * p0 + offset); }

SalePricing::Line SalePricing::line(double weight, int totalDays) const {
    const SlideLine slide = slideLine(plan_.priceSlide, weight);
    Line line{slide.perP0, slide.offsetPerCwt / 100};  // the budget's prices are $ per lb
    if (plan_.seasonalIndex) {
        const double season = seasonalIndexOn(plan_, saleDate(totalDays)) / referenceIndex_;
        line.perP0 *= season;
        line.offset *= season;
    }
    return line;
}

}  // namespace gainwise
