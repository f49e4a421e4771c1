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

#include <vector>

#include "model/market_plan.h"
#include "model/model.h"

namespace gainwise {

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
    // is above 0, which gives the Sell price of a $0 net return in closed form.
    struct Line {
        double perP0 = 1, offset = 0;
        double at(double p0) const;
    };
    Line line(double weight, int totalDays) const;
    double price(double p0, double weight, int totalDays) const { return line(weight, totalDays).at(p0); }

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
