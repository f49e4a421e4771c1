// Price protection: LRP insurance, a short futures hedge and a put, alone and over the same risk
// trials as the budget they protect.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "model/calculation_values.h"
#include "model/inputs.h"
#include "model/market_plan.h"
#include "model/risk.h"
#include "model/risk_prices.h"
#include "model/strategies.h"

namespace gainwise {
namespace {

using namespace std::chrono;

// Head, share and subsidy stay at Protection's defaults, so a test that depends on them sets them
// itself. Without a subsidy of its own the entry gets the one of its coverage level's band.
Protection lrp(double coveragePrice, double expectedEndingValue, double costPerCwt, double targetWeight = 1000) {
    Protection p;
    p.kind = ProtectionKind::Lrp;
    p.name = "LRP";
    p.cattle = CattleType::Steers;
    p.targetWeight = targetWeight;
    p.coveragePrice = coveragePrice;
    p.expectedEndingValue = expectedEndingValue;
    p.costPerCwt = costPerCwt;
    return p;
}

// The hedge gains when the futures settle below price. Price is in $ per cwt, but commission is in
// $ per contract, so 25 on a contract of 500 cwt weighs 0.05 per cwt.
Protection futures(double contracts, double price, double commission = 0) {
    Protection p;
    p.kind = ProtectionKind::Futures;
    p.name = "Short hedge";
    p.contracts = contracts;
    p.price = price;
    p.commission = commission;
    return p;
}

// Strike and premium are in $ per cwt and commission in $ per contract: a premium of 4 with a
// commission of 30 costs 4 x 500 + 30 = $2,030 a contract.
Protection put(double contracts, double strike, double premium, double commission = 0) {
    Protection p;
    p.kind = ProtectionKind::Put;
    p.name = "Put";
    p.contracts = contracts;
    p.strike = strike;
    p.premium = premium;
    p.commission = commission;
    return p;
}

// ---- published cases ----------------------------------------------------------------------

// USDA RMA's LRP example prices: coverage price $66.24 and actual ending value $65.21, steers of
// 600 lb and over (factor 1.00). At the 1,000 lb cap, 1,000 head of 10 cwt give $10,300, $10.30 a
// head (the RMA example itself insures 11 cwt a head and gives $11,330).
TEST(ProtectionPublished, rma_lrp_example_pays_10300_for_1000_head_of_10_cwt) {
    // A cost of 0 takes the premium out of the sum, so the amount is the bare indemnity: (66.24 -
    // 65.21) x 10 cwt x 1,000 head = 10,300. The expected ending value still matters, since it
    // sets the coverage level (66.24 / 67.00, about 98.9 %).
    Protection insured = lrp(66.24, 67.00, 0);
    insured.head = 1000;
    EXPECT_NEAR(protectionAmount(insured, 65.21, 1000), 10300, 1e-6);
    EXPECT_NEAR(protectionAmount(insured, 65.21, 1000) / 1000, 10.30, 1e-9);
}

// A short hedge sold at $100 with a basis of -$0.50 nets $99.50 whether the futures end at $110 or
// at $90 (extension publications' standard case).
TEST(ProtectionPublished, short_hedge_at_100_with_a_50_cent_basis_nets_99_50_either_way) {
    const Protection hedge = futures(1, 100);
    // At 110 the cattle bring 109.50 and the hedge loses 10; at 90 they bring 89.50 and it gains
    // 10. Both sum to 99.50.
    for (const double settle : {110.0, 90.0}) {
        const double cash = settle - 0.50;
        // protectionAmount gives dollars for the whole contract; dividing by its weight brings
        // them to $ per cwt, the unit of the cash price.
        EXPECT_NEAR(cash + protectionAmount(hedge, settle, 1) / kCwtPerContract, 99.50, 1e-9) << settle;
    }
    // With no commission the floor is just the hedge price plus the basis, 100 - 0.50.
    EXPECT_DOUBLE_EQ(protectionFloor(hedge, -0.50), 99.50);
}

// A $134 put bought for $2 with futures at $138 and a basis $10 under: a floor of $122.
TEST(ProtectionPublished, put_at_134_for_2_with_a_10_dollar_basis_under_floors_at_122) {
    // Strike less premium plus basis: 134 - 2 - 10 = 122. A basis under the futures is passed as a
    // negative number.
    EXPECT_DOUBLE_EQ(protectionFloor(put(1, 134, 2), -10), 122);
}

TEST(ProtectionPublished, lrp_subsidy_bands_hold_at_both_of_their_ends) {
    // Each band appears at its first level and just below the next one's, which pins a boundary to
    // the band above it: 0.80 already gets 0.50 while 0.7999 still gets 0.55. The last band
    // includes its upper end, 1.00.
    const std::pair<double, double> bands[] = {{0.70, 0.55}, {0.7999, 0.55}, {0.80, 0.50}, {0.8499, 0.50},
                                               {0.85, 0.45}, {0.8999, 0.45}, {0.90, 0.40}, {0.9499, 0.40},
                                               {0.95, 0.35}, {1.00, 0.35}};
    for (const auto& [level, subsidy] : bands) EXPECT_EQ(lrpSubsidyAt(level), subsidy) << level;
    // Levels outside 70 % to 100 % have no subsidy at all, which is an empty optional and not a
    // rate of 0.
    EXPECT_FALSE(lrpSubsidyAt(0.6999));
    EXPECT_FALSE(lrpSubsidyAt(1.0001));
    // The level is the quoted prices' ratio, unrounded: 85 of 100 is the 45 % band's first level.
    EXPECT_DOUBLE_EQ(lrpProducerPremium(lrp(85, 100, 2)), 2 * (1 - 0.45));
    Protection beginner = lrp(85, 100, 2);
    // An entry's own subsidy is in percent and takes the place of the band's rate, here 55 instead
    // of 45. The producer then pays 2 x 0.45 = 0.90 per cwt.
    beginner.subsidy = 55;
    EXPECT_DOUBLE_EQ(lrpProducerPremium(beginner), 2 * (1 - 0.55));
}

// ---- amounts and floors -------------------------------------------------------------------

TEST(Protection, lrp_factors_and_amounts_follow_type_weight_class_head_and_share) {
    // For steers the factor changes exactly at 600 lb: 599 is still in the lighter class and 600
    // is in the heavier one.
    EXPECT_EQ(lrpFactor(CattleType::Steers, 599), 1.10);
    EXPECT_EQ(lrpFactor(CattleType::Steers, 600), 1.00);
    EXPECT_EQ(lrpFactor(CattleType::Heifers, 550), 1.00);
    EXPECT_EQ(lrpFactor(CattleType::Brahman, 700), 0.90);
    EXPECT_EQ(lrpFactor(CattleType::Dairy, 700), 0.50);
    Protection light = lrp(150, 155, 3, 550);  // class 1 steers: the index times 1.10
    // The entry's own head count wins over the 300 passed to the calls below, whose expected
    // values use 50.
    light.head = 50;
    // Share is in percent, so 50 halves both the indemnity and the premium.
    light.share = 50;
    // The level is 150 / 155, about 96.8 %, which falls in the 35 % band; the producer's part of
    // the cost is 3 x 0.65 = 1.95 per cwt.
    const double premium = 3 * (1 - 0.35);
    // The ending index is scaled first: 130 x 1.10 = 143, an indemnity of 7, less 1.95 leaves 5.05
    // per cwt. On 5.5 cwt x 50 head x 0.5 = 137.5 cwt that is about $694.38.
    EXPECT_NEAR(protectionAmount(light, 130, 300), (150 - 130 * 1.10 - premium) * 5.5 * 50 * 0.5, 1e-9);
    // The scaled index of 220 is above the coverage price. The indemnity stops at zero instead of
    // going negative, and the loss is the premium of 1.95 x 137.5 cwt, about $268.13.
    EXPECT_NEAR(protectionAmount(light, 200, 300), -premium * 5.5 * 50 * 0.5, 1e-9);  // no indemnity
    // Dividing by the factor turns the floor from the scaled price back to the unscaled one before
    // the basis of 3 is added: 148.05 / 1.10 + 3, about 137.59.
    EXPECT_NEAR(protectionFloor(light, 3), (150 - premium) / 1.10 + 3, 1e-12);
    // Cost is the premium as a positive amount; the 25 is 50 head at a half share.
    EXPECT_NEAR(protectionCost(light, 300), premium * 5.5 * 25, 1e-9);
}

TEST(Protection, futures_and_puts_pay_per_contract_less_premium_and_commission) {
    // The commission is charged on each contract: 2 x 500 x 10 = 10,000 less 2 x 30 leaves 9,940.
    EXPECT_DOUBLE_EQ(protectionAmount(futures(2, 250, 30), 240, 100), 2 * 500 * 10 - 60);
    EXPECT_DOUBLE_EQ(protectionAmount(put(2, 250, 4, 30), 240, 100), 2 * 500 * (10 - 4) - 60);
    // Above the strike the put pays nothing, so the loss is limited to premium and commission,
    // 4,060 for the two contracts.
    EXPECT_DOUBLE_EQ(protectionAmount(put(2, 250, 4, 30), 260, 100), 2 * 500 * -4.0 - 60);
    // The commission of 25 is spread over the contract's 500 cwt, which takes 0.05 off the floor.
    EXPECT_DOUBLE_EQ(protectionFloor(futures(1, 250, 25), -3), 250 - 3 - 0.05);
    // The same 4,060 as the unexercised put loses above, here with a positive sign.
    EXPECT_DOUBLE_EQ(protectionCost(put(2, 250, 4, 30), 100), 2 * (2000 + 30));
}

TEST(Protection, entries_that_make_no_sense_are_refused_naming_the_entry_and_the_field) {
    // The first entry both misspells strike and so lacks it: the unknown key is the one reported,
    // which points at the typing error. Messages carry the index and, when the entry has one, its
    // name in parentheses.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"kind": "put", "name": "June put", "contracts": 1, "strik": 250, "premium": 4})",
         "protection[0] (June put).strik: unknown key"},
        {R"({"kind": "put", "name": "June put", "contracts": 1, "premium": 4})",
         "protection[0] (June put).strike is missing"},
        {R"({"kind": "call", "name": "June call"})",
         "protection[0] (June call).kind: 'call' is no kind of protection; the kinds are lrp, futures, put"},
        {R"({"kind": "futures", "contracts": 1, "price": 250})", "protection[0].name is missing"},
        {R"({"kind": "futures", "name": "Hedge", "contracts": 1.5, "price": 250})",
         "protection[0] (Hedge).contracts: a number of contracts, a whole number from 1, not 1.5"},
        {R"({"kind": "lrp", "name": "LRP", "cattle": "bulls", "targetWeight": 800, "coveragePrice": 240,
             "expectedEndingValue": 250, "costPerCwt": 5})",
         "protection[0] (LRP).cattle: 'bulls' is no type of cattle; the types are steers, heifers, brahman, dairy"},
        {R"({"kind": "lrp", "name": "LRP", "cattle": "steers", "targetWeight": 1200, "coveragePrice": 240,
             "expectedEndingValue": 250, "costPerCwt": 5})",
         "protection[0] (LRP).targetWeight: LRP insures at most 1000 lb a head, not 1200"},
        {R"({"kind": "lrp", "name": "LRP", "cattle": "steers", "targetWeight": 800, "coveragePrice": 160,
             "expectedEndingValue": 250, "costPerCwt": 5})",
         "protection[0] (LRP).coveragePrice: a coverage level of 64.0 % of the expected ending value; LRP covers "
         "70 % to 100 %"},
    };
    for (const auto& [entry, message] : cases) {
        try {
            // Each entry is wrapped as the sole element of the list, hence the index 0 in the
            // expected messages.
            readMarketPlan(std::string(R"({"protection": [)") + entry + "]}");
            // Reached only if nothing was thrown; without it an entry wrongly accepted would pass
            // the test in silence.
            ADD_FAILURE() << "accepted: " << entry;
        } catch (const MarketPlanError& refused) {
            // The wrap in std::string makes this a comparison of text; two char pointers would be
            // compared by address.
            EXPECT_EQ(std::string(refused.what()), message);
        }
    }
    // Seven entries of one form, joined by commas from the second on. The test holds the type of
    // the refusal, not its wording.
    std::string seven = R"({"protection": [)";
    for (int i = 0; i < 7; ++i)
        seven += std::string(i ? "," : "") + R"({"kind": "futures", "name": "H", "contracts": 1, "price": 250})";
    EXPECT_THROW(readMarketPlan(seven + "]}"), MarketPlanError);
}

