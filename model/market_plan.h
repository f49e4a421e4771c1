// A market plan: how the price of the calves follows their weight (a price slide) and the
// season (a seasonal index), and when they were bought. A JSON document users keep in files:
//
//   {"priceSlide": {"kind": "dollars", "baseWeight": 800, "perHundred": 27, "window": 0, "twoWay": false},
//    "purchaseDate": "2026-10-20",
//    "seasonalIndex": [1.02, 1.04, 1.06, 1.05, 1.03, 1.00, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98],
//    "referenceDate": "2027-04-03",
//    "expectedBasis": -2.5,
//    "protection": [{"kind": "put", "name": "April put", "contracts": 1, "strike": 260, "premium": 6.5}]}
//
// Every key may be left out: no slide, bought today, no season, the reference date being the sale
// date of the scenario an analysis starts from. No other key is allowed. No Qt here.
#pragma once

#include <array>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/model.h"
#include "model/protection.h"

namespace gainwise {

using CalendarDate = std::chrono::year_month_day;

// "2027-04-03"; nullopt for any other text or a date that does not exist.
std::optional<CalendarDate> dateFromIso(std::string_view text);
std::string isoDate(CalendarDate date);
// Today in the local time zone.
CalendarDate localToday();
// The date as the C library's broken-down time, for formatDate.
std::tm calendarTm(CalendarDate date);

enum class SlideKind { None, Dollars, Percent, Table };
std::string_view slideKindName(SlideKind kind);  // "none", "dollars", "percent", "table"

// The price of a head at its pay weight W, from the Sell price P0 ($/cwt) that holds at the base
// weight W0 (lb):
// - dollars: P0 - perHundred x e / 100 ($/cwt per 100 lb);
// - percent: P0 x (1 - perHundred / 100 x e / 100) (percent of P0 per 100 lb);
// - table:   P0 x T(W) / T(W0), T linear between the (weight, price) points and flat beyond them;
// where e is the weight beyond the window of `window` lb above W0 (and below it too with
// `twoWay`, where lighter cattle then bring more). Never below $0/cwt.
struct PriceSlide {
    SlideKind kind = SlideKind::None;
    double baseWeight = 0;
    double perHundred = 0;
    double window = 0;
    bool twoWay = false;
    std::vector<std::pair<double, double>> prices;  // table: (lb, $/cwt), weights increasing

    friend bool operator==(const PriceSlide&, const PriceSlide&) = default;
};

struct MarketPlan {
    PriceSlide priceSlide;
    std::optional<CalendarDate> purchaseDate;
    std::optional<std::array<double, 12>> seasonalIndex;  // January first, each at the 15th
    std::optional<CalendarDate> referenceDate;
    // The basis of these cattle at the base weight (cash - futures, $/cwt) expected at the sale.
    double expectedBasis = 0;
    std::vector<Protection> protection;  // at most kMostProtections

    friend bool operator==(const MarketPlan&, const MarketPlan&) = default;

    // Whether the plan changes any price: a slide or a seasonal index.
    bool prices() const { return priceSlide.kind != SlideKind::None || seasonalIndex.has_value(); }
};

// What a plan gets wrong; the message names the key ("priceSlide.baseWeight is missing").
class MarketPlanError : public Error {
public:
    using Error::Error;
};

// Throws MarketPlanError for text that is no JSON, an unknown key, a key missing that the
// slide's kind needs or given that it does not use, a value of the wrong type or outside its
// sense (a weight not above 0, an index value not above 0, a date that does not exist, table
// weights not increasing), more than six protections or one that checkProtection refuses (the
// message names the entry and the key: "protection[1] (April put).strike: ...").
MarketPlan readMarketPlan(std::string_view json);
// Throws MarketPlanError as readMarketPlan would for the same plan.
void checkMarketPlan(const MarketPlan& plan);
// The plan as JSON, as readMarketPlan reads it back; keys left at their defaults are left out.
std::string marketPlanJson(const MarketPlan& plan);

// The slide at pay weight `weight` as a line in the Sell price P0:
// price = max(0, perP0 x P0 + offsetPerCwt), $/cwt.
struct SlideLine {
    double perP0 = 1, offsetPerCwt = 0;
};
SlideLine slideLine(const PriceSlide& slide, double weight);
// T(weight) of a table slide: linear between its points, flat beyond them.
double tableValue(const PriceSlide& slide, double weight);
// The slide's price at pay weight `weight` from the Sell price `p0`, both $/cwt; never below 0.
double slidPrice(const PriceSlide& slide, double p0, double weight);
// The seasonal index on `date`: linear by days between the 15ths of two months, December to
// January over the new year; 1 without an index.
double seasonalIndexOn(const MarketPlan& plan, CalendarDate date);

}  // namespace gainwise
