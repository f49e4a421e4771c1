// A market plan settled for one analysis: the purchase date and the reference date fixed, so
// that every budget of the analysis (a grid cell, a trial, a sale-date row) prices its sale
// alike. The price of a head of pay weight W sold on day D is
//
//     P(W, D) = slide(P0, W) x I(D) / I(R)
//
// where P0 is the Sell price input, I the seasonal index and R the reference date: the plan's,
// or the sale date of the scenario the analysis starts from. So the typed Sell price stays the
// price of that scenario as typed, and only a change of days moves it along the season.
// No Qt here.
#pragma once

#include <optional>
#include <vector>

#include "model/market_plan.h"
#include "model/model.h"

namespace gainwise {

// The feeder cattle futures price F of the sale day and the basis B of these cattle at the plan's
// base weight (cash - futures), $/cwt, where given (on the command line) or drawn (in a risk
// trial). Either sets the cash price at the base weight to F + B in place of the Sell price, the
// slide applied to it: F = P0 x I(D) / I(R) - B and B = the plan's expectedBasis where not given,
// and a futures price given or drawn is never moved by the season.
struct MarketPrices {
    std::optional<double> futures, basis;
    bool any() const { return futures || basis; }
};

class SalePricing {
public:
    // `start`: the scenario the analysis starts from. `today` stands in for a plan that names no
    // purchase date. Throws MarketPlanError for a plan checkMarketPlan refuses.
    SalePricing(MarketPlan plan, const Positions& start, CalendarDate today);

    const MarketPlan& plan() const { return plan_; }
    // False for a plan that changes no price: the budget then runs as without one.
    bool prices() const { return prices_; }
    CalendarDate purchaseDate() const { return purchase_; }
    CalendarDate referenceDate() const { return reference_; }
    CalendarDate saleDate(int totalDays) const;

    // The sale price in $ per lb at pay weight `weight` after `totalDays` days, as a function of
    // the Sell price p0 ($ per lb): max(0, perP0 x p0 + offset). It is affine in p0 wherever it
    // is above 0, which gives the Sell price of a $0 net return in closed form. Where a futures
    // price is given, the line is one of F + B instead (`base`, $ per lb), which then takes the
    // Sell price's place.
    struct Line {
        double perP0 = 1, offset = 0;
        std::optional<double> base;
        double at(double p0) const;
    };
    Line line(double weight, int totalDays, const MarketPrices* market = nullptr) const;
    double price(double p0, double weight, int totalDays) const { return line(weight, totalDays).at(p0); }
    // Whether a budget's sale price follows this plan, with these market prices.
    bool prices(const MarketPrices* market) const { return prices_ || (market && market->any()); }

    // F of the sale day, $/cwt: the one given, or the one the Sell price p0 ($/cwt) leads to expect.
    double futuresAt(double p0, int totalDays, const MarketPrices* market = nullptr) const;
    // B, $/cwt: the one given, or the plan's expected basis.
    double basisOf(const MarketPrices* market = nullptr) const;

private:
    double seasonAfter(int totalDays) const;

    MarketPlan plan_;
    bool prices_;
    CalendarDate purchase_, reference_;
    double referenceIndex_ = 1;
    double baseTableValue_ = 1;  // T(W0) of a table slide
    // I(D) / I(R) for the day counts the bars can give, worked out once: a budget then prices its
    // sale in a few operations.
    std::vector<double> seasonByDays_;
};

}  // namespace gainwise