TEST(Protection, a_plan_with_protection_reads_back_from_its_own_json) {
    MarketPlan plan;
    plan.expectedBasis = -4.5;
    Protection insured = lrp(240, 250, 5, 800);
    // The optional LRP fields get values here so that the round trip covers them as well as the
    // fields lrp() fills.
    insured.head = 280;
    insured.share = 80;
    insured.subsidy = 55;
    insured.endDate = year{2027} / April / 1;
    plan.protection = {insured, futures(3, 245, 25), put(2, 240, 6.5)};
    // Comparing whole plans also catches a field that is written but not read back, or the
    // reverse.
    EXPECT_EQ(readMarketPlan(marketPlanJson(plan)), plan);
}

// ---- over the budget and the risk trials --------------------------------------------------------

MarketPlan protectedPlan(std::vector<Protection> protection) {
    // Gives the tests below one purchase date and one basis of -2, so that an outcome computed
    // with a basis of -3 shows that the market's value was used and not the plan's.
    MarketPlan plan;
    plan.purchaseDate = year{2026} / October / 20;
    plan.expectedBasis = -2;
    plan.protection = std::move(protection);
    return plan;
}

TEST(ProtectedBudget, a_given_futures_price_and_basis_take_the_sell_prices_place_and_the_strategies_add_up) {
    const Positions start = startupPositions();  // 100 head sold at 840 lb
    // The protections keep the order of the plan: index 0 is the futures hedge and index 1 the put
    // in the outcomes below.
    const SalePricing pricing(protectedPlan({futures(1, 80, 20), put(1, 76, 2)}), start, year{2026} / October / 20);
    const MarketPrices market{70.0, -3.0};
    const CalculationValues values(start);
    const BudgetResult budget = computeBudget(values, &pricing, &market);
    // 70 - 3 = 67 per cwt, while the budget holds the sale price per lb, hence 0.67.
    EXPECT_DOUBLE_EQ(budget.salePrice, 0.67);  // F + B, no slide
    // The Selling price for $0 is then F + B for $0.
    CalculationValues atZero = values;
    // Adding 3 takes back the basis of -3, so that F + B comes to exactly the zero-return price.
    const MarketPrices zeroMarket{budget[Result::ZeroReturnSale] + 3, -3.0};
    EXPECT_NEAR(computeBudget(atZero, &pricing, &zeroMarket)[Result::NetReturn], 0, 1e-9);

    const std::vector<StrategyOutcome> outcomes = strategyOutcomes(pricing, values, budget, &market);
    ASSERT_EQ(outcomes.size(), 2u);
    // (500 x 10 - 20) / 100 head = 49.80: the hedge's dollars are spread over the head sold.
    EXPECT_DOUBLE_EQ(outcomes[0].protectionPerHead, (500 * (80 - 70.0) - 20) / 100);
    // In the money by 76 - 70 = 6, less the premium of 2: 500 x 4 / 100 = 20 a head.
    EXPECT_DOUBLE_EQ(outcomes[1].protectionPerHead, 500 * (6 - 2.0) / 100);
    // Protection is added on top of the budget's net return; the budget itself does not include
    // it.
    EXPECT_DOUBLE_EQ(outcomes[0].netReturn, budget[Result::NetReturn] + outcomes[0].protectionPerHead);
    // Uses the given basis of -3, not the plan's -2, and a commission of 20 / 500 = 0.04 per cwt.
    EXPECT_DOUBLE_EQ(outcomes[0].floor, 80 - 3 - 0.04);

    // Without them, F is what the Sell price leads to expect: P0 - B.
    const BudgetResult expected = computeBudget(values, &pricing, nullptr);
    const std::vector<StrategyOutcome> atExpected = strategyOutcomes(pricing, values, expected);
    // The plan's basis of -2 applies again, so F is 77 and the hedge brings (500 x 3 - 20) / 100 =
    // 14.80 a head.
    EXPECT_DOUBLE_EQ(atExpected[0].protectionPerHead, (500 * (80 - 77.0) - 20) / 100);
}

