// gainwise-cli with a market plan: --plan on budget, grid, solve and risk, and sale-date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_process.h"

namespace {

using nlohmann::ordered_json;
using Outcome = gainwise::testing::CliOutcome;

// The twelve indexes run January to December. referenceDate is the day the Sell price is taken to
// stand for, so a sale on that day is scaled by 1, and on other days by the sale day's index over
// this one. purchaseDate anchors the calendar: the sale date is that day plus the pasture and pen
// days.
constexpr const char* kPlan = R"({
  "priceSlide": {"kind": "dollars", "baseWeight": 800, "perHundred": 27},
  "purchaseDate": "2026-10-20",
  "seasonalIndex": [1.02, 1.04, 1.06, 1.05, 1.03, 1.00, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98],
  "referenceDate": "2027-04-03"
})";

class MarketCli : public gainwise::testing::CliFolder {
protected:
    // GoogleTest builds a new fixture for each test, so both plans are written afresh before each
    // body runs. none.json keeps a purchaseDate so that the sale can still be dated while the
    // price stays untouched.
    MarketCli() {
        putFile("plan.json", kPlan);
        putFile("none.json", R"({"priceSlide": {"kind": "none"}, "purchaseDate": "2026-10-20"})");
    }
};

// Returns the keys in the order the program wrote them. That works only because ordered_json keeps
// insertion order; the plain json type sorts its keys, and comparisons with these lists would no
// longer check the layout.
std::vector<std::string> keysOf(const ordered_json& json) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    return keys;
}

TEST_F(MarketCli, a_plan_that_prices_nothing_leaves_every_result_as_it_was_and_adds_the_sale_price_and_date) {
    const ordered_json plain = cliJson({"budget", "--format", "json"});
    const ordered_json none = cliJson({"budget", "--plan", "none.json", "--format", "json"});
    EXPECT_EQ(keysOf(none), (std::vector<std::string>{"inputs", "results", "salePrice", "saleDate", "fault"}));
    // The whole results object is compared, so a plan without a slide or season may not shift even
    // one figure.
    EXPECT_EQ(none["results"], plain["results"]);
    // 75 is the default Sell price, as no --set changes it; the price checks in the next test
    // start from the same figure.
    EXPECT_EQ(none["salePrice"], 75);
    EXPECT_EQ(none["saleDate"], "2027-05-08");  // 200 days after 20 Oct 2026
}

