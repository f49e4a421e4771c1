// gainwise-cli with protection in the market plan: budget's strategies at given or expected market
// prices, and risk's strategies over the same trials.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_process.h"

namespace {

using nlohmann::ordered_json;
using Outcome = gainwise::testing::CliOutcome;

// Both plan-based tests index the strategies by their place in this array: 0 is the short futures,
// 1 the put, 2 the LRP. Reordering the entries, or changing a price, premium or commission,
// changes the expected figures below. The basis of -2 turns the $75 selling price into an expected
// futures price of 77 when the command line gives none.
constexpr const char* kProtectedPlan = R"({
  "purchaseDate": "2026-10-20", "expectedBasis": -2,
  "protection": [
    {"kind": "futures", "name": "June futures", "contracts": 1, "price": 78, "commission": 20},
    {"kind": "put", "name": "June put", "contracts": 1, "strike": 76, "premium": 2.1, "commission": 20},
    {"kind": "lrp", "name": "LRP", "cattle": "steers", "targetWeight": 850, "coveragePrice": 76,
     "expectedEndingValue": 78, "costPerCwt": 1.9, "endDate": "2027-04-01"}
  ]
})";

class ProtectionCli : public gainwise::testing::CliFolder {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts with its own copy of the
    // plan, even a test that does not use it.
    ProtectionCli() { putFile("plan.json", kProtectedPlan); }
};

TEST_F(ProtectionCli, budget_lists_each_protection_at_the_given_or_expected_futures_price) {
    // The start-up scenario: 100 head at $75/cwt, sold on 8 May 2027, after the LRP endorsement.
    const Outcome expected = runCli({"budget", "--plan", "plan.json", "--format", "json"});
    ASSERT_EQ(expected.status, 0) << expected.err;
    // The LRP note goes to the error stream while the status stays 0: it informs and refuses
    // nothing, and standard output remains JSON that can be parsed.
    EXPECT_EQ(expected.err,
              "LRP: the endorsement ends on 1 Apr 2027, before the sale on 8 May 2027; it pays on the "
              "index of its own end\n");
    const ordered_json at = ordered_json::parse(expected.out);
    // This must be an ASSERT, because the lines below index into the array and would read past its
    // end if a strategy were absent.
    ASSERT_EQ(at["strategies"].size(), 3u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : at["strategies"][0].items()) keys.push_back(key);
    // An ordered_json keeps the keys as they were printed, so this checks their order as well as
    // their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "protectionPerHead", "netReturn", "floor"}));
    // F expected from the Sell price: 75 + 2 = 77.
    EXPECT_DOUBLE_EQ(at["strategies"][0]["protectionPerHead"].get<double>(), (500 * (78 - 77.0) - 20) / 100);
    // The floor is per cwt: the futures price of 78, plus the basis of -2, less the $20 commission
    // spread over the contract's 500 cwt (20 / 500 = 0.04), which gives 75.96.
    EXPECT_DOUBLE_EQ(at["strategies"][0]["floor"].get<double>(), 78 - 2 - 0.04);
    // The plan only adds strategies beside the results: the unprotected budget must equal the one
    // from a run without a plan.
    EXPECT_EQ(at["results"], cliJson({"budget", "--format", "json"})["results"]);  // no slide, no season

    const ordered_json given =
        cliJson({"budget", "--plan", "plan.json", "--futures-at-sale", "70", "--basis", "-3", "--format", "json"});
    // The given basis replaces the plan's: 70 - 3 = 67, where the plan's -2 would have given 68.
    EXPECT_DOUBLE_EQ(given["salePrice"].get<double>(), 67);
    // With futures at 70 the 76 put is worth 6; less the premium that leaves 3.9, times 500 cwt is
    // 1950, less the commission 1930, or $19.30 for each of 100 head.
    EXPECT_DOUBLE_EQ(given["strategies"][1]["protectionPerHead"].get<double>(), (500 * (6 - 2.1) - 20) / 100);
    // The base return is read from the same output, since the sale price is now 67 and the earlier
    // run's results no longer apply.
    EXPECT_DOUBLE_EQ(given["strategies"][1]["netReturn"].get<double>(),
                     given["results"]["netReturn"].get<double>() + (500 * (6 - 2.1) - 20) / 100);
}

