/*
 * Turns a finished RiskOutcome into text in two ways: captioned sections in the user's regional
 * settings, and CSV records with unrounded figures. riskFigureSections settles the order, captions
 * and rounding of what people read, and riskFigureList flattens its sections, so the two cannot
 * drift apart. riskCsv reads the outcome by itself, so a new figure has to be added there as well.
 * The figures arrive already computed; an empty optional becomes "none" in the shown text and an
 * empty field in the CSV.
 */
#include "model/risk_report.h"

#include <cmath>

#include "model/captions.h"
#include "model/csv.h"
#include "model/distributions.h"
#include "model/format.h"
#include "model/result_names.h"

namespace gainwise {
namespace {

// Text of nothing but spaces comes out empty: the first erase takes it all, and the npos + 1 of
// the second wraps to 0. Only spaces go, not tabs or line ends.
std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string count(double n, const FormatSettings& settings) { return trimmed(formatNumber(n, 0, 1, settings)); }

// An absent figure reads "none", so that it cannot be taken for a real 0.
std::string figure(const std::optional<double>& value, ResultFormat format, const FormatSettings& settings) {
    return value ? trimmed(formatResult(*value, format, settings)) : std::string("none");
}

// The name starts as a copy of the caption, made before the caption is moved from. Callers whose
// caption means little without its heading extend `named` afterwards.
RiskFigureLine line(std::string caption, std::string value) {
    std::string named = caption;
    return {std::move(caption), std::move(value), std::move(named)};
}

// The empty field keeps a missing figure apart from a computed 0, which is written as a number.
std::string csvNumber(const std::optional<double>& value) { return value ? shortestNumber(*value) : std::string(); }

}  // namespace

std::vector<RiskFigureSection> riskFigureSections(const RiskOutcome& outcome, const FormatSettings& settings) {
    const RiskFigures& f = outcome.run.figures;
    const ResultFormat money = ResultFormat::Money;
    std::vector<RiskFigureSection> sections;
    sections.push_back({"Trials",
                        {line("Trials", count(f.trials, settings)), line("Seed", std::to_string(f.seed)),
                         line("Trials whose budget faults", count(f.faulted, settings))}});
    // The probability is held as a fraction and shown in percent to one decimal: 0.873 reads 87.3
    // %. The mean loss is money whatever result was chosen.
    sections.push_back(
        {"Profit and loss",
         {line(figureCaption("probabilityOfProfit", settings).caption,
               f.probabilityOfProfit ? trimmed(formatNumber(*f.probabilityOfProfit * 100, 1, 1, settings)) + " %"
                                     : std::string("none")),
          line(figureCaption("meanLoss", settings).caption, figure(f.meanLoss, money, settings))}});

    // The spread below belongs to the chosen result, so its caption and number format come from
    // that result and need not be money.
    const std::string result = resultCaption(f.result, settings).caption;
    const ResultFormat format = resultSpec(f.result).format;
    RiskFigureSection spread{result, {line("Mean", figure(f.mean, format, settings))}};
    // In riskFigureList a bare "Mean" would not say of what. The other lines of this section keep
    // their caption as their name.
    spread.lines.front().named = "Mean of " + result;
    spread.lines.push_back(line("Standard deviation", figure(f.sd, format, settings)));
    // Labels and figures go by the same index: percentiles[k] belongs to kRiskPercentiles[k], and
    // the two must stay in step.
    for (std::size_t k = 0; k < kRiskPercentiles.size(); ++k)
        spread.lines.push_back(
            line(kRiskPercentiles[k] == 50 ? "Median" : std::to_string(kRiskPercentiles[k]) + "th percentile",
                 figure(f.percentiles[k], format, settings)));
    sections.push_back(std::move(spread));

    // The last member marks the section as the tornado's, which makes riskFigureList leave it out.
    // These ends are net returns in money, even when another result was chosen for the spread.
    RiskFigureSection ends{"Net return with each uncertain input at its 10th and 90th percentile", {}, true};
    for (const TornadoBar& bar : outcome.tornado) {
        const int decimals = riskInputDecimals(bar.slot);
        // Each bar gives two lines, its 10th percentile first, pairing the input's value with the
        // net return there.
        for (const auto& [value, at] : {std::pair{bar.valueAtP10, bar.atP10}, std::pair{bar.valueAtP90, bar.atP90}}) {
            // An input without decimals is shown as a whole number, rounded here before
            // formatting; with the default rounding mode a half goes to the even neighbour, 62.5
            // to 62.
            const double shown = decimals == 0 ? std::nearbyint(value) : value;
            ends.lines.push_back(line(uncertainInputCaption(bar.slot, settings).caption + " at " +
                                          trimmed(formatNumber(shown, decimals, 1, settings)),
                                      figure(at, money, settings)));
        }
    }
    sections.push_back(std::move(ends));

    // The section appears whenever a level was asked for. If the prices as a whole are absent, or
    // just one of them, the lines concerned say "none".
    if (outcome.level) {
        const double level = *outcome.level;
        // A whole level is written without decimals, another one with two: 80 stays 80, while 82.5
        // gets a second decimal.
        const std::string share = formatNumber(level, level == std::floor(level) ? 0 : 2, 1, settings);
        const std::optional<RiskRatedPrices>& prices = outcome.prices;
        RiskFigureSection rated{"Prices with a profit in at least " + share + " % of the trials",
                                {line(figureCaption("riskRatedPurchase", settings).caption,
                                      figure(prices ? prices->purchase : std::nullopt, money, settings)),
                                 line(figureCaption("riskRatedSale", settings).caption,
                                      figure(prices ? prices->sale : std::nullopt, money, settings))}};
        for (RiskFigureLine& price : rated.lines) price.named += " (profit in " + share + " % of trials)";
        sections.push_back(std::move(rated));
    }
    // Each protection of the market plan over the same trials.
    for (const StrategyFigures& strategy : outcome.run.strategies) {
        // These sections show the net return per head under each protection, hence money
        // throughout, whatever the chosen result is.
        const std::string heading = "Net return per head with " + strategy.name;
        // The label "5th percentile" is fixed text for percentiles[0], so it depends on the first
        // entry of kRiskPercentiles. The closing flags say not the tornado, but a strategy.
        RiskFigureSection section{
            heading,
            {line(figureCaption("probabilityOfProfit", settings).caption,
                  strategy.probabilityOfProfit
                      ? trimmed(formatNumber(*strategy.probabilityOfProfit * 100, 1, 1, settings)) + " %"
                      : std::string("none")),
             line("Mean", figure(strategy.mean, money, settings)),
             line("5th percentile", figure(strategy.percentiles[0], money, settings)),
             line(figureCaption("meanLoss", settings).caption, figure(strategy.meanLoss, money, settings)),
             line(figureCaption("meanProtectionPerHead", settings).caption,
                  figure(strategy.meanProtectionPerHead, money, settings))},
            false,
            true};
        // Every protection repeats the same captions, so the strategy's name is what tells them
        // apart in the flat list.
        for (RiskFigureLine& figure : section.lines) figure.named += " with " + strategy.name;
        sections.push_back(std::move(section));
    }
    return sections;
}

std::vector<std::pair<std::string, std::string>> riskFigureList(const RiskOutcome& outcome,
                                                                const FormatSettings& settings, bool withStrategies) {
    std::vector<std::pair<std::string, std::string>> list;
    for (const RiskFigureSection& section : riskFigureSections(outcome, settings))
        if (!section.tornado && (withStrategies || !section.strategy))
            for (const RiskFigureLine& figure : section.lines) list.emplace_back(figure.named, figure.value);
    return list;
}

// Keys are fixed words and input stems, not captions, and no FormatSettings come in, so the
// records do not change with the user's regional settings.
std::string riskCsv(const RiskOutcome& outcome) {
    std::string text = csvRecord({"figure", "value"});
    const RiskFigures& f = outcome.run.figures;
    auto row = [&](const std::string& key, const std::string& value) { text += csvRecord({key, value}); };
    for (const UncertainInput& input : outcome.setup.inputs)
        row("vary " + std::string(riskInputStem(input.slot)), distributionText(input.distribution));
    for (const RankCorrelation& c : outcome.setup.correlations)
        row("correlate " + std::string(riskInputStem(c.first)) + ":" + std::string(riskInputStem(c.second)),
            shortestNumber(c.rho));
    row("trials", std::to_string(f.trials));
    row("seed", std::to_string(f.seed));
    row("faulted", std::to_string(f.faulted));
    // Written as the result's key, not its caption, for the same reason.
    row("result", std::string(resultName(f.result).key));
    row("probabilityOfProfit", csvNumber(f.probabilityOfProfit));
    row("meanLoss", csvNumber(f.meanLoss));
    row("mean", csvNumber(f.mean));
    row("sd", csvNumber(f.sd));
    // The 50th percentile is "percentile 50" here, not "Median" as in the sections.
    for (std::size_t k = 0; k < kRiskPercentiles.size(); ++k)
        row("percentile " + std::to_string(kRiskPercentiles[k]), csvNumber(f.percentiles[k]));
    // Only the net returns at the two ends are written; the input values they belong to are not.
    for (const TornadoBar& bar : outcome.tornado) {
        const std::string stem(riskInputStem(bar.slot));
        row("tornado " + stem + " atP10", csvNumber(bar.atP10));
        row("tornado " + stem + " atP90", csvNumber(bar.atP90));
    }
    // Without a level these rows are absent altogether. With a level but no prices they stay, with
    // empty values.
    if (outcome.level) {
        row("riskRated", shortestNumber(*outcome.level));
        row("riskRatedPurchase", outcome.prices ? csvNumber(outcome.prices->purchase) : std::string());
        row("riskRatedSale", outcome.prices ? csvNumber(outcome.prices->sale) : std::string());
    }
    // The strategy's name is part of each key, so two strategies of one name would give equal
    // keys. These rows hold more than the sections show: the standard deviation, the 1st
    // percentile and the full set of percentiles.
    for (const StrategyFigures& strategy : outcome.run.strategies) {
        const std::string named = "strategy " + strategy.name + " ";
        row(named + "probabilityOfProfit", csvNumber(strategy.probabilityOfProfit));
        row(named + "mean", csvNumber(strategy.mean));
        row(named + "sd", csvNumber(strategy.sd));
        row(named + "meanLoss", csvNumber(strategy.meanLoss));
        row(named + "meanProtectionPerHead", csvNumber(strategy.meanProtectionPerHead));
        row(named + "percentile 1", csvNumber(strategy.percentile1));
        for (std::size_t k = 0; k < kRiskPercentiles.size(); ++k)
            row(named + "percentile " + std::to_string(kRiskPercentiles[k]), csvNumber(strategy.percentiles[k]));
    }
    return text;
}

}  // namespace gainwise
