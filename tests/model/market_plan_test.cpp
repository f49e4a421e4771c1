// Market plans: reading them, the price they give by weight and season, the budget priced by
// them, and the best day to sell.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/calculation_values.h"
#include "model/inputs.h"
#include "model/market_plan.h"
#include "model/sale_date.h"
#include "model/sale_pricing.h"
#include "model/whatif.h"
#include "positions_fixtures.h"

namespace gainwise {
namespace {

using namespace std::chrono;
using testing::with;

// Serves as the plans' purchase date and as the day handed to SalePricing, so no result depends on
// the day the tests run.
constexpr CalendarDate kBought{year{2026}, month{10}, day{20}};

// perHundred is in $/cwt for each 100 lb away from baseWeight, counted after the window. Without
// twoWay, lighter cattle bring no premium. The last member, the table's points, stays empty for
// this kind.
PriceSlide dollarSlide(double baseWeight, double perHundred, double window = 0, bool twoWay = false) {
    return {SlideKind::Dollars, baseWeight, perHundred, window, twoWay, {}};
}

// Leaves the seasonal index and the reference date unset, so a test that needs a season adds it to
// the plan returned here.
MarketPlan planWith(PriceSlide slide) {
    MarketPlan plan;
    plan.priceSlide = std::move(slide);
    plan.purchaseDate = kBought;
    return plan;
}

// A head bought at `purchaseWeight` lb and grown to `saleWeight` in the pen, no shrink: the
// sale weight is exactly the pay weight the slide prices.
Positions grownTo(int purchaseWeight, int saleWeight, std::int32_t sellPosition) {
    // All growth happens in the pen, over a fixed 100 days. From 500 to 600 lb the penGain
    // position is 100, which is 1.00 lb a day and adds exactly 100 lb. saleWeight has to be above
    // purchaseWeight, because penGain's bar starts at 1.
    Positions p = startupPositions();
    for (const auto& [slot, position] :
         {std::pair{Slot::purchWt, purchaseWeight}, std::pair{Slot::purchShrink, 0}, std::pair{Slot::saleShrink, 0},
          std::pair{Slot::pasDays, 0}, std::pair{Slot::penDays, 100}, std::pair{Slot::sellPrice, 0}})
        p = with(p, slot, position);
    p = with(p, Slot::penGain, saleWeight - purchaseWeight);  // lb a day in hundredths over 100 days
    return with(p, Slot::sellPrice, sellPosition);
}

// ---- published cases ----------------------------------------------------------------------

// K-State Beef Tips, "The Value of a Pound": 500 lb at $250/cwt with a $15/cwt slide per 100 lb;
// at 600 lb they bring $235/cwt, so the 100 lb of gain are worth $1.60 a pound.
TEST(MarketPlanPublished, k_state_value_of_a_pound_gives_a_value_of_gain_of_160_per_cwt) {
    // Price positions are cents per cwt, so 25000 is $250 for both the purchase and the typed sale
    // price.
    const Positions p = with(grownTo(500, 600, 25000), Slot::purchPrice, 25000);
    const SalePricing pricing(planWith(dollarSlide(500, 15)), p, kBought);
    const BudgetResult budget = computeBudget(p, &pricing);
    // salePrice is in dollars a pound, and times 100 it is $/cwt: 250 - 15 * 100 / 100 = 235.
    EXPECT_NEAR(budget.salePrice * 100, 235, 1e-9);
    // 600 lb at $2.35 is $1,410 and 500 lb at $2.50 is $1,250. The $160 between them over 100 lb
    // of gain is $160 per cwt.
    EXPECT_NEAR(budget[Result::ValueOfGain], 160, 1e-9);
}

// Oklahoma combined auction, 8 Nov 2019: steers from 400 to 900 lb by 50 lb. A table plan whose
// Sell price is the table's own price at its base weight gives the table's values per head
// ($697 to $1,284) and the published added value of each 50 lb.
TEST(MarketPlanPublished, oklahoma_2019_table_gives_the_published_values_per_head) {
    const std::vector<double> prices{174.18, 169.22, 161.82, 153.24, 148.20, 147.02,
                                     147.25, 147.46, 148.26, 146.66, 142.69};
    // A table slide scales the typed price by the table's price at the sale weight over its price
    // at the base weight. With base 400 lb and $174.18 typed, the divisor cancels the typed price
    // and the table's own price comes out.
    PriceSlide slide{SlideKind::Table, 400, 0, 0, false, {}};
    for (std::size_t i = 0; i < prices.size(); ++i) slide.prices.emplace_back(400 + 50.0 * i, prices[i]);
    const std::vector<int> addedValues{65, 48, 34, 46, 66, 75, 75, 80, 61, 38};

    double previous = 0;
    for (std::size_t i = 0; i < prices.size(); ++i) {
        const int weight = 400 + 50 * static_cast<int>(i);
        // Bought at 300 lb so that even the lightest sale, at 400 lb, has a gain to set on the
        // pen.
        const Positions p = grownTo(300, weight, 17418);
        const SalePricing pricing(planWith(slide), p, kBought);
        const double value = computeBudget(p, &pricing).saleValue;
        // 400 lb at $174.18 is $696.72, which rounds to 697; at the other end, 900 lb at $142.69
        // is $1,284.21.
        if (i == 0) EXPECT_EQ(std::lround(value), 697);
        if (i + 1 == prices.size()) EXPECT_EQ(std::lround(value), 1284);
        // Rounds the difference of the unrounded values. For 450 lb, 761.49 - 696.72 = 64.77 gives
        // 65; differences of values already rounded could be a dollar off.
        if (i > 0) EXPECT_EQ(std::lround(value - previous), addedValues[i - 1]) << weight << " lb";
        previous = value;
    }
}

// Western Video Market: $95.50/cwt at 575 lb with an $8 slide per 100 lb, shipped at 598 lb.
TEST(MarketPlanPublished, western_video_slide_prices_598_lb_at_93_66) {
    // 598 lb is 23 lb over the base, so the price falls by 8 * 23 / 100 = 1.84.
    EXPECT_NEAR(slidPrice(dollarSlide(575, 8), 95.50, 598), 93.66, 1e-12);
}

// ---- the slide and the season -------------------------------------------------------------

TEST(PriceSlide, each_kind_prices_by_the_weight_beyond_its_window_and_never_below_zero) {
    struct Case {
        const char* what;
        PriceSlide slide;
        double weight, expected;
    };
    // The base of 600 lb lies halfway between the points, so the price there is 180. That is the
    // divisor in the three table cases below.
    const PriceSlide table{SlideKind::Table, 600, 0, 0, false, {{500, 200}, {700, 160}}};
    // The typed price is 100 throughout. The window is taken off the distance first: 875 lb is 75
    // over the base and 50 beyond the window, so $20 per 100 lb takes off $10. With twoWay, 675 lb
    // is 125 under and 100 beyond the window, which adds $20. At 1400 lb the slide would take off
    // $120, and the price stops at 0.
    const Case cases[] = {
        {"none", {}, 900, 100},
        {"dollars, inside the window", dollarSlide(800, 20, 25), 820, 100},
        {"dollars, beyond the window", dollarSlide(800, 20, 25), 875, 90},
        {"dollars, lighter without twoWay", dollarSlide(800, 20, 25), 600, 100},
        {"dollars, lighter with twoWay", dollarSlide(800, 20, 25, true), 675, 120},
        {"dollars, stops at zero", dollarSlide(800, 20), 1400, 0},
        {"percent", {SlideKind::Percent, 800, 10, 0, false, {}}, 900, 90},
        {"percent, stops at zero", {SlideKind::Percent, 800, 50, 0, false, {}}, 1100, 0},
        {"table, between points", table, 650, 100 * 170.0 / 180},
        {"table, flat below the first point", table, 300, 100 * 200.0 / 180},
        {"table, flat beyond the last point", table, 900, 100 * 160.0 / 180},
    };
    for (const Case& c : cases) EXPECT_NEAR(slidPrice(c.slide, 100, c.weight), c.expected, 1e-9) << c.what;
}

TEST(SeasonalIndex, is_each_months_value_on_the_15th_and_linear_by_days_between_wrapping_the_new_year) {
    MarketPlan plan;
    plan.seasonalIndex = std::array<double, 12>{1.02, 1.04, 1.06, 1.05, 1.03, 1.00, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98};
    EXPECT_DOUBLE_EQ(seasonalIndexOn(plan, year{2027} / April / 15), 1.05);
    // 1 Mar 2027: 14 of the 28 days from 15 Feb to 15 Mar.
    EXPECT_DOUBLE_EQ(seasonalIndexOn(plan, year{2027} / March / 1), 1.04 + 0.02 * 14 / 28);
    // 31 Dec 2026: 16 of the 31 days from 15 Dec to 15 Jan, December's 0.98 to January's 1.02.
    EXPECT_DOUBLE_EQ(seasonalIndexOn(plan, year{2026} / December / 31), 0.98 + 0.04 * 16 / 31);
    // 19 days after 15 December. The date comes from January's side of the new year, so the
    // earlier point has to be found in the year before.
    EXPECT_DOUBLE_EQ(seasonalIndexOn(plan, year{2027} / January / 3), 0.98 + 0.04 * 19 / 31);
    // Without an index the factor is exactly 1, so multiplying or dividing by it leaves a price
    // unchanged.
    EXPECT_EQ(seasonalIndexOn(MarketPlan{}, year{2027} / January / 3), 1);
}

// ---- the budget under a plan ----------------------------------------------------------------

TEST(PlannedBudget, without_a_plan_or_with_one_that_prices_nothing_every_result_is_the_same_to_the_bit) {
    // A fixed seed repeats the same 500 scenarios on each run, so a failure can be reproduced.
    std::mt19937 random(2027);
    MarketPlan none;
    none.purchaseDate = kBought;
    MarketPlan datedOnly = none;
    // A reference date matters only to the season. With no index it must leave the price alone,
    // even when the sale falls on another day.
    datedOnly.referenceDate = year{2027} / May / 1;
    for (int trial = 0; trial < 500; ++trial) {
        Positions p;
        // Draws from the whole of each bar, so odd combinations come up too. That is why the fault
        // and the number of results reached are compared before the values.
        for (const InputSpec& input : kInputs)
            p[static_cast<std::size_t>(input.slot)] =
                std::uniform_int_distribution<std::int32_t>(input.min, input.max)(random);
        const BudgetResult plain = computeBudget(p);
        for (const MarketPlan& plan : {none, datedOnly}) {
            const SalePricing pricing(plan, p, kBought);
            const BudgetResult priced = computeBudget(p, &pricing);
            ASSERT_EQ(priced.resultsReached, plain.resultsReached);
            ASSERT_EQ(priced.fault, plain.fault);
            // Compares bit patterns: == would fail on a NaN that matches itself and would let 0
            // pass for -0.
            for (std::size_t i = 0; i < plain.results.size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint64_t>(priced.results[i]),
                          std::bit_cast<std::uint64_t>(plain.results[i]));
        }
    }
}

TEST(PlannedBudget, the_sell_price_for_a_zero_return_is_the_typed_price_that_brings_it_under_every_kind) {
    MarketPlan seasonal = planWith(dollarSlide(700, 27));
    seasonal.seasonalIndex =
        std::array<double, 12>{1.02, 1.04, 1.06, 1.05, 1.03, 1.0, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98};
    // Sets a reference date apart from the sale date, so the seasonal factor is not 1 and the
    // break-even price has to undo the season as well as the slide.
    seasonal.referenceDate = year{2026} / November / 1;
    const MarketPlan plans[] = {
        planWith(dollarSlide(700, 27)),
        planWith({SlideKind::Percent, 700, 12, 20, true, {}}),
        planWith({SlideKind::Table, 700, 0, 0, false, {{500, 250}, {700, 230}, {900, 210}}}),
        seasonal,
    };
    for (const MarketPlan& plan : plans) {
        const Positions p = startupPositions();
        const SalePricing pricing(plan, p, kBought);
        // The break-even is a price to type, before slide and season, and not the price the cattle
        // finally bring.
        const double p0 = computeBudget(p, &pricing)[Result::ZeroReturnSale];
        // A position holds whole cents and would round p0. CalculationValues takes the unrounded
        // number in the calculation's own unit, dollars a pound, hence the division by 100. Only
        // then can the net return come back to 0 within 1e-9.
        CalculationValues values(p);
        values.setValue(Slot::sellPrice, p0 / 100);
        EXPECT_NEAR(computeBudget(values, &pricing)[Result::NetReturn], 0, 1e-9) << marketPlanJson(plan);
    }
}

TEST(PlannedBudget, the_typed_price_holds_on_the_starting_scenarios_day_and_the_season_moves_the_rest) {
    // No reference date is given, so SalePricing takes the sale date of the positions it is built
    // with. It keeps that date when later budgets use other numbers of days.
    MarketPlan plan;
    plan.purchaseDate = year{2026} / October / 20;
    plan.seasonalIndex = std::array<double, 12>{1.02, 1.04, 1.06, 1.05, 1.03, 1.0, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98};
    const Positions start = startupPositions();  // 200 days: sold on 8 May 2027
    const SalePricing pricing(plan, start, kBought);
    EXPECT_EQ(pricing.referenceDate(), year{2027} / May / 8);
    // On the reference date the index is divided by itself, so the typed $75/cwt comes through
    // exactly as $0.75 a pound.
    EXPECT_EQ(computeBudget(start, &pricing).salePrice, 0.75);
    const BudgetResult later = computeBudget(with(start, Slot::penDays, 160), &pricing);  // 7 Jul 2027
    // The typed price is scaled by the index on the sale day over the index on the reference day:
    // about 0.9927 / 1.0347, which brings $0.75 down to about $0.72.
    EXPECT_DOUBLE_EQ(later.salePrice,
                     0.75 * seasonalIndexOn(plan, year{2027} / July / 7) / seasonalIndexOn(plan, year{2027} / May / 8));
    // The risk engine's, the grid's and the solver's budgets are the same budgets.
    const std::vector<std::int32_t> days{100, 160};
    const auto grid =
        budgetGrid(start, Slot::penDays, days, Slot::sellPrice, std::vector<std::int32_t>{7500}, &pricing);
    // The grid has two day counts and a single sell price, so entry 1 is the 160-day budget. Exact
    // equality shows that the grid prices through the same plan.
    EXPECT_EQ(grid[1].salePrice, later.salePrice);
}

// ---- reading plans ------------------------------------------------------------------------

TEST(MarketPlanReading, a_full_plan_reads_back_from_its_own_json) {
    const MarketPlan plan = readMarketPlan(R"({
        "priceSlide": {"kind": "dollars", "baseWeight": 800, "perHundred": 27, "window": 10, "twoWay": true},
        "purchaseDate": "2026-10-20",
        "seasonalIndex": [1.02, 1.04, 1.06, 1.05, 1.03, 1.00, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98],
        "referenceDate": "2027-04-03"})");
    EXPECT_EQ(plan.priceSlide, dollarSlide(800, 27, 10, true));
    EXPECT_EQ(plan.purchaseDate, year{2026} / October / 20);
    EXPECT_EQ(plan.referenceDate, year{2027} / April / 3);
    // Compares the plans and not the text, so the writer may lay out its JSON freely as long as no
    // value is lost.
    EXPECT_EQ(readMarketPlan(marketPlanJson(plan)), plan);
    const MarketPlan table = readMarketPlan(R"({"priceSlide": {"kind": "table", "baseWeight": 600,
                                                "prices": [[500, 200], [700, 160.5]]}})");
    EXPECT_EQ(readMarketPlan(marketPlanJson(table)), table);
    // Every key is optional: an empty object is a plan without slide, season or dates.
    EXPECT_EQ(readMarketPlan("{}"), MarketPlan{});
}

