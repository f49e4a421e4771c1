// The risk of a budget: some inputs uncertain, each with a distribution, drawn together many
// times. Gives the probability of a profit, the spread of a result, the purchase and selling
// prices that keep the probability of a profit at a chosen level, and the inputs that move the
// net return most. No Qt here.
//
// Sampling. The trials are cut into chunks of kRiskChunkTrials (the last one may be shorter).
// Each chunk draws from its own std::mt19937_64, seeded through std::seed_seq with the seed and
// the chunk's index, and is a Latin hypercube of its own: for each uncertain input, in the
// setup's order, a random permutation of the chunk's strata (Fisher-Yates) and then one uniform
// number inside each stratum. Correlated inputs go through a Gaussian copula (Pearson
// 2 sin(pi rho / 6) for a Spearman rho, Cholesky factor). Each draw is the inverse CDF of its
// truncated distribution. Figures are reduced in trial order, so the same seed gives the same
// figures, bit for bit, whatever the number of threads.
//
// Running off a window's thread: runRisk and riskRatedPrices call `progress` on the calling
// thread after each chunk it finished; returning false cancels the run (they return nullopt).
// riskRatedPrices runs the trials several times (once, then at the prices it tries): each run
// counts its chunks from 0 again. Nothing here touches shared state: runs may go on side by side.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/budget.h"
#include "model/distributions.h"
#include "model/inputs.h"
#include "model/model.h"
#include "model/sale_pricing.h"

namespace gainwise {

inline constexpr int kDefaultRiskTrials = 10'000;
inline constexpr int kMostRiskTrials = 1'000'000;
inline constexpr int kRiskChunkTrials = 1'000;
inline constexpr std::uint64_t kRiskSeedLimit = std::uint64_t{1} << 53;  // seeds are below: exact in JSON
inline constexpr std::array<int, 7> kRiskPercentiles{5, 10, 25, 50, 75, 90, 95};

// Beside the 27 inputs, a run with a market plan may draw the two market prices of the sale day,
// $/cwt: the feeder cattle futures price F (cut at $0) and the basis B of these cattle (not cut).
// Either takes the Sell price's place (the cash price is F + B), so neither goes with a drawn Sell
// price.
inline constexpr int kFuturesAtSaleSlot = kInputCount;
inline constexpr int kBasisSlot = kInputCount + 1;
inline constexpr int kRiskInputCount = kInputCount + 2;
// "futuresAtSale", "basis", or the input's stem; the caption and unit likewise.
std::string_view riskInputStem(int slot);
std::string_view riskInputCaption(int slot);
std::string_view riskInputUnit(int slot);
int riskInputDecimals(int slot);  // as the input's box shows it; 2 for the market prices
// The slot of a stem of the 27 or of the two market prices.
std::optional<int> riskInputSlot(std::string_view stem);

// An input whose value is drawn, in its box's units ($ per cwt, %, lb, ...). The draws are
// truncated to the bar's range.
struct UncertainInput {
    int slot;
    Distribution distribution;
};

// Spearman rank correlation between two uncertain inputs (slots), -1..1.
struct RankCorrelation {
    int first, second;
    double rho;
};

struct RiskSetup {
    Positions base = startupPositions();  // the inputs that are not uncertain
    std::vector<UncertainInput> inputs;
    std::vector<RankCorrelation> correlations;
    int trials = kDefaultRiskTrials;
    std::uint64_t seed = 0;
    Result result = Result::NetReturn;  // the result of mean, sd and the percentiles
    // A market plan pricing every trial's sale by its weight and date; the risk-rated selling
    // price is then a Sell price, as the plan's P0.
    std::optional<SalePricing> pricing;

