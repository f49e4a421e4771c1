// gainwise-cli risk as scripts call it: whole processes, their output, messages and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

using Outcome = gainwise::testing::CliOutcome;
using gainwise::testing::cliFileBytes;

// gainwise-cli risk ARGS.
class RiskCli : public gainwise::testing::CliFolder {
protected:
    // The arguments are taken by value because the subcommand is put in front of them; the
    // caller's list stays as it was. The default locale keeps figures and currency the same on
    // every machine, and a test of regional output passes its own.
    Outcome run(std::vector<std::string> args, const std::string& locale = "C.UTF-8") const {
        args.insert(args.begin(), "risk");
        return runCli(args, locale);
    }

    // For runs that must succeed. The status check is an EXPECT because GoogleTest's ASSERT macros
    // return without a value and so cannot be used in a function that returns one. After a failed
    // run the parse still goes ahead, and it throws if the output is not JSON, which also fails
    // the test.
    ordered_json json(const std::vector<std::string>& args) const {
        std::vector<std::string> withFormat = args;
        withFormat.insert(withFormat.end(), {"--format", "json"});
        const Outcome outcome = run(withFormat);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return ordered_json::parse(outcome.out);
    }
};

// The seed is part of the shared arguments, so separate runs built on them draw the same trials
// and can be compared figure by figure. The tests add options to this list but no second seed.
const std::vector<std::string> kTwoInputs{
    "--vary", "sellPrice=normal:88:6", "--vary", "pasGain=triangular:1.4:1.75:2", "--seed", "42"};

// The list is copied on the way in, so the shared constant above is never changed by a test that
// extends it.
std::vector<std::string> plus(std::vector<std::string> args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

TEST_F(RiskCli, json_has_the_documented_keys_and_threads_do_not_change_a_byte) {
    // An odd number of trials cannot be divided evenly between two threads, so the comparison also
    // covers shares of unequal size.
    const Outcome one = run(plus(kTwoInputs, {"--threads", "1", "--format", "json", "--trials", "12345"}));
    const Outcome two = run(plus(kTwoInputs, {"--threads", "2", "--format", "json", "--trials", "12345"}));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, two.out);
    // A plain successful run writes nothing to the error stream, so scripts can treat text there
    // as worth reading.
    EXPECT_EQ(one.err, "");
    const ordered_json j = ordered_json::parse(one.out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"trials", "seed", "faulted", "result", "probabilityOfProfit", "meanLoss",
                                              "mean", "sd", "percentiles", "tornado"}));
    EXPECT_EQ(j["trials"], 12345);
    EXPECT_EQ(j["seed"], 42);
    EXPECT_EQ(j["faulted"], 0);
    EXPECT_EQ(j["result"], "netReturn");
    std::vector<std::string> levels;
    // The starting value lies far below any return these inputs can give, so the first percentile
    // always passes and each later one is held against the one before it. Equal neighbours are
    // allowed.
    double previous = -1e300;
    for (const auto& [key, value] : j["percentiles"].items()) {
        levels.push_back(key);
        EXPECT_GE(value.get<double>(), previous);
        previous = value.get<double>();
    }
    // The keys are text but must come in numeric order. An object sorted by key would put \"10\"
    // before \"5\", which is why the test parses into ordered_json.
    EXPECT_EQ(levels, (std::vector<std::string>{"5", "10", "25", "50", "75", "90", "95"}));
    ASSERT_EQ(j["tornado"].size(), 2U);
    EXPECT_EQ(j["tornado"][0]["input"], "sellPrice");
    EXPECT_EQ(j["tornado"][1]["input"], "pasGain");
    EXPECT_EQ(j["tornado"][0].size(), 3U);

    // Without --seed every run takes a new one and shows it.
    const ordered_json fresh = json({"--vary", "sellPrice=normal:88:6", "--trials", "100"});
    // Seeds stay below 2^53, the range in which a double holds every whole number exactly, so a
    // JSON reader that keeps numbers as doubles can pass the printed seed back unchanged. The
    // --seed option has the same limit.
    EXPECT_LT(fresh["seed"].get<std::uint64_t>(), std::uint64_t{1} << 53);
    EXPECT_NE(fresh["seed"], json({"--vary", "sellPrice=normal:88:6", "--trials", "100"})["seed"]);
}