TEST(MarketPlanReading, a_bad_plan_is_refused_naming_its_key) {
    // Messages are compared in full and name the key by its path, with list entries counted from
    // 0, so prices[1] is the second point. An unknown key is refused, because a misspelled one
    // would otherwise be ignored without a word. 2027 has no 29 February. The numbers 1e400 and
    // 1e999 exceed what a double holds, and that is reported before the list's wrong length of
    // two.
    const std::pair<const char*, const char*> cases[] = {
        {"[1]", "a market plan is a JSON object"},
        {R"({"priceSlide": {"kind": "dollars", "baseWeight": 800, "perHundred": 27}, "pricesSlide": 1})",
         "pricesSlide: unknown key"},
        {R"({"priceSlide": {"kind": "dolars"}})",
         "priceSlide.kind: 'dolars' is no kind of slide; the kinds are none, dollars, percent, table"},
        {R"({"priceSlide": {"baseWeight": 800}})", "priceSlide.kind is missing"},
        {R"({"priceSlide": {"kind": "dollars", "baseWeight": 800}})", "priceSlide.perHundred is missing"},
        {R"({"priceSlide": {"kind": "table", "baseWeight": 800, "perHundred": 2, "prices": [[1, 2], [3, 4]]}})",
         "priceSlide.perHundred: a table slide does not use it"},
        {R"({"priceSlide": {"kind": "dollars", "baseWeight": -5, "perHundred": 27}})",
         "priceSlide.baseWeight: a weight (lb) above 0, not -5"},
        {R"({"priceSlide": {"kind": "dollars", "baseWeight": "800", "perHundred": 27}})",
         "priceSlide.baseWeight is not a number"},
        {R"({"priceSlide": {"kind": "dollars", "baseWeight": 800, "perHundred": 27, "twoWay": 1}})",
         "priceSlide.twoWay is not true or false"},
        {R"({"priceSlide": {"kind": "table", "baseWeight": 800, "prices": [[500, 200]]}})",
         "priceSlide.prices: a table needs at least two [weight, price] points, not 1"},
        {R"({"priceSlide": {"kind": "table", "baseWeight": 800, "prices": [[500, 200], [500, 190]]}})",
         "priceSlide.prices[1]: the weights must increase: 500 lb comes after 500 lb"},
        {R"({"priceSlide": {"kind": "table", "baseWeight": 800, "prices": [[500, 200], [600, 0]]}})",
         "priceSlide.prices[1]: a price above $0/cwt, not 0"},
        {R"({"seasonalIndex": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]})", "seasonalIndex: 12 numbers, January first, not 11"},
        {R"({"seasonalIndex": [1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1]})",
         "seasonalIndex[3]: an index value above 0, not 0"},
        {R"({"purchaseDate": "2027-02-29"})", "purchaseDate: '2027-02-29' is not a date of the form YYYY-MM-DD"},
        {R"({"referenceDate": "3 Apr 2027"})", "referenceDate: '3 Apr 2027' is not a date of the form YYYY-MM-DD"},
        {R"({"priceSlide": {"kind": "dollars", "baseWeight": 1e400, "perHundred": 27}})",
         "priceSlide.baseWeight: the number 1e400 is too large"},
        {R"({"seasonalIndex": [1, 1e999]})", "seasonalIndex[1]: the number 1e999 is too large"},
    };
    for (const auto& [json, message] : cases) {
        // Catches by hand because EXPECT_THROW would check only the type and not the message.
        // ADD_FAILURE is reached only if the plan was accepted.
        try {
            readMarketPlan(json);
            ADD_FAILURE() << "accepted: " << json;
        } catch (const MarketPlanError& refused) {
            EXPECT_EQ(std::string(refused.what()), message) << json;
        }
    }
    try {
        readMarketPlan(R"({"priceSlide": {"kind": "dollars",)");
        ADD_FAILURE() << "accepted broken JSON";
    } catch (const MarketPlanError& refused) {
        // rfind from position 0 tests for a prefix. The rest of the message is left open here.
        EXPECT_EQ(std::string(refused.what()).rfind("not JSON: ", 0), 0u) << refused.what();
    }
}

