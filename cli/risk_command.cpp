// `risk`: the budget with some inputs drawn from distributions: the probability of a profit,
// the spread of a result, the tornado and the risk-rated prices.
#include <algorithm>
#include <optional>
#include <ostream>

#include "cli/cli_common.h"
#include "model/risk.h"
#include "model/risk_prices.h"
#include "model/risk_report.h"
#include "model/risk_setup.h"
#include "storage/posix_file.h"

namespace gainwise::cli {
namespace {

// The setup file, then the command line over it: scalars replace, a --vary replaces that input's
// distribution, a --correlate that pair's rho, a --set comes after the file's.
struct RiskRequest {
    RiskSetup setup;
    // The percentage of trials that must show a profit; empty means no risk-rated prices are
    // worked out.
    std::optional<double> level;
    // Stays 0 unless --threads is given, which itself accepts nothing below 1.
    int threads = 0;
};

// Reads the setup file into a form, lays the command line over it, and only then builds the setup,
// so riskSetupFrom sees the merged values.
RiskRequest riskRequest(const RiskOptions& options) {
    RiskSetupForm form;
    if (!options.setup.empty()) {
        try {
            form = readRiskSetupForm(readWholeFile(options.setup, kMaxSetupBytes));
        } catch (const RiskSetupError& bad) {
            // Only faults in the setup's content become usage errors, with the file's name in
            // front; other exceptions pass on to main.
            throw Misuse(quotedPart(options.setup) + ": " + bad.what());
        }
    }
    // Copies just the BaseOptions part, so the file's scenario and sets can be merged in while
    // options stays untouched.
    BaseOptions base = options;
    if (!options.hasScenario && form.scenario) {
        base.scenario = *form.scenario;
        base.hasScenario = true;
    }
    // Rebuilt with the file's entries first. For a file's penFeed=1 and a --set penFeed=2, the
    // list ends with penFeed=2.
    base.sets.clear();
    for (const auto& [stem, value] : form.sets) base.sets.push_back(stem + "=" + value);
    base.sets.insert(base.sets.end(), options.sets.begin(), options.sets.end());
    const Positions positions = basePositions(base);

    for (const std::string& vary : options.vary) {
        // In sellPrice=normal:75:5 the sign is at 9: the stem is the 9 characters before it, the
        // distribution everything from 10 on.
        const std::size_t equals = vary.find('=');
        if (equals == std::string::npos)
            throw Misuse("--vary takes STEM=DISTRIBUTION, as in sellPrice=normal:75:5; not '" + quotedPart(vary) + "'");
        const int slot = drawnSlotNamed(std::string_view(vary).substr(0, equals));
        Distribution distribution;
        try {
            distribution = parseDistribution(std::string_view(vary).substr(equals + 1));
        } catch (const RiskSetupError& bad) {
            throw Misuse("--vary " + quotedPart(vary) + ": " + bad.what());
        }
        // Matched by slot, so a repeated --vary for one input also replaces the earlier one, and
        // form.inputs gains no second entry for it.
        const auto same = std::find_if(form.inputs.begin(), form.inputs.end(),
                                       [&](const UncertainInput& in) { return in.slot == slot; });
        if (same != form.inputs.end())
            same->distribution = distribution;
        else
            form.inputs.push_back({slot, distribution});
    }
    for (const std::string& correlate : options.correlate) {
        const std::size_t colon = correlate.find(':'), equals = correlate.find('=');
        // The order matters as well: in a=0.3:b both signs are present, but the length computed
        // for the second stem would wrap around.
        if (colon == std::string::npos || equals == std::string::npos || equals < colon)
            throw Misuse("--correlate takes STEMA:STEMB=RHO, as in sellPrice:penFeed=0.3; not '" +
                         quotedPart(correlate) + "'");
        const int first = drawnSlotNamed(std::string_view(correlate).substr(0, colon));
        // For sellPrice:penFeed=0.3, colon is 9 and equals 17, so this takes 17 - 9 - 1 = 7
        // characters from 10: penFeed.
        const int second = drawnSlotNamed(std::string_view(correlate).substr(colon + 1, equals - colon - 1));
        const double rho = plainNumber(std::string_view(correlate).substr(equals + 1));
        // minmax puts both pairs in ascending order before comparing, so A:B and B:A count as the
        // same pair.
        const auto same = std::find_if(
            form.correlations.begin(), form.correlations.end(),
            [&](const RankCorrelation& c) { return std::minmax(c.first, c.second) == std::minmax(first, second); });
        if (same != form.correlations.end())
            *same = {first, second, rho};
        else
            form.correlations.push_back({first, second, rho});
    }

    const std::string trialRange = "a whole number from 1 to " + std::to_string(kMostRiskTrials);
    // Tests whether the option was given, not whether its text is empty; an empty value thus
    // reaches wholeOption instead of passing for the default.
    if (options.given.contains("--trials"))
        form.trials = static_cast<int>(wholeOption("--trials", options.trials, 1, kMostRiskTrials, trialRange));
    // The upper bound passed is inclusive, hence the limit less one, while the message speaks of
    // numbers below the limit.
    if (options.given.contains("--seed"))
        form.seed = wholeOption("--seed", options.seed, 0, kRiskSeedLimit - 1,
                                "a whole number below " + std::to_string(kRiskSeedLimit));
    if (options.given.contains("--result")) form.result = resultNamed(options.result).result;

    RiskRequest request;
    request.setup = riskSetupFrom(form, positions);
    // Must follow the line above, which replaces the whole setup and would discard a pricing set
    // earlier.
    request.setup.pricing = salePricingFor(options, positions);
    if (options.given.contains("--threads"))
        request.threads =
            static_cast<int>(wholeOption("--threads", options.threads, 1, 1024, "a whole number from 1 to 1024"));
    if (options.given.contains("--risk-rated")) {
        const double level = plainNumber(options.riskRated);
        // Written as a negated test so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(level >= 1 && level <= 99))
            throw Misuse("--risk-rated takes a percentage from 1 to 99; not '" + quotedPart(options.riskRated) + "'");
        request.level = level;
    } else {
        request.level = form.riskRated;
    }
    return request;
}

void writeRiskJson(std::ostream& out, const RiskOutcome& outcome) {
    const RiskFigures& f = outcome.run.figures;
    const std::vector<TornadoBar>& bars = outcome.tornado;
    const std::optional<RiskRatedPrices>& prices = outcome.prices;
    nlohmann::ordered_json json;
    json["trials"] = f.trials;
    json["seed"] = f.seed;
    json["faulted"] = f.faulted;
    json["result"] = std::string(resultName(f.result).key);
    json["probabilityOfProfit"] = jsonOrNull(f.probabilityOfProfit);
    json["meanLoss"] = jsonOrNull(f.meanLoss);
    json["mean"] = jsonOrNull(f.mean);
    json["sd"] = jsonOrNull(f.sd);
    // ordered_json keeps its members in a vector, so adding a key to json can invalidate this
    // reference. The percentiles are filled in before "tornado" is added; keep that order.
    auto& percentiles = json["percentiles"] = nlohmann::ordered_json::object();
    // The figures run parallel to kRiskPercentiles: index k is the same percentile in both, and
    // its number becomes the key.
    for (std::size_t k = 0; k < kRiskPercentiles.size(); ++k)
        percentiles[std::to_string(kRiskPercentiles[k])] = jsonOrNull(f.percentiles[k]);
    auto& tornadoJson = json["tornado"] = nlohmann::ordered_json::array();
    for (const TornadoBar& bar : bars)
        tornadoJson.push_back({{"input", std::string(riskInputStem(bar.slot))},
                               {"atP10", jsonOrNull(bar.atP10)},
                               {"atP90", jsonOrNull(bar.atP90)}});
    // Without a level the two keys are absent, not null.
    if (prices) {
        json["riskRatedPurchase"] = jsonOrNull(prices->purchase);
        json["riskRatedSale"] = jsonOrNull(prices->sale);
    }
    // The strategies appear only when a market plan is in use and lists some protection.
    if (outcome.setup.pricing && !outcome.setup.pricing->plan().protection.empty()) {
        auto& strategiesJson = json["strategies"] = nlohmann::ordered_json::array();
        for (const StrategyFigures& s : outcome.run.strategies) {
            nlohmann::ordered_json entry;
            entry["name"] = s.name;
            entry["probabilityOfProfit"] = jsonOrNull(s.probabilityOfProfit);
            entry["mean"] = jsonOrNull(s.mean);
            entry["sd"] = jsonOrNull(s.sd);
            entry["meanLoss"] = jsonOrNull(s.meanLoss);
            entry["meanProtectionPerHead"] = jsonOrNull(s.meanProtectionPerHead);
            auto& levels = entry["percentiles"] = nlohmann::ordered_json::object();
            for (std::size_t k = 0; k < kRiskPercentiles.size(); ++k)
                levels[std::to_string(kRiskPercentiles[k])] = jsonOrNull(s.percentiles[k]);
            // Moves entry away, so neither it nor levels, which refers into it, may be used after
            // this.
            strategiesJson.push_back(std::move(entry));
        }
    }
    out << json.dump(2) << '\n';
}

// One figure a line under its heading, captions left and values right, in the user's regional
// settings.
void writeRiskText(std::ostream& out, const RiskOutcome& outcome) {
    TextSections sections;
    for (const RiskFigureSection& section : riskFigureSections(outcome, FormatSettings::fromSystem())) {
        TextLines lines;
        for (const RiskFigureLine& figure : section.lines) lines.emplace_back(figure.caption, figure.value);
        sections.emplace_back(section.heading, std::move(lines));
    }
    writeAligned(out, sections);
}

}  // namespace

// Checks the setup, runs the trials and the tornado, and writes the figures to out while remarks
// go to err, which keeps the JSON on standard output parseable.
int risk(const RiskOptions& options, std::ostream& out, std::ostream& err) {
    const RiskRequest request = riskRequest(options);
    RiskRunOptions runOptions;
    runOptions.threads = request.threads;
    RiskOutcome outcome;
    outcome.setup = request.setup;
    outcome.level = request.level;
    try {
        // Comes before the simulations, so a setup it refuses costs no trials.
        checkRiskSetup(request.setup);
        if (request.level) outcome.prices = riskRatedPrices(request.setup, *request.level, runOptions);
        outcome.run = *runRisk(request.setup, runOptions);
        outcome.tornado = tornado(request.setup);
    } catch (const RiskSetupError& bad) {
        // Turns a refused setup into a usage error, which main reports with status kMisuse.
        throw Misuse(bad.what());
    }
    const RiskFigures& figures = outcome.run.figures;
    if (options.format == "json")
        writeRiskJson(out, outcome);
    else
        writeRiskText(out, outcome);
    if (const std::optional<RiskRatedPrices>& prices = outcome.prices) {
        if (!prices->purchaseMessage.empty()) err << prices->purchaseMessage << '\n';
        if (!prices->saleMessage.empty()) err << prices->saleMessage << '\n';
    }
    // Tested after the output is written: the JSON or text still appears, with its count of
    // faulted trials, but the status is a fault.
    if (figures.faulted == figures.trials) {
        err << "Every trial's budget faults: there are no figures\n";
        return kFault;
    }
    // Some trials gave figures, so this is a remark and the status stays kDone.
    if (figures.faulted > 0)
        err << figures.faulted << " of " << figures.trials << " trials fault and are left out of the figures\n";
    return kDone;
}

}  // namespace gainwise::cli
