// A market plan in words: what the pages and the handouts that price by it print, and the line
// that says what it makes of the scenario.
#include <gtest/gtest.h>

#include <cmath>

#include "model/budget.h"
#include "model/format.h"
#include "model/inputs.h"
#include "model/market_plan_text.h"
#include "settings_fixtures.h"

namespace gainwise {
namespace {

// Passed in as today's date, so the expected sentences do not change with the calendar.
constexpr CalendarDate kPlanToday{std::chrono::year{2026}, std::chrono::month{10}, std::chrono::day{20}};

// Reads the plan and lets SalePricing fill in the dates it leaves out: the purchase falls on
// kPlanToday and the reference date on the sale date of `start`.
SalePricing settled(const char* json, const Positions& start = startupPositions()) {
    return SalePricing(readMarketPlan(json), start, kPlanToday);
}

TEST(MarketPlanText, each_kind_of_slide_and_season_is_said_in_words) {
    // The first plan gives both dates, so its second line has no remarks in brackets. The others
    // leave them out, and the text says where each date came from. Protection adds a third line.
    // Money keeps two decimals, while an index of 1.00 is printed as 1.
    const struct {
        const char* json;
        std::vector<std::string> lines;
    } cases[] = {
        {R"({"priceSlide": {"kind": "dollars", "baseWeight": 800, "perHundred": 27}, "purchaseDate": "2026-10-20",
             "seasonalIndex": [1.02, 1.04, 1.06, 1.05, 1.03, 1.00, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98],
             "referenceDate": "2027-04-03"})",
         {"Market plan: $27.00/cwt less for each 100 lb over 800 lb; seasonal index, January to December: 1.02, "
          "1.04, 1.06, 1.05, 1.03, 1, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98.",
          "Bought 20 Oct 2026; the Sell price holds on 3 Apr 2027."}},
        {R"({"priceSlide": {"kind": "percent", "baseWeight": 812.5, "perHundred": 4.5, "window": 25, "twoWay": true}})",
         {"Market plan: 4.5 % of the Sell price less for each 100 lb over 812.5 lb and more for each 100 lb under it "
          "beyond a window of 25 lb; no seasonal index.",
          // The start-up scenario sells 200 days after the purchase.
          "Bought 20 Oct 2026 (today); the Sell price holds on 8 May 2027 (the scenario's sale date)."}},
        {R"({"priceSlide": {"kind": "table", "baseWeight": 800, "prices": [[400, 174.18], [650, 147.25], [900, 142.69]]},
             "expectedBasis": -2, "protection": [{"kind": "futures", "name": "June futures", "contracts": 1,
             "price": 250}, {"kind": "put", "name": "April put", "contracts": 1, "strike": 240, "premium": 6.5}]})",
         {"Market plan: a weight-price table of 3 points from 400 to 900 lb, the Sell price holding at 800 lb; no "
          "seasonal index.",
          "Bought 20 Oct 2026 (today); the Sell price holds on 8 May 2027 (the scenario's sale date).",
          "Protection: June futures; April put. Expected basis -$2.00/cwt."}},
    };
    for (const auto& plan : cases) {
        SCOPED_TRACE(plan.json);
        // Compares the whole list, so a line too many fails as well as a wrong word.
        EXPECT_EQ(marketPlanLines(settled(plan.json), testing::dollarsWithMinus()), plan.lines);
    }
}

TEST(MarketPlanText, figures_follow_the_regional_settings) {
    // The decimal comma, the currency sign after the amount and the month name all come from the
    // settings. The list still separates its entries with a comma and a space, so the last two
    // read "1, 1,5".
    const std::vector<std::string> lines =
        marketPlanLines(settled(R"({"priceSlide": {"kind": "dollars", "baseWeight": 800, "perHundred": 27.5},
                    "seasonalIndex": [1.02, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1.5], "purchaseDate": "2026-03-02"})"),
                        testing::germanLike());
    EXPECT_EQ(lines.front(),
              "Market plan: 27,50 \u20AC/cwt less for each 100 lb over 800 lb; seasonal index, January to December: "
              "1,02, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,5.");
    // 200 days after 2 March is 18 September. The purchase date is given and has no remark; the
    // reference date is worked out and has one.
    EXPECT_EQ(lines.back(), "Bought 2 M\u00E4r 2026; the Sell price holds on 18 Sep 2026 (the scenario's sale date).");
}

TEST(MarketPlanText, the_priced_sale_is_the_budgets_price_weight_and_date) {
    Positions heavier = startupPositions();
    // 40 more pen days make 240 days in all, which moves the sale from 8 May to 17 June 2027.
    heavier[Slot::penDays] += 40;
    const SalePricing pricing =
        settled(R"({"priceSlide": {"kind": "dollars", "baseWeight": 600, "perHundred": 10}})", heavier);
    const BudgetResult budget = computeBudget(heavier, &pricing);
    const double weight = budget[Result::SaleWeight];
    const double typed = heavier[Slot::sellPrice] / 100.0;
    // The plan has no season, so the price differs from the typed one by the slide alone: $10/cwt
    // for each 100 lb over 600.
    EXPECT_NEAR(budget.salePrice * 100, typed - 10 * (weight - 600) / 100, 1e-9);
    const FormatSettings settings = testing::dollarsWithMinus();
    // The figures are built from the budget with the same formatter, so the test fixes the wording
    // and the date and follows the numbers. The weight is rounded to whole pounds first.
    EXPECT_EQ(pricedSaleLine(pricing, heavier, settings),
              "Priced by weight and season: $" + formatNumber(budget.salePrice * 100, 2, 1, settings) + "/cwt at " +
                  formatNumber(std::round(weight), 0, 1, settings) + " lb on 17 Jun 2027");
    // A plan that only protects sells at the Sell price as typed.
    const SalePricing protecting =
        settled(R"({"protection": [{"kind": "futures", "name": "June", "contracts": 1, "price": 250}]})", heavier);
    // Protection does not change the price of the cattle, so the line opens with other words and
    // shows the typed price, at the same weight and on the same day.
    EXPECT_EQ(pricedSaleLine(protecting, heavier, settings),
              "Sold at the Sell price as typed: $" + formatNumber(typed, 2, 1, settings) + "/cwt at " +
                  formatNumber(std::round(weight), 0, 1, settings) + " lb on 17 Jun 2027");
}

}  // namespace
}  // namespace gainwise