TEST_F(ProtectionCli, risk_adds_the_strategies_of_the_same_trials_on_any_thread_count) {
    // The fixed seed makes the two runs below comparable; without one, each run would draw its own
    // trials.
    const std::vector<std::string> risk{"risk",
                                        "--plan",
                                        "plan.json",
                                        "--vary",
                                        "futuresAtSale=normal:77:6",
                                        "--vary",
                                        "basis=uniform:-4:0",
                                        "--correlate",
                                        "futuresAtSale:basis=0.3",
                                        "--seed",
                                        "11",
                                        "--trials",
                                        "4000",
                                        "--format",
                                        "json"};
    std::vector<std::string> one = risk, two = risk;
    one.insert(one.end(), {"--threads", "1"});
    two.insert(two.end(), {"--threads", "2"});
    const Outcome a = runCli(one), b = runCli(two);
    ASSERT_EQ(a.status, 0) << a.err;
    // The raw text is compared, not parsed values, so even a last digit that depended on how the
    // trials were split between threads would show.
    EXPECT_EQ(a.out, b.out);
    const ordered_json json = ordered_json::parse(a.out);
    ASSERT_EQ(json["strategies"].size(), 3u);
    EXPECT_EQ(json["strategies"][2]["name"], "LRP");
    std::vector<std::string> keys;
    for (const auto& [key, value] : json["strategies"][0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "probabilityOfProfit", "mean", "sd", "meanLoss",
                                              "meanProtectionPerHead", "percentiles"}));
    // Futures are drawn with a standard deviation of 6, while a basis uniform over a width of 4
    // has one of about 1.15 (4 / √12), so futures must lead.
    EXPECT_EQ(json["tornado"][0]["input"], "futuresAtSale");
    // The short hedge takes most of the futures price's swing out of the net return.
    EXPECT_LT(json["strategies"][0]["sd"].get<double>(), json["sd"].get<double>() / 2);

    // The locale is named because the text form writes money in the regional currency, and the
    // label checked below contains a dollar sign.
    const Outcome text = runCli(
        {"risk", "--plan", "plan.json", "--vary", "futuresAtSale=normal:77:6", "--seed", "1", "--trials", "1000"},
        "en_US.UTF-8");
    EXPECT_NE(text.out.find("\nNet return per head with June put\n  Probability of a profit"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Futures price at sale, $/cwt at "), std::string::npos) << text.out;
}

TEST_F(ProtectionCli, refused_protections_and_market_prices_exit_2_naming_why) {
    putFile("bad.json", R"({"protection": [{"kind": "put", "name": "April put", "contracts": 1, "strike": 250,
                             "premium": 4, "expiry": "2027-04-01"}]})");
    // Each case pairs the arguments with the complete expected error text, including its final
    // newline, so an additional message fails it too. Every case needs at least two arguments,
    // because the failure label prints args[0] and args[1].
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"budget", "--plan", "bad.json"}, "bad.json: protection[0] (April put).expiry: unknown key\n"},
        {{"budget", "--futures-at-sale", "70"}, "--futures-at-sale needs --plan\n"},
        {{"budget", "--plan", "plan.json", "--futures-at-sale", "-1"},
         "--futures-at-sale takes a price of $0/cwt or more; not '-1'\n"},
        {{"risk", "--plan", "plan.json", "--vary", "futuresAtSale=normal:77:6", "--vary", "sellPrice=normal:75:5"},
         "sellPrice and futuresAtSale cannot both be drawn: the Sell price is then F + B\n"},
        {{"risk", "--vary", "basis=normal:-2:1"}, "basis is drawn with a market plan only: give one\n"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome outcome = runCli(args);
        EXPECT_EQ(outcome.status, 2) << args[0] << ' ' << args[1];
        EXPECT_EQ(outcome.err, message);
    }
}

}  // namespace
