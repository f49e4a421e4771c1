// What a risk run gives, as people and spreadsheets read it: the figures' captions and values in
// order, under the headings the command line writes, and the figures as CSV. The command line's
// text and the Risk tab both show these. No Qt here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/risk.h"
#include "model/risk_prices.h"

namespace gainwise {

// A finished run with what goes with it.
struct RiskOutcome {
    RiskSetup setup;
    RiskRun run;
    std::vector<TornadoBar> tornado;
    std::optional<double> level;            // the risk level of the risk-rated prices, percent; none: not asked for
    std::optional<RiskRatedPrices> prices;  // at that level, unless they could not be found
    std::string pricesNote;                 // then why
};

// One figure as shown: in the user's regional settings, "none" where there is no such figure.
struct RiskFigureLine {
    std::string caption;  // under its section's heading: "Mean"
    std::string value;
    std::string named;  // standing alone, where no heading says what it is: "Mean of Net return (loss) per head"
};

struct RiskFigureSection {
    std::string heading;
    std::vector<RiskFigureLine> lines;
    bool tornado = false;   // the tornado's ends, which a window draws as a chart
    bool strategy = false;  // a protection's figures, which a window may show on a page of their own
};

// The sections in order: the trials; profit and loss; the chosen result's mean, standard
// deviation and percentiles; the net return with each uncertain input at its 10th and 90th
// percentile; and, with a risk level, the risk-rated prices.
std::vector<RiskFigureSection> riskFigureSections(const RiskOutcome& outcome, const FormatSettings& settings);

// The same figures in one list, each named on its own, as a window lists them beside its charts:
// every section's but the tornado's, and the protections' only `withStrategies`.
std::vector<std::pair<std::string, std::string>> riskFigureList(const RiskOutcome& outcome,
                                                                const FormatSettings& settings,
                                                                bool withStrategies = true);

// `figure,value` records (RFC 4180, CR LF): the distributions and correlations as the command
// line writes them, then every figure unrounded as the shortest text that reads back to the
// same number (empty where there is none), the tornado's ends and, with a risk level, the
// risk-rated prices.
std::string riskCsv(const RiskOutcome& outcome);

}  // namespace gainwise
