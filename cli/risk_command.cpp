// `risk`: the budget with some inputs drawn from distributions: the probability of a profit,
// the spread of a result, the tornado and the risk-rated prices.
#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>

#include "cli/cli_common.h"
#include "model/budget.h"
#include "model/captions.h"
#include "model/format.h"
#include "model/risk.h"
#include "model/risk_prices.h"
#include "model/risk_setup.h"

namespace gainwise::cli {
namespace {

// The setup file, then the command line over it: scalars replace, a --vary replaces that input's
// distribution, a --correlate that pair's rho, a --set comes after the file's.
struct RiskRequest {
    RiskSetup setup;
    std::optional<double> level;
    int threads = 0;
};

RiskRequest riskRequest(const RiskOptions& options) {
    RiskSetupForm form;
    if (!options.setup.empty()) {
        try {
            form = readRiskSetupForm(readAll(options.setup));
        } catch (const RiskSetupError& bad) {
            throw Misuse(options.setup + ": " + bad.what());
        }
    }
    BaseOptions base = options;
    if (!options.hasScenario && form.scenario) {
        base.scenario = *form.scenario;
        base.hasScenario = true;
    }
    base.sets.clear();
    for (const auto& [stem, value] : form.sets) base.sets.push_back(stem + "=" + value);
    base.sets.insert(base.sets.end(), options.sets.begin(), options.sets.end());

    RiskRequest request;
    RiskSetup& setup = request.setup;
    setup.base = basePositions(base);
    setup.pricing = salePricingFor(options, setup.base);
    setup.inputs = form.inputs;
    for (const std::string& vary : options.vary) {
        const std::size_t equals = vary.find('=');
        if (equals == std::string::npos)
            throw Misuse("--vary takes STEM=DISTRIBUTION, as in sellPrice=normal:75:5; not '" + vary + "'");
        const int slot = drawnSlotNamed(std::string_view(vary).substr(0, equals));
        Distribution distribution;
        try {
            distribution = parseDistribution(std::string_view(vary).substr(equals + 1));
        } catch (const RiskSetupError& bad) {
            throw Misuse("--vary " + vary + ": " + bad.what());
        }
        const auto same = std::find_if(setup.inputs.begin(), setup.inputs.end(),
                                       [&](const UncertainInput& in) { return in.slot == slot; });
        if (same != setup.inputs.end())
            same->distribution = distribution;
        else
            setup.inputs.push_back({slot, distribution});
    }
    setup.correlations = form.correlations;
    for (const std::string& correlate : options.correlate) {
        const std::size_t colon = correlate.find(':'), equals = correlate.find('=');
        if (colon == std::string::npos || equals == std::string::npos || equals < colon)
            throw Misuse("--correlate takes STEMA:STEMB=RHO, as in sellPrice:penFeed=0.3; not '" + correlate + "'");
        const int first = drawnSlotNamed(std::string_view(correlate).substr(0, colon));
        const int second = drawnSlotNamed(std::string_view(correlate).substr(colon + 1, equals - colon - 1));
        const double rho = plainNumber(std::string_view(correlate).substr(equals + 1));
        const auto same = std::find_if(
            setup.correlations.begin(), setup.correlations.end(),
            [&](const RankCorrelation& c) { return std::minmax(c.first, c.second) == std::minmax(first, second); });
        if (same != setup.correlations.end())
            *same = {first, second, rho};
        else
            setup.correlations.push_back({first, second, rho});
    }

    const std::string trialRange = "a whole number from 1 to " + std::to_string(kMostRiskTrials);
    setup.trials = !options.trials.empty()
                       ? static_cast<int>(wholeOption("--trials", options.trials, 1, kMostRiskTrials, trialRange))
                       : form.trials.value_or(kDefaultRiskTrials);
    setup.seed = !options.seed.empty() ? wholeOption("--seed", options.seed, 0, kRiskSeedLimit - 1,
                                                     "a whole number below " + std::to_string(kRiskSeedLimit))
                 : form.seed           ? *form.seed
                                       : freshRiskSeed();
    setup.result =
        !options.result.empty() ? resultNamed(options.result).result : form.result.value_or(Result::NetReturn);
    if (!options.threads.empty())
        request.threads =
            static_cast<int>(wholeOption("--threads", options.threads, 1, 1024, "a whole number from 1 to 1024"));
    if (!options.riskRated.empty()) {
        const double level = plainNumber(options.riskRated);
        if (!(level >= 1 && level <= 99))
            throw Misuse("--risk-rated takes a percentage from 1 to 99; not '" + options.riskRated + "'");
        request.level = level;
    } else {
        request.level = form.riskRated;
    }
    return request;
}

void writeRiskJson(std::ostream& out, const RiskFigures& f, const std::vector<TornadoBar>& bars,
                   const std::optional<RiskRatedPrices>& prices, const std::vector<StrategyFigures>& strategies,
                   bool withStrategies) {
    nlohmann::ordered_json json;
    json["trials"] = f.trials;
    json["seed"] = f.seed;
    json["faulted"] = f.faulted;
    json["result"] = std::string(resultName(f.result).key);
    json["probabilityOfProfit"] = jsonOrNull(f.probabilityOfProfit);
    json["meanLoss"] = jsonOrNull(f.meanLoss);
    json["mean"] = jsonOrNull(f.mean);
    json["sd"] = jsonOrNull(f.sd);
    auto& percentiles = json["percentiles"] = nlohmann::ordered_json::object();
    for (std::size_t k = 0; k < kRiskPercentiles.size(); ++k)
        percentiles[std::to_string(kRiskPercentiles[k])] = jsonOrNull(f.percentiles[k]);
    auto& tornadoJson = json["tornado"] = nlohmann::ordered_json::array();
    for (const TornadoBar& bar : bars)
        tornadoJson.push_back({{"input", std::string(riskInputStem(bar.slot))},
                               {"atP10", jsonOrNull(bar.atP10)},
                               {"atP90", jsonOrNull(bar.atP90)}});
    if (prices) {
        json["riskRatedPurchase"] = jsonOrNull(prices->purchase);
        json["riskRatedSale"] = jsonOrNull(prices->sale);
    }
    if (withStrategies) {
        auto& strategiesJson = json["strategies"] = nlohmann::ordered_json::array();
        for (const StrategyFigures& s : strategies) {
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
            strategiesJson.push_back(std::move(entry));
        }
    }
    out << json.dump(2) << '\n';
}

// One figure a line under four headings, captions left and values right, in the user's
// regional settings.
void writeRiskText(std::ostream& out, const RiskFigures& f, const std::vector<TornadoBar>& bars,
                   const std::optional<RiskRatedPrices>& prices, double level,
                   const std::vector<StrategyFigures>& strategies) {
    const FormatSettings settings = FormatSettings::fromSystem();
    const auto figure = [&](const std::optional<double>& value, ResultFormat format) {
        return value ? trimmedLeft(formatResult(*value, format, settings)) : std::string("none");
    };
    const ResultFormat resultFormat = resultSpec(f.result).format;
    TextSections sections;

    sections.push_back({"Trials",
                        {{"Trials", trimmedLeft(formatNumber(f.trials, 0, 1, settings))},
                         {"Seed", std::to_string(f.seed)},
                         {"Trials whose budget faults", trimmedLeft(formatNumber(f.faulted, 0, 1, settings))}}});
    sections.push_back(
        {"Profit and loss",
         {{figureCaption("probabilityOfProfit", settings).caption,
           f.probabilityOfProfit ? formatNumber(*f.probabilityOfProfit * 100, 1, 1, settings) + " %" : "none"},
          {figureCaption("meanLoss", settings).caption, figure(f.meanLoss, ResultFormat::Money)}}});
    TextLines spread{{"Mean", figure(f.mean, resultFormat)}, {"Standard deviation", figure(f.sd, resultFormat)}};
    for (std::size_t k = 0; k < kRiskPercentiles.size(); ++k)
        spread.emplace_back(
            kRiskPercentiles[k] == 50 ? "Median" : std::to_string(kRiskPercentiles[k]) + "th percentile",
            figure(f.percentiles[k], resultFormat));
    sections.push_back({resultCaption(f.result, settings).caption, spread});
    TextLines tornadoLines;
    for (const TornadoBar& bar : bars) {
        const int decimals = riskInputDecimals(bar.slot);
        for (const auto& [value, at] : {std::pair{bar.valueAtP10, bar.atP10}, std::pair{bar.valueAtP90, bar.atP90}}) {
            const double shown = decimals == 0 ? std::nearbyint(value) : value;
            tornadoLines.emplace_back(uncertainInputCaption(bar.slot, settings).caption + " at " +
                                          trimmedLeft(formatNumber(shown, decimals, 1, settings)),
                                      figure(at, ResultFormat::Money));
        }
    }
    sections.push_back({"Net return with each uncertain input at its 10th and 90th percentile", tornadoLines});
    if (prices) {
        const std::string share = formatNumber(level, level == std::floor(level) ? 0 : 2, 1, settings);
        sections.push_back(
            {"Prices with a profit in at least " + share + " % of the trials",
             {{figureCaption("riskRatedPurchase", settings).caption, figure(prices->purchase, ResultFormat::Money)},
              {figureCaption("riskRatedSale", settings).caption, figure(prices->sale, ResultFormat::Money)}}});
    }
    for (const StrategyFigures& s : strategies)
        sections.push_back(
            {"Net return per head with " + s.name,
             {{figureCaption("probabilityOfProfit", settings).caption,
               s.probabilityOfProfit ? formatNumber(*s.probabilityOfProfit * 100, 1, 1, settings) + " %" : "none"},
              {"Mean", figure(s.mean, ResultFormat::Money)},
              {"5th percentile", figure(s.percentiles[0], ResultFormat::Money)},
              {figureCaption("meanLoss", settings).caption, figure(s.meanLoss, ResultFormat::Money)},
              {figureCaption("meanProtectionPerHead", settings).caption,
               figure(s.meanProtectionPerHead, ResultFormat::Money)}}});

    writeAligned(out, sections);
}

}  // namespace

int risk(const RiskOptions& options, std::ostream& out, std::ostream& err) {
    const RiskRequest request = riskRequest(options);
    RiskRunOptions runOptions;
    runOptions.threads = request.threads;
    std::optional<RiskRatedPrices> prices;
    std::optional<RiskRun> run;
    std::vector<TornadoBar> bars;
    try {
        checkRiskSetup(request.setup);
        if (request.level) prices = riskRatedPrices(request.setup, *request.level, runOptions);
        run = runRisk(request.setup, runOptions);
        bars = tornado(request.setup);
    } catch (const RiskSetupError& bad) {
        throw Misuse(bad.what());
    }
    const RiskFigures& figures = run->figures;
    const bool withStrategies = request.setup.pricing && !request.setup.pricing->plan().protection.empty();
    if (options.format == "json")
        writeRiskJson(out, figures, bars, prices, run->strategies, withStrategies);
    else
        writeRiskText(out, figures, bars, prices, request.level.value_or(0), run->strategies);
    if (prices) {
        if (!prices->purchaseMessage.empty()) err << prices->purchaseMessage << '\n';
        if (!prices->saleMessage.empty()) err << prices->saleMessage << '\n';
    }
    if (figures.faulted == figures.trials) {
        err << "Every trial's budget faults: there are no figures\n";
        return kFault;
    }
    if (figures.faulted > 0)
        err << figures.faulted << " of " << figures.trials << " trials fault and are left out of the figures\n";
    return kDone;
}

}  // namespace gainwise::cli
