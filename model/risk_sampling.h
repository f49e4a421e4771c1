// The risk engine's sampling, shared by its figures (risk.cpp) and its price search
// (risk_prices.cpp): a checked setup ready to draw from, and the trials run in chunks over
// threads, each trial's figures written where the caller asks. Internal to the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/calculation_values.h"
#include "model/distributions.h"
#include "model/risk.h"

namespace gainwise::risk_detail {

inline const InputSpec& inputAt(int slot) { return kInputs[static_cast<std::size_t>(slot)]; }
inline std::string stemOf(int slot) { return std::string(riskInputStem(slot)); }
inline bool isMarketSlot(int slot) { return slot == kFuturesAtSaleSlot || slot == kBasisSlot; }

struct Dimension {
    int slot;
    TruncatedDistribution distribution;
    bool correlated = false;
};

// A checked setup, ready to draw from.
struct Sampling {
    const RiskSetup* setup;
    CalculationValues base;
    std::vector<Dimension> dims;
    std::vector<double> cholesky;  // lower triangle, row-major d x d; empty without correlations
    int chunkCount;
};

// Throws RiskSetupError for what checkRiskSetup refuses. `setup` must outlive the result.
Sampling makeSampling(const RiskSetup& setup);

// Where each trial's figures go, indexed by trial; a null pointer is not collected.
struct Sinks {
    std::uint8_t* faulted = nullptr;
    double* netReturn = nullptr;
    double* chosen = nullptr;
    double* zeroReturnPurchase = nullptr;
    double* saleGap = nullptr;   // zeroReturnSale minus the trial's selling price
    std::vector<double*> draws;  // by input, empty or one for each
    // By protection of the plan, empty or one for each: its amount per head in the trial.
    std::vector<double*> protectionPerHead;
};

// A draw in its box's units put where the budget reads it: an input's calculation value, or a
// market price.
void setDraw(CalculationValues& values, MarketPrices& market, int slot, double boxValue);

// Runs every chunk over options.threads threads, the calling one included; false when cancelled.
bool runChunks(const Sampling& sampling, const Sinks& sinks, const RiskRunOptions& options);

}  // namespace gainwise::risk_detail
