/*
 * Words a settled plan, and the sale it leads to, as plain sentences. Small helpers format single
 * figures, prices and dates in the user's regional settings; slideWords and seasonWords join them
 * into phrases, from which marketPlanLines builds its lines. pricedSaleLine runs the whole budget
 * for one scenario and reports its sale. Nothing is kept between calls.
 */
#include "model/market_plan_text.h"

#include <cmath>

#include "model/budget.h"
#include "model/format.h"
#include "model/inputs.h"

namespace gainwise {

namespace {

std::string trimmed(std::string text) {
    // Only leading blanks go; for a text of nothing but blanks the search gives npos, and erase
    // then empties it.
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// A figure with as few decimals as it needs (at most 3): 800, 812.5, 1.02.
std::string figure(double value, const FormatSettings& settings) {
    int decimals = 0;
    // The scaled value is compared with its rounding, within a relative 1e-9, so that binary error
    // does not add decimals. 812.5 misses by 0.5 at no decimals and is whole as 8125 at one, so it
    // prints with one; a third never fits and stops at three.
    while (decimals < 3 && std::fabs(value * std::pow(10.0, decimals) - std::round(value * std::pow(10.0, decimals))) >
                               1e-9 * std::max(1.0, std::fabs(value * std::pow(10.0, decimals))))
        ++decimals;
    return trimmed(formatNumber(value, decimals, 1, settings));
}

std::string perCwt(double value, const FormatSettings& settings) {
    return trimmed(formatMoney(value, 2, 1, settings)) + "/cwt";
}

std::string date(CalendarDate day, const FormatSettings& settings) { return formatDate(calendarTm(day), settings); }

std::string slideWords(const PriceSlide& slide, const FormatSettings& settings) {
    const std::string base = figure(slide.baseWeight, settings) + " lb";
    // Empty without a window, so that the phrase drops out of the sentence.
    const std::string window =
        slide.window > 0 ? " beyond a window of " + figure(slide.window, settings) + " lb" : std::string();
    switch (slide.kind) {
    case SlideKind::None: return "no price slide";
    case SlideKind::Dollars:
    case SlideKind::Percent: {
        const std::string step = slide.kind == SlideKind::Dollars
                                     ? perCwt(slide.perHundred, settings)
                                     : figure(slide.perHundred, settings) + " % of the Sell price";
        return step + " less for each 100 lb over " + base +
               (slide.twoWay ? " and more for each 100 lb under it" : "") + window;
    }
    // front() and back() need at least one point; as the weights increase, they are the lightest
    // and the heaviest.
    case SlideKind::Table:
        return "a weight-price table of " + std::to_string(slide.prices.size()) + " points from " +
               figure(slide.prices.front().first, settings) + " to " + figure(slide.prices.back().first, settings) +
               " lb, the Sell price holding at " + base;
    }
    // Each kind returns above; this serves only a value outside the enumeration.
    return {};
}

std::string seasonWords(const MarketPlan& plan, const FormatSettings& settings) {
    if (!plan.seasonalIndex) return "no seasonal index";
    std::string words = "seasonal index, January to December: ";
    for (std::size_t month = 0; month < 12; ++month)
        words += (month ? ", " : "") + figure((*plan.seasonalIndex)[month], settings);
    return words;
}

}  // namespace

std::vector<std::string> marketPlanLines(const SalePricing& pricing, const FormatSettings& settings) {
    const MarketPlan& plan = pricing.plan();
    std::vector<std::string> lines{"Market plan: " + slideWords(plan.priceSlide, settings) + "; " +
                                   seasonWords(plan, settings) + "."};
    // The dates are those the pricing works with; the plan's own optionals only decide whether a
    // note says that the date was filled in.
    lines.push_back("Bought " + date(pricing.purchaseDate(), settings) + (plan.purchaseDate ? "" : " (today)") +
                    "; the Sell price holds on " + date(pricing.referenceDate(), settings) +
                    (plan.referenceDate ? "" : " (the scenario's sale date)") + ".");
    std::string protection;
    for (const Protection& entry : plan.protection) protection += (protection.empty() ? "" : "; ") + entry.name;
    if (!protection.empty()) protection = "Protection: " + protection + ".";
    // A basis of exactly 0 is the default and goes unmentioned. The blank is added only after a
    // protection sentence, and the std::string is needed because two C strings cannot be joined
    // with +.
    if (plan.expectedBasis != 0)
        protection += (protection.empty() ? "" : " ") + std::string("Expected basis ") +
                      perCwt(plan.expectedBasis, settings) + ".";
    if (!protection.empty()) lines.push_back(protection);
    return lines;
}

std::string pricedSaleLine(const SalePricing& pricing, const Positions& start, const FormatSettings& settings) {
    // The pricing has to be passed along, or the budget would not follow the plan.
    const BudgetResult budget = computeBudget(start, &pricing);
    // The sale weight and price come first in a budget: every budget reaches them.
    return std::string(pricing.prices() ? "Priced by weight and season" : "Sold at the Sell price as typed") + ": " +
           perCwt(budget.salePrice * 100, settings) + " at " +
           trimmed(formatNumber(budget[Result::SaleWeight], 0, 1, settings)) + " lb on " +
           date(pricing.saleDate(start[Slot::pasDays] + start[Slot::penDays]), settings);
}

}  // namespace gainwise