// ---- the best day to sell -----------------------------------------------------------------

TEST(SaleDate, the_best_day_is_the_highest_net_return_of_every_day_of_the_range_earliest_first) {
    MarketPlan seasonal = planWith({});
    seasonal.seasonalIndex =
        std::array<double, 12>{1.02, 1.04, 1.06, 1.05, 1.03, 1.0, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98};
    const MarketPlan plans[] = {
        planWith({}),
        planWith(dollarSlide(800, 27)),
        planWith({SlideKind::Percent, 750, 9, 30, true, {}}),
        planWith({SlideKind::Table, 700, 0, 0, false, {{400, 174.18}, {600, 147.02}, {800, 148.26}, {900, 142.69}}}),
        seasonal,
    };
    std::mt19937 random(17);
    // Searches the days by brute force, one budget at a time, and holds the table to that answer
    // for each plan, for pen days and for pasture days.
    for (const MarketPlan& plan : plans)
        for (const int slot : {Slot::penDays, Slot::pasDays})
            for (int trial = 0; trial < 8; ++trial) {
                Positions base = startupPositions();
                base[Slot::penGain] = std::uniform_int_distribution<std::int32_t>(50, 350)(random);
                base[Slot::pasGain] = std::uniform_int_distribution<std::int32_t>(0, 250)(random);
                base[Slot::penFeed] = std::uniform_int_distribution<std::int32_t>(5000, 40000)(random);
                // Built once from the base, so the reference date stays put while the number of
                // days varies. A pricing built anew for each day would move the reference along
                // and cancel the season.
                const SalePricing pricing(plan, base, kBought);
                const SaleDateTable table = saleDateTable(base, pricing, slot, 0, 365);
                std::optional<int> best;
                double bestReturn = 0;
                for (int days = 0; days <= 365; ++days) {
                    const BudgetResult budget = computeBudget(with(base, slot, days), &pricing);
                    // A budget that stopped at a fault before its net return has nothing to
                    // compare and cannot be the best day.
                    if (!reached(budget, Result::NetReturn)) continue;
                    // The strict comparison keeps the earliest of equal days, which is the order
                    // the table promises.
                    if (!best || budget[Result::NetReturn] > bestReturn) {
                        best = days;
                        bestReturn = budget[Result::NetReturn];
                    }
                }
                // Stops here on a mismatch, so that the next line does not read an empty
                // table.best.
                ASSERT_EQ(table.best.has_value(), best.has_value());
                // table.best is the index of a row, not a number of days, so the days are read
                // from that row.
                if (best) EXPECT_EQ(table.rows[*table.best].days, *best) << marketPlanJson(plan);
            }
}

