// A fall 2026 purchase as a rancher types it: 500 lb steers at $260/cwt sold at $230/cwt, 300
// head, pasture at $35/hd/mo, a ration at $280/ton. Shared by the tests that walk it through
// the model, the data file, CSV and gainwise-cli.
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "model/model.h"

namespace gainwise::testing {

// (stem, typed text), in slot order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, kInputCount> kMarket2026{{
    {"purchPrice", "260"},  {"purchWt", "500"},  {"sellPrice", "230"}, {"purchShrink", "2"}, {"saleShrink", "3"},
    {"interest", "8"},      {"tax", "2"},        {"medCost", "25"},    {"transFdlt", "12"},  {"transMkt", "15"},
    {"facRep", "9000"},     {"fuel", "6000"},    {"death", "2"},       {"saleComm", "3"},    {"depr", "15000"},
    {"labor", "45000"},     {"misc", "10"},      {"fg", "6.5"},        {"pasGain", "1.6"},   {"pasDays", "120"},
    {"pasChg", "35"},       {"pasCustChg", "0"}, {"penGain", "3"},     {"penDays", "90"},    {"penFeed", "280"},
    {"penCustChg", "0.45"}, {"noAn", "300"},
}};

// Its bar positions: each text times the box's divisor.
inline constexpr Positions kMarket2026Positions{26000, 500,    23000,  200, 300, 800,     200,     2500, 1200,
                                                1500,  900000, 600000, 200, 300, 1500000, 4500000, 1000, 65,
                                                160,   120,    3500,   0,   300, 90,      28000,   45,   300};

}  // namespace gainwise::testing
