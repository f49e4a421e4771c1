/*
 * Settles the dates and the season ratios once in the constructor, after which the const methods
 * only read them. line() turns weight and days into a straight line in the Sell price, and
 * Line::at evaluates it with a floor of 0. Market prices, where given, take over part of that
 * line: futures replace the Sell price, a basis alone shifts the offset.
 */
#include "model/sale_pricing.h"

#include <algorithm>

#include "model/inputs.h"

namespace gainwise {

SalePricing::SalePricing(MarketPlan plan, const Positions& start, CalendarDate today)
    : plan_(std::move(plan)), prices_(plan_.prices()), purchase_(plan_.purchaseDate.value_or(today)) {
    checkMarketPlan(plan_);
    // Needs purchase_, set in the initializer list, because saleDate counts from it.
    reference_ = plan_.referenceDate.value_or(saleDate(start[Slot::pasDays] + start[Slot::penDays]));
    if (plan_.priceSlide.kind == SlideKind::Table)
        baseTableValue_ = tableValue(plan_.priceSlide, plan_.priceSlide.baseWeight);
    if (!plan_.seasonalIndex) return;
    referenceIndex_ = seasonalIndexOn(plan_, reference_);
    const int mostDays = kInputs[Slot::pasDays].max + kInputs[Slot::penDays].max;
    seasonByDays_.reserve(static_cast<std::size_t>(mostDays) + 1);
    for (int days = 0; days <= mostDays; ++days)
        seasonByDays_.push_back(seasonalIndexOn(plan_, saleDate(days)) / referenceIndex_);
}

double SalePricing::seasonAfter(int totalDays) const {
    if (totalDays >= 0 && static_cast<std::size_t>(totalDays) < seasonByDays_.size())
        return seasonByDays_[static_cast<std::size_t>(totalDays)];
    // Day counts beyond the table go through the same formula directly, so they agree with it.
    return seasonalIndexOn(plan_, saleDate(totalDays)) / referenceIndex_;
}

CalendarDate SalePricing::saleDate(int totalDays) const {
    return CalendarDate(std::chrono::sys_days(purchase_) + std::chrono::days(totalDays));
}

double SalePricing::Line::at(double p0) const { return std::max(0.0, perP0 * base.value_or(p0) + offset); }

double SalePricing::basisOf(const MarketPrices* market) const {
    return market && market->basis ? *market->basis : plan_.expectedBasis;
}

double SalePricing::futuresAt(double p0, int totalDays, const MarketPrices* market) const {
    if (market && market->futures) return *market->futures;
    return p0 * seasonAfter(totalDays) - plan_.expectedBasis;
}

SalePricing::Line SalePricing::line(double weight, int totalDays, const MarketPrices* market) const {
    const SlideLine slide = plan_.priceSlide.kind == SlideKind::Table
                                ? SlideLine{tableValue(plan_.priceSlide, weight) / baseTableValue_, 0}
                                : slideLine(plan_.priceSlide, weight);
    Line line{slide.perP0, slide.offsetPerCwt / 100};  // the budget's prices are $ per lb
    if (market && market->futures) {
        // F + B in the Sell price's place: the season is in F already.
        line.base = (*market->futures + basisOf(market)) / 100;
        return line;
    }
    if (market && market->basis) {
        // The expected F, P0 x I(D) / I(R) - expected B, plus the B given: a line in P0 still.
        const double season = seasonAfter(totalDays);
        // Must come before perP0 takes the season, since the change of basis is not seasonal. With
        // perP0 1, season 1.05, an expected basis of 4 and a given one of 6, a p0 of 0.80 gives
        // 0.84 + 0.02 = 0.86.
        line.offset += line.perP0 * (*market->basis - plan_.expectedBasis) / 100;
        line.perP0 *= season;
        return line;
    }
    if (plan_.seasonalIndex) {
        const double season = seasonAfter(totalDays);
        line.perP0 *= season;
        // The season multiplies the slid price as a whole, so the offset is scaled along with
        // perP0.
        line.offset *= season;
    }
    return line;
}

}  // namespace gainwise