// The payoff chart's lines are the budget of `gainwise-cli budget --futures-at-sale F` with and
// without each protection, point by point.
TEST(ProtectedBudget, payoff_lines_are_the_strategies_at_each_futures_price) {
    const Positions start = startupPositions();
    const SalePricing pricing(protectedPlan({futures(1, 80, 20), put(1, 76, 2)}), start, year{2026} / October / 20);
    const CalculationValues values(start);
    // Two prices below the put's strike, one exactly at it and one above both the strike and the
    // hedge price, so both sides of the put's kink are covered.
    const std::vector<double> prices{40, 70, 76, 90};
    // The futures price is left empty because the payoff takes it from the list; the basis alone
    // is fixed.
    const MarketPrices basis{std::nullopt, -3.0};
    const StrategyPayoff payoff = strategyPayoff(pricing, values, prices, &basis);
    // One line for each protection and, ahead of them at index 0, the line without protection.
    // That puts protection k at index k + 1.
    ASSERT_EQ(payoff.netReturns.size(), 3u);
    EXPECT_EQ(payoff.futures, prices);
    for (std::size_t i = 0; i < prices.size(); ++i) {
        const MarketPrices market{prices[i], -3.0};
        const BudgetResult budget = computeBudget(values, &pricing, &market);
        const std::vector<StrategyOutcome> outcomes = strategyOutcomes(pricing, values, budget, &market);
        // Exact equality, not a tolerance: a chart point has to be the very number that the budget
        // gives.
        EXPECT_EQ(payoff.netReturns[0][i], budget[Result::NetReturn]) << prices[i];
        EXPECT_EQ(payoff.netReturns[1][i], outcomes[0].netReturn) << prices[i];
        EXPECT_EQ(payoff.netReturns[2][i], outcomes[1].netReturn) << prices[i];
    }
    // Above the strike a put costs its premium, whatever F does.
    EXPECT_DOUBLE_EQ(*payoff.netReturns[2][3] - *payoff.netReturns[0][3], -500 * 2.0 / 100);
    // A budget that faults (no days at all) has no point.
    CalculationValues idle = values;
    // With both stretches of days at 0 the budget faults, and the points come back empty instead
    // of as numbers that a chart would draw.
    idle.pasDays = idle.penDays = 0;
    const StrategyPayoff none = strategyPayoff(pricing, idle, prices);
    for (const auto& line : none.netReturns)
        for (const std::optional<double>& point : line) EXPECT_FALSE(point);
}

