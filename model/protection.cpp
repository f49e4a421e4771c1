/*
 * Works out what LRP insurance, a put or a short futures hedge pays, costs and guarantees, and
 * refuses entries that make no sense. Each calculation branches on the entry's kind and reads only
 * that kind's fields, with futures handled after the switch. The LRP figures build on one another:
 * coverage level, subsidy, producer premium, then amount, cost or floor. The calculations do not
 * validate, so checkProtection belongs before them.
 */
#include "model/protection.h"

#include <algorithm>
#include <cmath>

#include "model/csv.h"
#include "model/format.h"

namespace gainwise {
namespace {

bool isFinite(double value) { return std::isfinite(value); }

// Returns the error rather than throwing it, so that the throw stays visible at the caller.
Error refusedField(std::string_view field, const std::string& why) { return Error(std::string(field) + ": " + why); }

void needAbove(std::string_view field, double value, double lowest, std::string_view what) {
    // Written as a negated comparison so that NaN is refused too; infinity passes the comparison
    // and needs isFinite.
    if (!(value > lowest) || !isFinite(value))
        throw refusedField(field,
                           std::string(what) + " above " + shortestNumber(lowest) + ", not " + shortestNumber(value));
}

void needAtLeast(std::string_view field, double value, double lowest, std::string_view what) {
    if (!(value >= lowest) || !isFinite(value))
        throw refusedField(
            field, std::string(what) + " of " + shortestNumber(lowest) + " or more, not " + shortestNumber(value));
}

void needWhole(std::string_view field, double value, double lowest, std::string_view what) {
    // Zero decimals and a ceiling of 1e9: 1.5 contracts are refused, 2 are accepted.
    if (!(value >= lowest) || !isFinite(value) || value != std::floor(value) || value > 1e9)
        throw refusedField(field, std::string(what) + ", a whole number from " + shortestNumber(lowest) + ", not " +
                                      shortestNumber(value));
}

// Default settings, not the user's: 0.652 reads "65.2 %" in every locale.
std::string percentText(double fraction) { return formatNumber(fraction * 100, 1, 1, FormatSettings{}) + " %"; }

}  // namespace

std::string_view protectionKindName(ProtectionKind kind) {
    switch (kind) {
    case ProtectionKind::Lrp: return "lrp";
    case ProtectionKind::Put: return "put";
    case ProtectionKind::Futures: break;
    }
    return "futures";
}

std::string_view cattleTypeName(CattleType type) {
    switch (type) {
    case CattleType::Heifers: return "heifers";
    case CattleType::Brahman: return "brahman";
    case CattleType::Dairy: return "dairy";
    case CattleType::Steers: break;
    }
    return "steers";
}

double lrpFactor(CattleType cattle, double targetWeight) {
    // 600 lb itself is in the heavier class: steers take 1.10 at 599 lb and 1.00 at 600.
    const bool heavy = targetWeight >= 600;  // weight class 2
    switch (cattle) {
    case CattleType::Steers: return heavy ? 1.00 : 1.10;
    case CattleType::Heifers:
    case CattleType::Brahman: return heavy ? 0.90 : 1.00;
    case CattleType::Dairy: break;
    }
    return 0.50;
}

// The expected ending value must not be 0; checkProtection tests it before calling this.
double lrpCoverageLevel(const Protection& lrp) { return lrp.coveragePrice / lrp.expectedEndingValue; }

std::optional<double> lrpSubsidyAt(double level) {
    // The negated tests also turn NaN into nullopt.
    if (!(level >= 0.70) || !(level <= 1.00)) return std::nullopt;
    // Tested from the top down, so each line needs only its lower bound: 0.93 fails 0.95 and gets
    // 0.40.
    if (level >= 0.95) return 0.35;
    if (level >= 0.90) return 0.40;
    if (level >= 0.85) return 0.45;
    if (level >= 0.80) return 0.50;
    return 0.55;
}

double lrpProducerPremium(const Protection& lrp) {
    // The entry's own subsidy is a percentage, the table's a fraction. A level outside the table
    // earns none, leaving the full premium to the producer. At $8 and level 0.95 the producer pays
    // 8 x 0.65 = $5.20.
    const double subsidy = lrp.subsidy ? *lrp.subsidy / 100 : lrpSubsidyAt(lrpCoverageLevel(lrp)).value_or(0);
    return lrp.costPerCwt * (1 - subsidy);
}

double protectionAmount(const Protection& p, double futures, int groupHead) {
    switch (p.kind) {
    case ProtectionKind::Lrp: {
        // The factor turns the futures price into the one the coverage was quoted in. Steers at
        // 550 lb with futures at 250 end at 275; coverage of 290 pays 15, and less a premium of 5
        // that is 10 x 5.5 cwt = $55 a head, or $5,500 for 100 head at a full share.
        const double actualEndingValue = futures * lrpFactor(p.cattle, p.targetWeight);
        const double indemnity = std::max(0.0, p.coveragePrice - actualEndingValue);
        return (indemnity - lrpProducerPremium(p)) * p.targetWeight / 100 * p.head.value_or(groupHead) * p.share / 100;
    }
    case ProtectionKind::Put:
        // The option's value stops at 0, so the loss is never more than premium and commission.
        // One contract at strike 260, premium 6.5 and futures 240 gives 500 x (20 - 6.5) = $6,750
        // before commission.
        return p.contracts * kCwtPerContract * (std::max(0.0, p.strike - futures) - p.premium) -
               p.contracts * p.commission;
    case ProtectionKind::Futures: break;
    }
    // No lower bound here, unlike the put: sold at 250 with futures at 260, a contract loses
    // $5,000 plus commission.
    return p.contracts * kCwtPerContract * (p.price - futures) - p.contracts * p.commission;
}

// For LRP and the put this is protectionAmount with the sign turned when nothing is paid out, so
// the two must change together. A futures hedge costs only its commission; its gain or loss
// depends on the price.
double protectionCost(const Protection& p, int groupHead) {
    switch (p.kind) {
    case ProtectionKind::Lrp:
        return lrpProducerPremium(p) * p.targetWeight / 100 * p.head.value_or(groupHead) * p.share / 100;
    case ProtectionKind::Put: return p.contracts * (kCwtPerContract * p.premium + p.commission);
    case ProtectionKind::Futures: break;
    }
    return p.contracts * p.commission;
}

double protectionFloor(const Protection& p, double basis) {
    switch (p.kind) {
    case ProtectionKind::Lrp:
        // Dividing by the factor undoes the multiplication in protectionAmount and brings the
        // coverage back to the futures price scale, where the basis applies.
        return (p.coveragePrice - lrpProducerPremium(p)) / lrpFactor(p.cattle, p.targetWeight) + basis;
    // Commission is per contract, so it is spread over the contract's cwt: $25 takes 0.05 off.
    // Strike 260, premium 6.5 and basis -2.5 then leave 250.95.
    case ProtectionKind::Put: return p.strike - p.premium + basis - p.commission / kCwtPerContract;
    case ProtectionKind::Futures: break;
    }
    return p.price + basis - p.commission / kCwtPerContract;
}

// Stops at the first field refused. A figure left out stays at its default of 0, so the tests for
// values above 0 catch missing ones as well.
void checkProtection(const Protection& p) {
    switch (p.kind) {
    case ProtectionKind::Lrp: {
        needAbove("targetWeight", p.targetWeight, 0, "a weight (lb per head)");
        if (p.targetWeight > kMostLrpTargetWeight)
            throw refusedField("targetWeight",
                               "LRP insures at most 1000 lb a head, not " + shortestNumber(p.targetWeight));
        needAbove("expectedEndingValue", p.expectedEndingValue, 0, "a price ($/cwt)");
        needAbove("coveragePrice", p.coveragePrice, 0, "a price ($/cwt)");
        const double level = lrpCoverageLevel(p);
        // The subsidy table doubles as the range test: no subsidy entry means the level lies
        // outside 70 % to 100 %.
        if (!lrpSubsidyAt(level))
            throw refusedField("coveragePrice", "a coverage level of " + percentText(level) +
                                                    " of the expected ending value; LRP covers 70 % to 100 %");
        needAtLeast("costPerCwt", p.costPerCwt, 0, "a premium ($/cwt)");
        if (p.head) needWhole("head", *p.head, 1, "a number of head");
        if (!(p.share > 0) || !(p.share <= 100))
            throw refusedField("share", "a percentage above 0 and up to 100, not " + shortestNumber(p.share));
        // 0 is accepted here, unlike for the share: it means that the producer bears the whole
        // premium.
        if (p.subsidy && (!(*p.subsidy >= 0) || !(*p.subsidy <= 100)))
            throw refusedField("subsidy", "a percentage from 0 to 100, not " + shortestNumber(*p.subsidy));
        if (p.endDate && !p.endDate->ok()) throw refusedField("endDate", "not a date");
        return;
    }
    case ProtectionKind::Put:
        needWhole("contracts", p.contracts, 1, "a number of contracts");
        needAbove("strike", p.strike, 0, "a price ($/cwt)");
        needAtLeast("premium", p.premium, 0, "a premium ($/cwt)");
        needAtLeast("commission", p.commission, 0, "a commission ($ per contract)");
        return;
    case ProtectionKind::Futures: break;
    }
    needWhole("contracts", p.contracts, 1, "a number of contracts");
    needAbove("price", p.price, 0, "a price ($/cwt)");
    needAtLeast("commission", p.commission, 0, "a commission ($ per contract)");
}

}  // namespace gainwise