TEST_F(RiskCli, risk_rated_prices_reach_the_level_and_a_cent_beyond_them_does_not) {
    // Asks for the two prices at which at least 70 % of the trials make a profit. The checks below
    // feed each price back in as an ordinary input, then move it one cent to the unfavourable
    // side.
    const ordered_json j = json(plus(kTwoInputs, {"--risk-rated", "70"}));
    const double purchase = j["riskRatedPurchase"], sale = j["riskRatedSale"];
    const auto profit = [&](std::vector<std::string> args) { return json(args)["probabilityOfProfit"].get<double>(); };
    const std::string pasGain = "pasGain=triangular:1.4:1.75:2";
    // Prices go back through the command line as text with two decimals, so the comparison is made
    // at whole cents and not at whatever further digits the double carries.
    const auto cents = [](double dollars) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", dollars);
        return std::string(text);
    };
    // The seed is the same as in the run that found the price, so these are the same trials and
    // the limit can be tested exactly, with no allowance for sampling error.
    EXPECT_GE(profit(plus(kTwoInputs, {"--set", "purchPrice=" + cents(purchase)})), 0.70);
    // A dearer purchase lowers the profit, so the cent is added here; for the selling price below
    // it is taken away.
    EXPECT_LT(profit(plus(kTwoInputs, {"--set", "purchPrice=" + cents(purchase + 0.01)})), 0.70);
    // The selling price is itself uncertain, so the risk-rated figure replaces the mean of its
    // distribution while the standard deviation stays 6. The shared arguments cannot be used
    // because they fix that mean at 88; the pasture gain and the seed are repeated to match them.
    EXPECT_GE(profit({"--vary", "sellPrice=normal:" + cents(sale) + ":6", "--vary", pasGain, "--seed", "42"}), 0.70);
    EXPECT_LT(profit({"--vary", "sellPrice=normal:" + cents(sale - 0.01) + ":6", "--vary", pasGain, "--seed", "42"}),
              0.70);

    // A million dollars of facility repair on one head: no selling price up to $1000 gives a profit.
    const Outcome none = run({"--vary", "penFeed=uniform:240:250", "--set", "noAn=1", "--set", "facRep=1000000",
                              "--risk-rated", "50", "--seed", "1", "--trials", "500", "--format", "json"});
    // A price that cannot be reached is an answer, not a failure: the status is 0, the JSON holds
    // null in its place and the error stream says why. At the $1000/cwt limit, one animal would
    // have to weigh 1000 cwt to bring in the million.
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(ordered_json::parse(none.out)["riskRatedSale"].is_null());
    // The message is searched for, not compared whole, so other notes on the error stream do not
    // fail the test.
    EXPECT_NE(none.err.find("No average selling price from $0 to $1000 per cwt gives a profit in at least 50 % of the "
                            "trials\n"),
              std::string::npos)
        << none.err;
}

TEST_F(RiskCli, a_setup_file_gives_the_same_figures_and_the_command_line_overrides_it) {
    putFile("setup.json", R"({
  "set": {"purchPrice": 80},
  "vary": [{"input": "sellPrice", "distribution": "normal", "mean": 88, "sd": 6},
           {"input": "pasGain", "distribution": "uniform", "min": 1, "max": 2}],
  "correlate": [{"inputs": ["sellPrice", "pasGain"], "rho": 0.5}],
  "trials": 3000, "seed": 7, "result": "breakevenSale", "riskRated": 60
})");
    const ordered_json fromFile = json({"--setup", "setup.json"});
    // The same settings as the file, one option for each entry. A setting added to the file must
    // be added here too, or the two runs will differ.
    const ordered_json fromLine = json({"--set", "purchPrice=80", "--vary", "sellPrice=normal:88:6", "--vary",
                                        "pasGain=uniform:1:2", "--correlate", "sellPrice:pasGain=0.5", "--trials",
                                        "3000", "--seed", "7", "--result", "breakevenSale", "--risk-rated", "60"});
    // Compares the whole documents, so the seed, the trial count, the percentiles and the tornado
    // must agree, not just the main figures.
    EXPECT_EQ(fromFile, fromLine);
    EXPECT_EQ(fromFile["result"], "breakevenSale");
    EXPECT_TRUE(fromFile.contains("riskRatedPurchase"));

    // Overriding works entry by entry. The new pasture gain replaces the file's while the file's
    // selling price stays; 2000 trials replace 3000; and the correlation names the pair in reverse
    // order, yet must still replace the file's 0.5.
    const ordered_json overridden =
        json({"--setup", "setup.json", "--trials", "2000", "--vary", "pasGain=uniform:1:1.5", "--correlate",
              "pasGain:sellPrice=0", "--set", "purchPrice=81"});
    // The expected run gives no correlation at all, so a correlation of 0 must yield the same
    // figures as none. The seed, result and risk-rated level repeat the file's, because the
    // command line left those alone.
    const ordered_json expected =
        json({"--set", "purchPrice=81", "--vary", "sellPrice=normal:88:6", "--vary", "pasGain=uniform:1:1.5",
              "--trials", "2000", "--seed", "7", "--result", "breakevenSale", "--risk-rated", "60"});
    EXPECT_EQ(overridden, expected);
}

