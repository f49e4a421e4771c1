// A risk setup as text: the command line's distributions ("normal:75:5") and the one JSON form
// that `gainwise-cli risk --setup FILE` reads and a saved risk setup holds. No Qt here.
//
//   {
//     "scenario": "Steers",                    start from this saved scenario (command line only)
//     "set": {"purchPrice": 90},               values as typed into the boxes, numbers or text
//     "vary": [
//       {"input": "sellPrice", "distribution": "normal", "mean": 80, "sd": 6},
//       {"input": "pasGain", "distribution": "triangular", "min": 1.4, "mostLikely": 1.75, "max": 2},
//       {"input": "penFeed", "distribution": "uniform", "min": 70, "max": 95}
//     ],
//     "correlate": [{"inputs": ["sellPrice", "penFeed"], "rho": 0.3}],
//     "trials": 10000, "seed": 12345, "result": "netReturn", "riskRated": 70
//   }
//
// Every key may be left out; no other key is allowed. Distributions are in the boxes' units.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/risk.h"

namespace gainwise {

struct RiskSetupForm {
    std::optional<std::string> scenario;
    std::vector<std::pair<std::string, std::string>> sets;  // stem, value as typed with '.' decimals
    std::vector<UncertainInput> inputs;
    std::vector<RankCorrelation> correlations;
    std::optional<int> trials;
    std::optional<std::uint64_t> seed;
    std::optional<Result> result;
    std::optional<double> riskRated;  // percent
};

// Throws RiskSetupError naming what is wrong and where ("vary[1]: ...").
RiskSetupForm readRiskSetupForm(std::string_view json);

// The setup a form gives on the scenario `base` (the inputs that are not uncertain): the form's
// uncertain inputs and correlations, and its trials, seed and result or, where it leaves them
// out, 10,000 trials, a fresh seed and the net return. The form's scenario and set values are
// the caller's to apply to `base` first. Checks nothing (see checkRiskSetup).
RiskSetup riskSetupFrom(const RiskSetupForm& form, const Positions& base);
// The form as JSON, two blanks an indent level, numbers as the shortest text that reads back
// as the same double; what readRiskSetupForm reads back to the same form.
std::string riskSetupJson(const RiskSetupForm& form);

// "normal:MEAN:SD", "triangular:MIN:MODE:MAX" or "uniform:MIN:MAX", numbers with '.' before
// the decimals. Throws RiskSetupError whose message is the reason alone ("triangular needs min ≤
// most likely ≤ max"), for the caller to say where the text came from.
Distribution parseDistribution(std::string_view text);

}  // namespace gainwise