TEST(SaleDate, rows_carry_their_date_price_and_marginals_whose_difference_is_the_change_in_net_return) {
    const Positions base = startupPositions();
    const SalePricing pricing(planWith(dollarSlide(600, 27)), base, kBought);
    // From 50 to 60 by 5 gives the rows 50, 55 and 60, both ends included.
    const SaleDateTable table = saleDateTable(base, pricing, Slot::penDays, 50, 60, 5);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].days, 50);
    EXPECT_EQ(table.rows[0].date, CalendarDate(sys_days(kBought) + days(150)));  // 100 pasture + 50 pen days
    EXPECT_EQ(table.rows[2].date, CalendarDate(sys_days(kBought) + days(160)));
    for (std::size_t i = 0; i + 1 < table.rows.size(); ++i) {
        const SaleDateRow &row = table.rows[i], &next = table.rows[i + 1];
        const double gain = next.budget[Result::SaleWeight] - row.budget[Result::SaleWeight];
        // A row's marginals describe the step to the next row, in dollars per cwt of gain. Times
        // the pounds gained over 100 they become dollars a head, and value less cost is what the
        // step adds to the net return.
        EXPECT_NEAR((*row.marginalValueOfGain - *row.marginalCostOfGain) * gain / 100,
                    *next.netReturn() - *row.netReturn(), 1e-9);
    }
    // The last row has no next row to step to, so its marginals stay empty.
    EXPECT_FALSE(table.rows.back().marginalValueOfGain);
    // The start-up sell price is $75/cwt, and the slide takes $27 from it for each 100 lb over
    // 600.
    EXPECT_NEAR(table.rows[0].price(), 75 - 27 * (table.rows[0].budget[Result::SaleWeight] - 600) / 100, 1e-9);
}