TEST_F(RiskCli, the_text_form_has_one_figure_a_line_in_the_regional_settings) {
    const Outcome text = run(plus(kTwoInputs, {"--risk-rated", "70"}));
    ASSERT_EQ(text.status, 0) << text.err;
    // The shared seed gives this run the same trials, so its JSON supplies the number that the
    // text form must show.
    const ordered_json j = json(plus(kTwoInputs, {"--risk-rated", "70"}));
    EXPECT_NE(text.out.find("  Probability of a profit"), std::string::npos);
    char probability[32];
    // The JSON holds a fraction and the text a percentage with one decimal: 0.734 must appear as
    // \"73.4 %\" at the end of a line.
    std::snprintf(probability, sizeof probability, "%.1f %%\n", j["probabilityOfProfit"].get<double>() * 100);
    EXPECT_NE(text.out.find(probability), std::string::npos) << text.out;
    int lines = 0;
    for (const char c : text.out) lines += c == '\n';
    // 4 headings + 3 + 2 + 9 + 4 + 2 figures, blank lines between five sections.
    EXPECT_EQ(lines, 5 + 3 + 2 + 9 + 4 + 2 + 4) << text.out;
}

// The tornado once named the pasture gain "Est. daily gain, lbs" and every price in dollars
// whatever the regional settings.
TEST_F(RiskCli, the_text_form_names_each_input_with_its_phase_and_money_in_the_regional_currency) {
    const Outcome text = run(plus(kTwoInputs, {"--risk-rated", "70"}));
    ASSERT_EQ(text.status, 0) << text.err;
    // The leading newline ties each label to the start of a line, and the two trailing spaces show
    // that the label ends there. The pasture line stops at \"1.\" because the digits after it
    // depend on the trials; the distribution runs from 1.4 to 2, so a low value starts that way.
    for (const char* line : {"\nNet return (loss), $/hd\n", "\n  Pasture: daily gain, lb at 1.",
                             "\n  Selling price, $/cwt at ", "\n  Highest purchase price, $/cwt  "})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;

    // The locale is opened only to learn whether this machine has it, and is freed at once. The
    // test's own locale never changes; the child process is given the name instead.
    const locale_t de = ::newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    // GTEST_SKIP returns from the test, so the dollar checks above still count where the German
    // locale is not installed.
    if (de == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no de_DE.UTF-8 locale here (script/test makes one)";
    ::freelocale(de);
    const Outcome german = run(plus(kTwoInputs, {"--risk-rated", "70"}), "de_DE.UTF-8");
    ASSERT_EQ(german.status, 0) << german.err;
    EXPECT_NE(german.out.find("\n  Selling price, \u20AC/cwt at "), std::string::npos) << german.out;
    EXPECT_NE(german.out.find("\n  Lowest average selling price, \u20AC/cwt  "), std::string::npos) << german.out;
    // Catches a label that still has its currency written in, wherever it stands in the output.
    EXPECT_EQ(german.out.find('$'), std::string::npos) << german.out;
}

TEST_F(RiskCli, bad_command_lines_and_setups_say_why_and_exit_2) {
    putFile("typo.json", R"({"trails": 100})");
    putFile("bad.json", R"({"vary": [{"input": "sellPrice", "distribution": "normal", "mean": 88}]})");
    // What hostile testing found: setups whose numbers, keys or size the messages once passed on raw.
    putFile("huge.json", R"({"vary": [{"input": "sellPrice", "distribution": "normal", "mean": 1e400, "sd": 5}]})");
    putFile("keys.json", R"({"\u001b]0;PWNED\u0007": 1})");
    // A value of 100,000 characters must be cut in the message to its first 80 and an ellipsis;
    // the overlong --vary and --correlate arguments below follow the same rule.
    putFile("result.json", R"({"result": ")" + std::string(100'000, 'r') + R"("})");
    // One byte more than 1 MiB (1,048,577), the smallest size that is refused. /dev/zero below
    // tests the same limit on a source that never ends, where reading must stop by itself.
    putFile("large.json", std::string((1 << 20) + 1, ' '));
    const std::string ellipsis = "\xE2\x80\xA6";
    // Several cases sit right on a limit: 1000001 trials, a risk-rated level of 100, and a seed of
    // 2^53, the first one refused. The correlations 0.9, 0.9 and -0.9 are each valid alone, but
    // their matrix has the determinant 1 - 1.458 - 2.43 = -2.888, so no three inputs can have them
    // together.
    const struct {
        std::vector<std::string> args;
        // An empty text means that the message is not compared, only the status; otherwise the
        // whole error stream must match.
        std::string err;
        // 2 is for arguments or setup contents that are refused; 1 is for a file that cannot be
        // read or is too large, and for a run in which every trial faults.
        int status;
    } cases[] = {
        {{"--vary", "sellPrice=triangular:80:70:90"},
         "--vary sellPrice=triangular:80:70:90: triangular needs min ≤ most likely ≤ max\n",
         2},
        {{"--vary", "sellPrice=normal:80:0"},
         "--vary sellPrice=normal:80:0: normal needs a standard deviation above 0\n",
         2},
        {{"--vary", "sellPrice=uniform:90:80"}, "--vary sellPrice=uniform:90:80: uniform needs min < max\n", 2},
        {{"--vary", "sellPrice=normal:80"}, "--vary sellPrice=normal:80: normal takes MEAN:SD\n", 2},
        {{"--vary", "sellPrice=lognormal:4:1"},
         "--vary sellPrice=lognormal:4:1: the distributions are normal:MEAN:SD, triangular:MIN:MODE:MAX and "
         "uniform:MIN:MAX\n",
         2},
        {{"--vary", "sellPrice=normal:8o:5"},
         "--vary sellPrice=normal:8o:5: '8o' is not a valid floating point value\n",
         2},
        {{"--vary", "sellPrice=uniform:1030:1040"},
         "sellPrice=uniform:1030:1040: uniform:1030:1040 has no probability between 0 and 1000\n",
         2},
        {{"--vary", "colour=normal:1:1"}, "", 2},
        {{"--trials", "100"}, "No uncertain input: give at least one a distribution\n", 2},
        {{"--vary", "purchPrice=normal:85:5", "--risk-rated", "70"},
         "The risk-rated purchase price needs a purchase price without a distribution: remove purchPrice's\n",
         2},
        {{"--vary", "sellPrice=normal:80:5", "--risk-rated", "100"},
         "--risk-rated takes a percentage from 1 to 99; not '100'\n",
         2},
        {{"--vary", "sellPrice=normal:80:5", "--trials", "1000001"},
         "--trials takes a whole number from 1 to 1000000; not '1000001'\n",
         2},
        {{"--vary", "sellPrice=normal:80:5", "--seed", "9007199254740992"},
         "--seed takes a whole number below 9007199254740992; not '9007199254740992'\n",
         2},
        {{"--vary", "sellPrice=normal:80:5", "--threads", "0"},
         "--threads takes a whole number from 1 to 1024; not '0'\n",
         2},
        {{"--vary", "sellPrice=normal:80:5", "--vary", "fg=normal:7:1", "--vary", "pasGain=normal:1.7:0.2",
          "--correlate", "sellPrice:fg=0.9", "--correlate", "fg:pasGain=0.9", "--correlate", "sellPrice:pasGain=-0.9"},
         "The correlation matrix of sellPrice, fg, pasGain is not positive definite: these correlations cannot hold "
         "together\n",
         2},
        {{"--vary", "sellPrice=normal:80:5", "--correlate", "sellPrice=0.5"},
         "--correlate takes STEMA:STEMB=RHO, as in sellPrice:penFeed=0.3; not 'sellPrice=0.5'\n",
         2},
        {{"--vary", "sellPrice=normal:80:5", "--correlate", "sellPrice:fg=0.5"},
         "fg is correlated but not uncertain: give it a distribution\n",
         2},
        {{"--setup", "typo.json"}, "typo.json: setup: unknown key 'trails'\n", 2},
        {{"--setup", "bad.json"}, "bad.json: vary[0]: 'sd' is missing\n", 2},
        {{"--setup", "none.json"}, "Cannot read none.json: No such file or directory\n", 1},
        {{"--setup", "huge.json"}, "huge.json: vary[0].mean is a number too large to hold\n", 2},
        {{"--setup", "keys.json"}, "keys.json: setup: unknown key '\\x1B]0;PWNED\\x07'\n", 2},
        {{"--setup", "result.json"},
         "result.json: result: unknown result '" + std::string(80, 'r') + ellipsis + "'\n",
         2},
        {{"--setup", "large.json"}, "large.json is larger than 1 MiB; it was not read\n", 1},
        {{"--setup", "/dev/zero"}, "/dev/zero is larger than 1 MiB; it was not read\n", 1},
        {{"--vary", std::string(100'000, 'v')},
         "--vary takes STEM=DISTRIBUTION, as in sellPrice=normal:75:5; not '" + std::string(80, 'v') + ellipsis + "'\n",
         2},
        {{"--vary", "sellPrice=normal:80:5", "--correlate", std::string(100'000, 'c')},
         "--correlate takes STEMA:STEMB=RHO, as in sellPrice:penFeed=0.3; not '" + std::string(80, 'c') + ellipsis +
             "'\n",
         2},
        {{"--vary", "sellPrice=normal:80:5", "--trials", ""},
         "--trials takes a whole number from 1 to 1000000; not ''\n",
         2},
        {{"--vary", "sellPrice=normal:80:5", "--seed", ""},
         "--seed takes a whole number below 9007199254740992; not ''\n",
         2},
        {{"--vary", "sellPrice=normal:80:5", "--risk-rated", ""}, "", 2},
        {{"--vary", "sellPrice=normal:80:5", "--threads", ""},
         "--threads takes a whole number from 1 to 1024; not ''\n",
         2},
        {{"--vary", "pasDays=uniform:0:0.4", "--set", "penDays=0", "--trials", "50"},
         "Every trial's budget faults: there are no figures\n",
         1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--seed", "1"});
        // A case that brings its own seed loses the pair just added, so that its own value is the
        // one tested. The search looks in c.args because args contains \"--seed\" by now in every
        // case.
        if (std::find(c.args.begin(), c.args.end(), "--seed") != c.args.end()) args.resize(args.size() - 2);
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, c.status) << c.args.front() << " " << c.args.back() << "\n" << outcome.err;
        if (!c.err.empty()) {
            EXPECT_EQ(outcome.err, c.err) << c.args.back();
        }
        // A refused command line must leave standard output empty, so a script reading it never
        // takes part of a result for a whole one. Cases with status 1 are not held to this here.
        if (c.status == 2) {
            EXPECT_EQ(outcome.out, "") << c.args.back();
        }
    }
}

TEST_F(RiskCli, help_names_every_option_and_the_man_page_describes_each) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: gainwise-cli risk"), std::string::npos) << help.out;
    // The path comes from a macro and not from the source, so the build must define
    // GAINWISE_MAN_PAGE for this file to compile.
    const std::string manPage = cliFileBytes(GAINWISE_MAN_PAGE);
    EXPECT_NE(manPage.find(".SS risk"), std::string::npos);
    // The names are written without dashes because the two searches need them in different forms:
    // plain for the help, escaped for the man page. A new option of the command has to be added
    // here to be covered.
    for (const std::string option : {"vary", "correlate", "trials", "seed", "threads", "result", "risk-rated", "setup",
                                     "format", "scenario", "set", "file"}) {
        EXPECT_NE(help.out.find("--" + option), std::string::npos) << option;
        std::string escaped;  // as the man page writes it: "\-\-risk\-rated"
        // Both branches build a std::string so that the conditional has a single type; every dash
        // gains a backslash, including those inside a name.
        for (const char c : "--" + option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manPage.find(escaped), std::string::npos) << option;
    }
}

}  // namespace