TEST_F(MarketCli, budget_prices_the_sale_by_the_plan_in_every_form) {
    const ordered_json planned = cliJson({"budget", "--plan", "plan.json", "--format", "json"});
    const double price = planned["salePrice"];
    const double weight = planned["results"]["saleWeight"];
    EXPECT_EQ(planned["saleDate"], "2027-05-08");
    // The slide takes 27 $/cwt per 100 lb above 800 lb off the Sell price; the season moves it
    // from 3 Apr (between March's 1.06 and April's 1.05) to 8 May (between April's and May's).
    const double april3 = 1.06 + (1.05 - 1.06) * 19 / 31, may8 = 1.05 + (1.03 - 1.05) * 23 / 30;
    EXPECT_NEAR(price, (75 - 27 * (weight - 800) / 100) * may8 / april3, 1e-9);
    // Both runs share every input but the plan, so their net returns differ only by the lost sale
    // revenue. Prices are per hundredweight, hence the division by 100.
    EXPECT_NEAR(planned["results"]["netReturn"].get<double>(),
                cliJson({"budget", "--format", "json"})["results"]["netReturn"].get<double>() -
                    weight * (75 - price) / 100 * 0.8,  // death loss and commission take 20 % of the sale
                1e-9);

    const Outcome csv = runCli({"budget", "--plan", "plan.json", "--format", "csv"});
    EXPECT_NE(csv.out.find(",salePrice,saleDate\r\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find(",2027-05-08\r\n"), std::string::npos) << csv.out;
    const Outcome text = runCli({"budget", "--plan", "plan.json"}, "en_US.UTF-8");
    EXPECT_NE(text.out.find("\nMarket plan\n  Sale date"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("8 May 2027\n"), std::string::npos) << text.out;
}

TEST_F(MarketCli, grid_solve_and_risk_price_by_the_plan_and_risk_stays_the_same_on_any_thread_count) {
    const std::vector<std::string> grid{"grid",     "--rows",   "penDays=60:100:3", "--columns", "sellPrice=70:80:2",
                                        "--result", "netReturn"};
    std::vector<std::string> plannedGrid = grid;
    plannedGrid.insert(plannedGrid.end(), {"--plan", "plan.json"});
    // The planned grid has to differ here, or the equality below for none.json would also hold for
    // a grid that ignored --plan altogether.
    EXPECT_NE(runCli(grid).out, runCli(plannedGrid).out);
    std::vector<std::string> noneGrid = grid;
    noneGrid.insert(noneGrid.end(), {"--plan", "none.json"});
    EXPECT_EQ(runCli(grid).out, runCli(noneGrid).out);

    // Solving the Sell price for a $0 net return gives the budget's own zero-return Sell price.
    const ordered_json budget = cliJson({"budget", "--plan", "plan.json", "--format", "json"});
    const ordered_json solved = cliJson({"solve", "--plan", "plan.json", "--input", "sellPrice", "--result",
                                         "netReturn", "--target", "0", "--format", "json"});
    EXPECT_NEAR(solved["value"].get<double>(), budget["results"]["zeroReturnSale"].get<double>(), 0.01);

    // The fixed seed makes the draws repeatable, which the comparisons of whole outputs below rely
    // on. Keep --plan and its file at positions 1 and 2, because they are removed by position
    // further down.
    const std::vector<std::string> risk{
        "risk",     "--plan", "plan.json", "--vary", "penDays=uniform:60:140", "--seed", "7",
        "--format", "json",   "--trials",  "3000",   "--risk-rated",           "60"};
    std::vector<std::string> oneThread = risk, twoThreads = risk;
    oneThread.insert(oneThread.end(), {"--threads", "1"});
    twoThreads.insert(twoThreads.end(), {"--threads", "2"});
    const Outcome one = runCli(oneThread), two = runCli(twoThreads);
    // Stops the test if the run failed, since two failed runs could print the same output and pass
    // the comparison.
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, two.out);
    std::vector<std::string> unplanned(risk.begin(), risk.end());
    // Erases the elements at 1 and 2, which are --plan and plan.json; the end of the range is
    // exclusive.
    unplanned.erase(unplanned.begin() + 1, unplanned.begin() + 3);
    EXPECT_NE(runCli(unplanned).out, one.out);
}

TEST_F(MarketCli, sale_date_gives_every_row_the_best_day_and_nulls_where_nothing_follows) {
    const ordered_json table =
        cliJson({"sale-date", "--plan", "plan.json", "--from", "10", "--to", "30", "--step", "10", "--format", "json"});
    EXPECT_EQ(keysOf(table), (std::vector<std::string>{"days", "rows", "best"}));
    EXPECT_EQ(table["days"], "penDays");
    ASSERT_EQ(table["rows"].size(), 3u);
    EXPECT_EQ(keysOf(table["rows"][0]), (std::vector<std::string>{"days", "date", "saleWeight", "price", "netReturn",
                                                                  "marginalValueOfGain", "marginalCostOfGain"}));
    EXPECT_EQ(table["rows"][0]["days"], 10);
    EXPECT_EQ(table["rows"][0]["date"], "2027-02-07");  // 100 pasture and 10 pen days after 20 Oct 2026
    // Marginal values compare a row with the next one, so the last of the rows for 10, 20 and 30
    // days has none.
    EXPECT_TRUE(table["rows"][2]["marginalValueOfGain"].is_null());
    EXPECT_EQ(keysOf(table["best"]), (std::vector<std::string>{"days", "date", "saleWeight", "price", "netReturn"}));
    // The start value lies far below any net return here, so the first row replaces it even when
    // every row is a loss.
    double best = -1e300;
    for (const auto& row : table["rows"]) best = std::max(best, row["netReturn"].get<double>());
    EXPECT_EQ(table["best"]["netReturn"], best);

    // A row whose budget faults: no days at all.
    const ordered_json faulted =
        cliJson({"sale-date", "--set", "pasDays=0", "--days", "penDays", "--to", "1", "--format", "json"});
    EXPECT_EQ(faulted["rows"][0]["fault"], "Invalid floating point operation");
    EXPECT_TRUE(faulted["rows"][0]["netReturn"].is_null());
    EXPECT_EQ(faulted["best"]["days"], 1);

    const Outcome text =
        runCli({"sale-date", "--plan", "plan.json", "--days", "pasDays", "--from", "90", "--to", "110"}, "en_US.UTF-8");
    EXPECT_EQ(text.status, 0) << text.err;
    // A missing heading fails this too: find then returns npos, the largest value of its type,
    // which is never less than the row's position.
    EXPECT_LT(text.out.find("Pasture:"), text.out.find("\n      90  ")) << text.out;  // the days' heading
    EXPECT_NE(text.out.find("\nBest: sell on "), std::string::npos) << text.out;
    const Outcome csv = runCli({"sale-date", "--to", "2", "--format", "csv"});
    // Cuts the output just after the first newline to compare the exact header. The CSV always has
    // a fault column, whereas a JSON row without a fault leaves that key out.
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n') + 1),
              "days,date,saleWeight,price,netReturn,marginalValueOfGain,marginalCostOfGain,fault\r\n");
}

// The example plan: the Oklahoma combined auction's weight-price table of 8 Nov 2019, with its
// level set by the Sell price at 800 lb. At that table's own $148.26 it gives the table's prices.
TEST_F(MarketCli, the_oklahoma_2019_example_plan_gives_the_tables_prices) {
    // With no shrink and no pasture days, the sale weight is 400 lb plus 100 days of gain. The
    // gains 0.5, 3 and 4 thus give 450, 700 and 800 lb, and at 800 lb the price is the Sell price
    // itself.
    for (const auto& [gain, price] : {std::pair{"0.5", 169.22}, std::pair{"3", 147.25}, std::pair{"4", 148.26}}) {
        const ordered_json budget =
            cliJson({"budget", "--plan", GAINWISE_EXAMPLE_PLAN, "--set", "purchWt=400", "--set", "purchShrink=0",
                     "--set", "saleShrink=0", "--set", "pasDays=0", "--set", "penDays=100", "--set",
                     std::string("penGain=") + gain, "--set", "sellPrice=148.26", "--format", "json"});
        EXPECT_NEAR(budget["salePrice"].get<double>(), price, 1e-9) << gain;
    }
}

TEST_F(MarketCli, bad_plans_and_ranges_are_refused_with_exit_2_naming_what_is_wrong) {
    // The misspelled key must be refused by its full path, not skipped, or the slide would quietly
    // lack its rate.
    putFile("typo.json", R"({"priceSlide": {"kind": "dollars", "baseWeight": 800, "perHundrd": 27}})");
    // 1e400 is valid JSON but beyond the range of a double, which ends near 1.8e308.
    putFile("huge.json", R"({"seasonalIndex": [1e400]})");
    // The message quotes only the first 80 of these 200 characters, then an ellipsis, written
    // below as its three UTF-8 bytes.
    putFile("long.json", R"({"priceSlide": {"kind": ")" + std::string(200, 'x') + R"("}})");
    // Still valid JSON: the padding alone is 1 MiB (1 << 20 bytes), so the text around it pushes
    // the file over the limit.
    putFile("big.json", "{\"purchaseDate\": \"2026-10-20\"" + std::string(1 << 20, ' ') + "}");
    // Each case pairs the arguments with the complete error text, so a changed wording has to be
    // changed here as well. Every case needs at least three arguments, because the failure message
    // below reads args[2].
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"budget", "--plan", "typo.json"}, "typo.json: priceSlide.perHundrd: unknown key\n"},
        {{"budget", "--plan", "huge.json"}, "huge.json: seasonalIndex[0]: the number 1e400 is too large\n"},
        {{"budget", "--plan", "long.json"},
         "long.json: priceSlide.kind: '" + std::string(80, 'x') +
             "\xE2\x80\xA6' is no kind of slide; the kinds are none, dollars, percent, table\n"},
        {{"grid", "--plan", "big.json", "--rows", "penDays=1:2:2", "--columns", "pasDays=1:2:2", "--result",
          "netReturn"},
         "big.json is larger than 1 MiB; it was not read\n"},
        {{"solve", "--plan", "missing.json", "--input", "sellPrice", "--result", "netReturn", "--target", "0"},
         "Cannot read missing.json: No such file or directory\n"},
        {{"sale-date", "--to", "366"}, "--to takes a whole number of days from 0 to 365; not '366'\n"},
        {{"sale-date", "--from", "20", "--to", "10"}, "--from 20 lies after --to 10\n"},
        {{"sale-date", "--step", "0"}, "--step takes a whole number of days from 1 to 365; not '0'\n"},
        {{"sale-date", "--days", "sellPrice"}, "--days takes penDays or pasDays; not 'sellPrice'\n"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome outcome = runCli(args);
        EXPECT_EQ(outcome.status, 2) << args[0] << ' ' << args[2];
        EXPECT_EQ(outcome.err, message);
        // A refused command must leave standard output empty, so that a caller piping the result
        // gets no partial table.
        EXPECT_EQ(outcome.out, "");
    }
}

}  // namespace