// Builds a risk setup whose futures price is normal and whose pasture gain is uniform. An empty
// protection list still gives a plan, which a drawn futures price needs. The fixed seed makes runs
// repeatable and comparable.
RiskSetup futuresRisk(std::vector<Protection> protection, double mean, double sd, int trials) {
    RiskSetup setup;
    setup.base = startupPositions();
    // The pricing is built from setup.base, so the base has to be filled first.
    setup.pricing.emplace(protectedPlan(std::move(protection)), setup.base, year{2026} / October / 20);
    setup.inputs = {{kFuturesAtSaleSlot, {DistributionShape::Normal, mean, sd, 0}},
                    {Slot::pasGain, {DistributionShape::Uniform, 1.5, 2, 0}}};
    setup.trials = trials;
    setup.seed = 2026;
    return setup;
}

// Together with the distribution function below, this gives the expected put payoff without any
// sampling.
double standardNormalPdf(double x) { return std::exp(-x * x / 2) / std::sqrt(2 * std::numbers::pi); }
// Written with erfc, which keeps its precision in the lower tail, where 1 + erf would cancel.
double standardNormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2)); }

TEST(ProtectedRisk, mean_protections_match_their_closed_forms_under_a_normal_futures_price) {
    const double mu = 80, sigma = 6, strike = 78, premium = 2.5, commission = 20;
    const int trials = 100'000;
    const std::optional<RiskRun> run =
        runRisk(futuresRisk({put(2, strike, premium, commission), futures(1, 81, commission)}, mu, sigma, trials));
    ASSERT_TRUE(run);
    ASSERT_EQ(run->strategies.size(), 2u);
    // The strike's distance from the mean in standard deviations, here (78 - 80) / 6 = -1/3.
    const double d = (strike - mu) / sigma;
    // The mean of max(strike - F, 0) for a normal F is (strike - mu) cdf(d) + sigma pdf(d), here
    // about 1.525. Less the premium of 2.5, times 1,000 cwt and less 40 commission, the two puts
    // lose about $1,015 on average.
    const double putMean =
        2 * 500 * ((strike - mu) * standardNormalCdf(d) + sigma * standardNormalPdf(d) - premium) - 2 * commission;
    // A hedge is linear in F, so its mean needs just the mean price: 500 x 1 - 20 = 480.
    const double futuresMean = 500 * (81 - mu) - commission;
    // Each payoff moves at most 500 x contracts x F: its standard error is at most that sd over sqrt(n).
    const double head = 100;
    // The figure is per head and the closed form is for the whole lot, hence the factor. The
    // tolerance is four standard errors, about $76 here and half that for the single futures
    // contract.
    EXPECT_NEAR(*run->strategies[0].meanProtectionPerHead * head, putMean, 4 * 2 * 500 * sigma / std::sqrt(trials));
    EXPECT_NEAR(*run->strategies[1].meanProtectionPerHead * head, futuresMean, 4 * 500 * sigma / std::sqrt(trials));
    EXPECT_EQ(run->strategies[0].name, "Put");
}