TEST(SaleDate, faulting_rows_have_no_marginals_beside_them_and_are_not_the_best) {
    // Without pasture days the pen days are the whole stay, so the row for day 0 has no time in it
    // at all.
    const Positions base =
        with(with(with(startupPositions(), Slot::pasDays, 0), Slot::pasGain, 0), Slot::saleShrink, 0);
    const SalePricing pricing(planWith({}), base, kBought);
    // Day 0: no days at all; day 1 on: a budget.
    const SaleDateTable table = saleDateTable(base, pricing, Slot::penDays, 0, 3);
    EXPECT_EQ(table.rows[0].budget.fault, Fault::InvalidOperation);
    EXPECT_FALSE(table.rows[0].netReturn());
    EXPECT_FALSE(table.rows[0].marginalValueOfGain);
    // Row 1 has marginals because they look forward to row 2. The fault in the row before does not
    // touch them.
    EXPECT_TRUE(table.rows[1].marginalValueOfGain);
    EXPECT_NE(*table.best, 0u);
}

TEST(SaleDate, a_range_outside_the_bar_or_a_bad_step_is_refused) {
    const SalePricing pricing(planWith({}), startupPositions(), kBought);
    // Each triple breaks one rule: a start below the bar, an end beyond its 365 days, a range that
    // runs backwards, and a step of 0 that would never get to the end.
    for (const auto& [from, to, step] : {std::tuple{-1, 10, 1}, {0, 366, 1}, {20, 10, 1}, {0, 10, 0}})
        EXPECT_THROW(saleDateTable(startupPositions(), pricing, Slot::penDays, from, to, step), Error);
    // The range 0 to 10 is in order here; the slot is refused because a sell price is not a number
    // of days.
    EXPECT_THROW(saleDateTable(startupPositions(), pricing, Slot::sellPrice, 0, 10), Error);
}

TEST(SaleDate, the_best_day_sentence_says_the_day_the_days_the_weight_and_the_gain_over_the_scenario) {
    const Positions base = startupPositions();
    const SalePricing pricing(planWith(dollarSlide(800, 27)), base, kBought);
    const SaleDateTable table = saleDateTable(base, pricing, Slot::penDays, 0, 365);
    const SaleDateRow& best = table.rows[*table.best];
    // The sentence measures the gain against this budget, so it must be priced by the same plan as
    // the table.
    const BudgetResult scenario = computeBudget(base, &pricing);
    const FormatSettings settings;
    const std::string sentence = bestDaySentence(table, scenario, settings);
    EXPECT_EQ(sentence.rfind("Best: sell on ", 0), 0u) << sentence;
    // Checks the parts around the figures and takes the day count from the best row, so the test
    // does not fix which day wins.
    EXPECT_NE(sentence.find(" after " + std::to_string(best.days) + " pen days at "), std::string::npos) << sentence;
    EXPECT_NE(sentence.find("/head more than the scenario's day."), std::string::npos) << sentence;
}

}  // namespace
}  // namespace gainwise
