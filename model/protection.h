// Price protection for the calves in a market plan: Livestock Risk Protection (LRP) insurance, a
// short futures hedge and a put option. Each gives a dollar amount for the whole group at the
// feeder cattle futures price F of the sale day; per head it is that amount over the number of
// head, added to the net return as a line of its own. No Qt here.
//
// The rules are those in force for 2026 (subsidies as since the 2021 crop year). Quoted prices
// and premiums are the user's, from the day's quotes. F stands for the Feeder Cattle Index at the
// end of an LRP endorsement, a simplification.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"

namespace gainwise {

enum class ProtectionKind { Lrp, Futures, Put };
enum class CattleType { Steers, Heifers, Brahman, Dairy };

std::string_view protectionKindName(ProtectionKind kind);  // "lrp", "futures", "put"
std::string_view cattleTypeName(CattleType type);          // "steers", "heifers", "brahman", "dairy"

inline constexpr int kMostProtections = 6;
inline constexpr double kCwtPerContract = 500;  // a feeder cattle contract: 50,000 lb
inline constexpr double kMostLrpTargetWeight = 1000;

struct Protection {
    ProtectionKind kind = ProtectionKind::Futures;
    std::string name;

    // lrp: the coverage quoted for this type and weight, $/cwt.
    CattleType cattle = CattleType::Steers;
    double targetWeight = 0;  // lb per head, up to 1,000
    double coveragePrice = 0, expectedEndingValue = 0, costPerCwt = 0;
    std::optional<double> head;     // head insured; all the group's by default
    double share = 100;             // percent
    std::optional<double> subsidy;  // percent; replaces the table's (beginning farmers' added points)
    std::optional<std::chrono::year_month_day> endDate;  // the endorsement's end

    // futures and put
    double contracts = 0;
    double price = 0;                // futures sold, $/cwt
    double strike = 0, premium = 0;  // put, $/cwt
    double commission = 0;           // $ per contract, round turn

    friend bool operator==(const Protection&, const Protection&) = default;
};

// The LRP price adjustment factor: by type and weight class (below 600 lb, from 600 lb).
double lrpFactor(CattleType cattle, double targetWeight);
// The coverage level, coveragePrice / expectedEndingValue, unrounded.
double lrpCoverageLevel(const Protection& lrp);
// The premium subsidy (a fraction) at a coverage level from 0.70 to 1.00; nullopt outside.
std::optional<double> lrpSubsidyAt(double coverageLevel);
// The producer premium, $/cwt: the total premium less the subsidy (the entry's own, or the table's).
double lrpProducerPremium(const Protection& lrp);

// The protection's dollar amount for the whole group of `groupHead` head at futures price F
// ($/cwt): the indemnity or the hedge's gain less premiums and commissions.
double protectionAmount(const Protection& protection, double futures, int groupHead);
// Premiums and commissions for the whole group: what the protection costs whatever F does.
double protectionCost(const Protection& protection, int groupHead);
// The floor, $/cwt cash at the plan's base weight, as extension publications state it:
// futures price + B - commission / 500; strike - premium + B - commission / 500;
// LRP (coveragePrice - producer premium) / factor + B.
double protectionFloor(const Protection& protection, double basis);

// Throws gainwise::Error naming the field ("coveragePrice: a coverage level of 65.2 % ...") for an
// entry that makes no sense: missing figures, negative or zero quantities, an LRP target weight
// above 1,000 lb, a coverage level below 70 % or above 100 %, a share outside 0..100.
void checkProtection(const Protection& protection);

}  // namespace gainwise