TEST(ProtectedRisk, figures_are_the_same_to_the_bit_on_any_thread_count_and_unchanged_by_protection) {
    // Comparing bit patterns is stricter than ==, which takes 0.0 and -0.0 as equal. An empty
    // figure becomes 1, the pattern of the smallest positive double, so two empty figures match.
    const auto bits = [](const std::optional<double>& value) {
        return value ? std::bit_cast<std::uint64_t>(*value) : std::uint64_t{1};
    };
    // Same seed, trials and distributions as the hedged setup; the protections are the one
    // difference between them.
    const RiskSetup bare = futuresRisk({}, 80, 6, 5'000);
    const RiskSetup hedged = futuresRisk({futures(1, 81, 20), put(1, 78, 2.5), lrp(78, 80, 1.5, 850)}, 80, 6, 5'000);
    RiskRunOptions one, four;
    one.threads = 1;
    four.threads = 4;
    // The optional is dereferenced directly, since no progress callback is set that could cancel a
    // run.
    const RiskRun a = *runRisk(hedged, one), b = *runRisk(hedged, four), plain = *runRisk(bare, four);
    // Compares one thread with protections to four threads without, so both claims of the test are
    // held at once.
    EXPECT_EQ(bits(a.figures.mean), bits(plain.figures.mean));
    EXPECT_EQ(bits(a.figures.probabilityOfProfit), bits(plain.figures.probabilityOfProfit));
    ASSERT_EQ(a.strategies.size(), 3u);
    for (std::size_t k = 0; k < a.strategies.size(); ++k) {
        EXPECT_EQ(bits(a.strategies[k].mean), bits(b.strategies[k].mean)) << k;
        EXPECT_EQ(bits(a.strategies[k].sd), bits(b.strategies[k].sd)) << k;
        EXPECT_EQ(bits(a.strategies[k].percentiles[0]), bits(b.strategies[k].percentiles[0])) << k;
        EXPECT_EQ(bits(a.strategies[k].meanProtectionPerHead), bits(b.strategies[k].meanProtectionPerHead)) << k;
    }
    // A short hedge narrows the spread of the net return, and lifts its worst years.
    EXPECT_LT(*a.strategies[0].sd, *a.figures.sd);
    EXPECT_GT(*a.strategies[0].percentile1, *percentileOf(a.netReturns, 1));
    // By default a strategy's return for each trial is not kept, although its figures are filled
    // in.
    EXPECT_TRUE(a.strategies[0].netReturns.empty());
    RiskRunOptions keeping = four;
    keeping.keepStrategyReturns = true;
    const RiskRun kept = *runRisk(hedged, keeping);
    ASSERT_EQ(kept.strategies[1].netReturns.size(), kept.netReturns.size());
    // The stored 1st percentile must agree exactly with the one taken from the kept returns.
    EXPECT_EQ(*percentileOf(kept.strategies[1].netReturns, 1), *kept.strategies[1].percentile1);
}

// The payoff chart spans F's 1st to 99th percentile: those of its distribution, cut at $0.
TEST(ProtectedRisk, drawn_percentiles_are_those_of_the_distribution_as_cut) {
    // The number of trials plays no part here: the percentile comes from the distribution, which
    // is why a tolerance of 1e-9 holds with just 100 trials.
    const RiskSetup setup = futuresRisk({}, 80, 6, 100);
    // The standard normal's 99 % quantile; its negative is the 1 % one. With a standard deviation
    // of 6 the ends lie at about 66.04 and 93.96.
    const double z99 = 2.3263478740408408;
    EXPECT_NEAR(*drawnPercentile(setup, kFuturesAtSaleSlot, 1), 80 - z99 * 6, 1e-9);
    EXPECT_NEAR(*drawnPercentile(setup, kFuturesAtSaleSlot, 99), 80 + z99 * 6, 1e-9);
    EXPECT_DOUBLE_EQ(*drawnPercentile(setup, Slot::pasGain, 50), 1.75);
    // The basis has no distribution in this setup, so there is no percentile to give.
    EXPECT_FALSE(drawnPercentile(setup, kBasisSlot, 1));
    // Near $0 the cut moves the low end up: never below $0.
    const RiskSetup low = futuresRisk({}, 2, 6, 100);
    // Uncut, the 1st percentile would be about 2 - 13.96 = -11.96.
    EXPECT_GT(*drawnPercentile(low, kFuturesAtSaleSlot, 1), 0);
    // Without the plan a futures price has no meaning for the budget, so asking for its percentile
    // throws instead of returning an empty value.
    RiskSetup unplanned = setup;
    unplanned.pricing.reset();
    EXPECT_THROW(drawnPercentile(unplanned, kFuturesAtSaleSlot, 1), RiskSetupError);
}

TEST(ProtectedRisk, market_prices_need_a_plan_and_cannot_be_drawn_with_the_sell_price) {
    RiskSetup setup = futuresRisk({}, 80, 6, 100);
    // The futures price already decides what the cattle sell for, so a drawn sell price beside it
    // would set the same quantity twice.
    setup.inputs.push_back({Slot::sellPrice, {DistributionShape::Normal, 75, 5, 0}});
    EXPECT_THROW(checkRiskSetup(setup), RiskSetupError);
    RiskSetup unplanned = futuresRisk({}, 80, 6, 100);
    unplanned.pricing.reset();
    EXPECT_THROW(checkRiskSetup(unplanned), RiskSetupError);
    // The risk-rated selling price has no Sell price to move while F is drawn; the purchase price has.
    const std::optional<RiskRatedPrices> prices = riskRatedPrices(futuresRisk({}, 80, 6, 1000), 50);
    ASSERT_TRUE(prices);
    EXPECT_FALSE(prices->sale);
    // An absent price comes with a message that gives the user a reason.
    EXPECT_FALSE(prices->saleMessage.empty());
    EXPECT_TRUE(prices->purchase);
}

}  // namespace
}  // namespace gainwise