namespace {

// The text form once headed the marginal value of gain "Value of gain, $/cwt", the name of another
// result: its columns are named as the caption table names them, with the phase of the days.
TEST_F(MarketCli, the_sale_date_text_names_its_columns_as_the_caption_table_does) {
    const Outcome text =
        runCli({"sale-date", "--plan", "plan.json", "--from", "50", "--to", "60", "--step", "5"}, "en_US.UTF-8");
    ASSERT_EQ(text.status, 0) << text.err;
    // The expected text runs on into the first data row, which pins the heading's line count and
    // column widths and shows that nothing stands between heading and rows.
    EXPECT_TRUE(
        text.out.starts_with("                           Sale weight                                "
                             "Marginal     Marginal\n"
                             "Pen: days on                     after  Sale price,    Net return     value of "
                             "     cost of\n"
                             "        feed    Sale date   shrink, lb        $/cwt  (loss), $/hd  gain, $/cwt  "
                             "gain, $/cwt\n"
                             "          50  "))
        << text.out;
    const Outcome pasture =
        runCli({"sale-date", "--days", "pasDays", "--from", "90", "--to", "100", "--step", "10"}, "de_DE.UTF-8");
    ASSERT_EQ(pasture.status, 0) << pasture.err;
    EXPECT_NE(pasture.out.find("Pasture:"), std::string::npos) << pasture.out;
    // The euro sign shows that the German locale took effect; then no dollar sign may remain in
    // any heading. Without that locale the check is skipped.
    if (pasture.out.find("\u20AC") != std::string::npos)  // where the machine has the German locale
        EXPECT_EQ(pasture.out.find('$'), std::string::npos) << pasture.out;
}

}  // namespace