    const SalePricing* salePricing() const { return pricing ? &*pricing : nullptr; }
};

// What a setup gets wrong; its message names the input, the pair or the matrix.
class RiskSetupError : public Error {
public:
    using Error::Error;
};

// Throws RiskSetupError: no uncertain input, an input twice, a bad distribution or one with no
// probability in its bar's range, trials outside 1..kMostRiskTrials, a seed not below
// kRiskSeedLimit, a correlation of an input that is not uncertain or of one with itself, a
// pair twice, rho outside -1..1, a correlation matrix that is not positive definite.
void checkRiskSetup(const RiskSetup& setup);

// A seed below kRiskSeedLimit from the system's random device.
std::uint64_t freshRiskSeed();

struct RiskFigures {
    int trials = 0;
    int faulted = 0;  // trials whose budget faulted: left out of every figure below
    std::uint64_t seed = 0;
    Result result = Result::NetReturn;
    // Each empty when no trial ran without a fault; meanLoss also when no trial lost, sd when
    // fewer than two trials ran without a fault.
    std::optional<double> probabilityOfProfit;  // fraction with net return > 0
    std::optional<double> meanLoss;             // mean net return of the trials with net return < 0
    std::optional<double> mean, sd;             // of the chosen result; sd with n - 1
    std::array<std::optional<double>, kRiskPercentiles.size()> percentiles;  // type 7
};

// One protection of the market plan over the same trials: the net return plus the protection.
struct StrategyFigures {
    std::string name;
    std::optional<double> probabilityOfProfit, meanLoss, mean, sd;
    std::optional<double> meanProtectionPerHead;
    std::array<std::optional<double>, kRiskPercentiles.size()> percentiles;
    std::optional<double> percentile1;  // the 1st percentile, for the worst years
    // With RiskRunOptions::keepStrategyReturns: the net return with it of every trial without a
    // fault, in trial order.
    std::vector<double> netReturns;
};

struct RiskRun {
    RiskFigures figures;                      // without protection
    std::vector<StrategyFigures> strategies;  // the plan's protections, in its order
    std::vector<double> netReturns;           // of the trials without a fault, in trial order
    std::vector<double> results;              // the chosen result of the same trials
    // With RiskRunOptions::keepDraws: each uncertain input's draw in every trial (faulted ones
    // too), in its box's units, in the setup's order of inputs: draws[input][trial].
    std::vector<std::vector<double>> draws;
};

// The `level` percentile (0..100) of the values, type 7 as the figures' percentiles; empty for no
// values.
std::optional<double> percentileOf(std::vector<double> values, int level);

// The `level` percentile (0 < level < 100) of an uncertain input's draws, from its distribution cut
// where the trials cut it (correlations leave it as it is); nullopt when the setup does not draw the
// input. Throws RiskSetupError as checkRiskSetup does.
std::optional<double> drawnPercentile(const RiskSetup& setup, int slot, double level);

// Called with the chunks done and the chunk count; false cancels.
using RiskProgress = std::function<bool(int done, int count)>;

struct RiskRunOptions {
    int threads = 0;  // 0: one per processor
    RiskProgress progress;
    bool keepDraws = false;
    bool keepStrategyReturns = false;
};

// checkRiskSetup, then the trials. nullopt when cancelled.
std::optional<RiskRun> runRisk(const RiskSetup& setup, const RiskRunOptions& options = {});

// The net return with one uncertain input at its 10th and at its 90th percentile and every
// other uncertain input at its median (correlations ignored), largest swing first.
struct TornadoBar {
    int slot;
    double valueAtP10, valueAtP90;       // the input's values, in its box's units
    std::optional<double> atP10, atP90;  // the net return there; empty where the budget faults
    double swing() const { return atP10 && atP90 ? (*atP90 > *atP10 ? *atP90 - *atP10 : *atP10 - *atP90) : -1; }
};
std::vector<TornadoBar> tornado(const RiskSetup& setup);

// The budget's value of an input from a value in its box's units: the four counts rounded, ties
// to even, by CalculationValues::setValue; a value that is the box's value of a bar position
// gives exactly that position's calculation value.
double calculationValueOf(int slot, double boxValue);

}  // namespace gainwise
