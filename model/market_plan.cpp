/*
 * Reads, checks and writes a market plan, and works out the price effects of its slide and its
 * seasonal index. Reading goes from text to a JSON document, then through one reader for each
 * part, and faults come out as MarketPlanError with the place in front. The rules on ranges sit in
 * checkSlide and checkProtection, which both readMarketPlan and checkMarketPlan use, so a plan put
 * together in code can meet the same rules as one from a file. The price functions at the end do
 * not check their input: they count on a plan that has passed these rules.
 */
#include "model/market_plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "model/csv.h"
#include "model/json_reading.h"
#include "model/message_text.h"

namespace gainwise {
namespace {

using namespace std::chrono;

constexpr std::array<SlideKind, 4> kSlideKinds{SlideKind::None, SlideKind::Dollars, SlideKind::Percent,
                                               SlideKind::Table};

// Compares with the names that marketPlanJson writes, so reading and writing cannot drift apart. A
// new kind has to be added to kSlideKinds as well, or its name is not recognised here.
std::optional<SlideKind> slideKindNamed(std::string_view name) {
    for (const SlideKind kind : kSlideKinds)
        if (slideKindName(kind) == name) return kind;
    return std::nullopt;
}

// The fields that depend on the kind of slide; "kind" itself is left out because it is always
// required.
constexpr std::array<std::string_view, 5> kSlideFields{"baseWeight", "perHundred", "window", "twoWay", "prices"};

// The fields each kind of slide needs, and those it may have beside them.
struct SlideKeys {
    // Also used for the kinds of protection, through protectionKeysOf.
    std::vector<std::string_view> needed, optional;
    bool uses(std::string_view field) const {
        return std::find(needed.begin(), needed.end(), field) != needed.end() ||
               std::find(optional.begin(), optional.end(), field) != optional.end();
    }
};

SlideKeys keysOf(SlideKind kind) {
    switch (kind) {
    case SlideKind::Dollars:
    case SlideKind::Percent: return {{"baseWeight", "perHundred"}, {"window", "twoWay"}};
    case SlideKind::Table: return {{"baseWeight", "prices"}, {}};
    // No fields at all, so a slide of kind "none" that carries a baseWeight, for instance, is
    // refused in slideIn.
    case SlideKind::None: break;
    }
    return {};
}

MarketPlanError refused(const std::string& where, const std::string& why) {
    return MarketPlanError(where + ": " + why);
}

CalendarDate dateIn(const JsonDocument& value, const std::string& where);

double positiveIn(const JsonDocument& value, const std::string& where, std::string_view what) {
    const double number = numberIn(value, where);
    // Written as a negated comparison so that a NaN would be refused too; number <= 0 would let it
    // through.
    if (!(number > 0)) throw refused(where, std::string(what) + " above 0, not " + shortestNumber(number));
    return number;
}

double notNegativeIn(const JsonDocument& value, const std::string& where, std::string_view what) {
    const double number = numberIn(value, where);
    if (!(number >= 0)) throw refused(where, std::string(what) + " of 0 or more, not " + shortestNumber(number));
    return number;
}

CalendarDate dateIn(const JsonDocument& value, const std::string& where) {
    const std::string text = textIn(value, where);
    const std::optional<CalendarDate> date = dateFromIso(text);
    if (!date) throw refused(where, "'" + quotedPart(text) + "' is not a date of the form YYYY-MM-DD");
    return *date;
}

// Holds for a slide from a file and for one set in code. A slide of kind None passes whatever its
// other fields contain, since slideLine does not read them for that kind. The negated comparisons
// refuse NaN, and the isfinite tests refuse infinity.
void checkSlide(const PriceSlide& slide) {
    const std::string kind(slideKindName(slide.kind));
    if (slide.kind == SlideKind::None) return;
    if (!(slide.baseWeight > 0) || !std::isfinite(slide.baseWeight))
        throw refused("priceSlide.baseWeight", "a weight above 0 lb, not " + shortestNumber(slide.baseWeight));
    if (slide.kind == SlideKind::Table) {
        // The base weight need not lie between the points: tableValue holds the end prices beyond
        // them.
        if (slide.prices.size() < 2)
            throw refused("priceSlide.prices", "a table needs at least two [weight, price] points, not " +
                                                   std::to_string(slide.prices.size()));
        for (std::size_t i = 0; i < slide.prices.size(); ++i) {
            const auto [weight, price] = slide.prices[i];
            const std::string where = jsonPlace("priceSlide.prices", i);
            if (!(weight > 0) || !std::isfinite(weight))
                throw refused(where, "a weight above 0 lb, not " + shortestNumber(weight));
            if (!(price > 0) || !std::isfinite(price))
                throw refused(where, "a price above $0/cwt, not " + shortestNumber(price));
            // Strictly increasing weights are what tableValue's binary search relies on, and they
            // keep its division by the distance between two neighbouring points away from zero.
            // Two points at 600 lb are therefore refused.
            if (i > 0 && !(weight > slide.prices[i - 1].first))
                throw refused(where, "the weights must increase: " + shortestNumber(weight) + " lb comes after " +
                                         shortestNumber(slide.prices[i - 1].first) + " lb");
        }
        return;
    }
    if (!(slide.perHundred >= 0) || !std::isfinite(slide.perHundred))
        throw refused("priceSlide.perHundred",
                      "a slide of 0 or more per 100 lb, not " + shortestNumber(slide.perHundred));
    if (!(slide.window >= 0) || !std::isfinite(slide.window))
        throw refused("priceSlide.window", "a window of 0 lb or more, not " + shortestNumber(slide.window));
}

// Checks in a fixed order: the kind, then keys no slide has, then keys this kind does not use,
// then keys it lacks, and last the values. A "percent" slide with "prices" is thus told that its
// kind does not use them, not that the key is unknown.
PriceSlide slideIn(const JsonDocument& value) {
    const std::string where = "priceSlide";
    objectIn(value, where);
    const std::string kindText = textIn(requiredMember(value, "kind", where), "priceSlide.kind");
    const std::optional<SlideKind> kind = slideKindNamed(kindText);
    if (!kind)
        throw refused("priceSlide.kind", "'" + quotedPart(kindText) +
                                             "' is no kind of slide; the kinds are none, dollars, percent, table");
    // This list is kSlideFields plus "kind"; a new field has to be added to both.
    refuseUnknownKeys(value, {"kind", "baseWeight", "perHundred", "window", "twoWay", "prices"}, where);
    const SlideKeys keys = keysOf(*kind);
    for (const std::string_view field : kSlideFields) {
        if (!keys.uses(field) && value.contains(field))
            throw refused(jsonPlace(where, field), "a " + kindText + " slide does not use it");
    }
    for (const std::string_view field : keys.needed) requiredMember(value, field, where);

    PriceSlide slide;
    slide.kind = *kind;
    // The document is const here, and the library's operator[] on a const object requires the key
    // to exist, so each access is guarded by contains(). A field that is absent keeps the default
    // of PriceSlide.
    if (value.contains("baseWeight"))
        slide.baseWeight = positiveIn(value["baseWeight"], "priceSlide.baseWeight", "a weight (lb)");
    if (value.contains("perHundred"))
        slide.perHundred = notNegativeIn(value["perHundred"], "priceSlide.perHundred", "a slide per 100 lb");
    if (value.contains("window")) slide.window = notNegativeIn(value["window"], "priceSlide.window", "a window (lb)");
    if (value.contains("twoWay")) slide.twoWay = booleanIn(value["twoWay"], "priceSlide.twoWay");
    if (value.contains("prices")) {
        const JsonDocument& points = arrayIn(value["prices"], "priceSlide.prices");
        // Only the shape of the points and the type of their numbers are checked here; their
        // ranges and order are left to checkSlide below.
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::string at = jsonPlace("priceSlide.prices", i);
            const JsonDocument& point = arrayIn(points[i], at);
            if (point.size() != 2) throw refused(at, "a point is [weight lb, price $/cwt]");
            slide.prices.emplace_back(numberIn(point[0], jsonPlace(at, std::size_t{0})),
                                      numberIn(point[1], jsonPlace(at, std::size_t{1})));
        }
    }
    checkSlide(slide);
    return slide;
}

std::array<double, 12> indexIn(const JsonDocument& value) {
    const JsonDocument& values = arrayIn(value, "seasonalIndex");
    if (values.size() != 12)
        throw refused("seasonalIndex", "12 numbers, January first, not " + std::to_string(values.size()));
    std::array<double, 12> index{};
    // Element 0 is January, the order seasonalIndexOn counts on when it subtracts 1 from the month
    // number.
    for (std::size_t m = 0; m < 12; ++m)
        index[m] = positiveIn(values[m], jsonPlace("seasonalIndex", m), "an index value");
    return index;
}

// The keys each kind of protection needs, and those it may have beside them.
SlideKeys protectionKeysOf(ProtectionKind kind) {
    switch (kind) {
    case ProtectionKind::Lrp:
        return {{"cattle", "targetWeight", "coveragePrice", "expectedEndingValue", "costPerCwt"},
                {"head", "share", "subsidy", "endDate"}};
    case ProtectionKind::Put: return {{"contracts", "strike", "premium"}, {"commission"}};
    // Futures takes the keys returned after the switch.
    case ProtectionKind::Futures: break;
    }
    return {{"contracts", "price"}, {"commission"}};
}

constexpr std::array<ProtectionKind, 3> kProtectionKinds{ProtectionKind::Lrp, ProtectionKind::Futures,
                                                         ProtectionKind::Put};
constexpr std::array<CattleType, 4> kCattleTypes{CattleType::Steers, CattleType::Heifers, CattleType::Brahman,
                                                 CattleType::Dairy};

// "protection[1] (April put)": an entry as its messages name it.
std::string entryPlace(std::size_t index, const std::string& name) {
    return jsonPlace("protection", index) + (name.empty() ? "" : " (" + quotedPart(name) + ")");
}

Protection protectionIn(const JsonDocument& value, std::size_t index) {
    objectIn(value, jsonPlace("protection", index));
    // The name is read before anything else so that later messages can carry it. A missing name
    // counts as empty for now and is refused further down, after the kind and the unknown keys.
    const std::string name =
        value.contains("name") ? textIn(value["name"], jsonPlace("protection", index) + ".name") : "";
    const std::string where = entryPlace(index, name);
    const std::string kindText = textIn(requiredMember(value, "kind", where), where + ".kind");
    const auto kind = std::find_if(kProtectionKinds.begin(), kProtectionKinds.end(),
                                   [&](ProtectionKind k) { return protectionKindName(k) == kindText; });
    if (kind == kProtectionKinds.end())
        throw refused(where + ".kind",
                      "'" + quotedPart(kindText) + "' is no kind of protection; the kinds are lrp, futures, put");
    const SlideKeys keys = protectionKeysOf(*kind);
    // "kind" and "name" belong to every protection and so are not in the lists of
    // protectionKeysOf.
    for (const auto& [key, field] : value.items())
        if (key != "kind" && key != "name" && !keys.uses(key)) throw refused(jsonPlace(where, key), "unknown key");
    requiredMember(value, "name", where);
    if (name.empty()) throw refused(where + ".name", "a protection needs a name");
    for (const std::string_view key : keys.needed) requiredMember(value, key, where);

    Protection p;
    p.kind = *kind;
    p.name = name;
    // Call it only for a key known to be present, since it reads through the const operator[].
    const auto number = [&](const char* key) { return numberIn(value[key], jsonPlace(where, key)); };
    if (value.contains("cattle")) {
        const std::string type = textIn(value["cattle"], where + ".cattle");
        const auto cattle = std::find_if(kCattleTypes.begin(), kCattleTypes.end(),
                                         [&](CattleType t) { return cattleTypeName(t) == type; });
        if (cattle == kCattleTypes.end())
            throw refused(
                where + ".cattle",
                "'" + quotedPart(type) + "' is no type of cattle; the types are steers, heifers, brahman, dairy");
        p.cattle = *cattle;
    }
    // Every key that does not belong to this kind was refused above, so going through all the
    // fields can set only those the kind uses. The others keep the defaults of Protection.
    for (const auto& [key, field] : {std::pair{"targetWeight", &p.targetWeight},
                                     {"coveragePrice", &p.coveragePrice},
                                     {"expectedEndingValue", &p.expectedEndingValue},
                                     {"costPerCwt", &p.costPerCwt},
                                     {"share", &p.share},
                                     {"contracts", &p.contracts},
                                     {"price", &p.price},
                                     {"strike", &p.strike},
                                     {"premium", &p.premium},
                                     {"commission", &p.commission}})
        if (value.contains(key)) *field = number(key);
    // These stand outside the loop, which needs plain pointers to double: whether head, subsidy
    // and endDate were given at all is part of the plan, and marketPlanJson writes them only if
    // they are set.
    if (value.contains("head")) p.head = number("head");
    if (value.contains("subsidy")) p.subsidy = number("subsidy");
    if (value.contains("endDate")) p.endDate = dateIn(value["endDate"], where + ".endDate");
    // A plain Error from checkProtection does not say which entry it means, so the place is put in
    // front of its text, joined by a dot. A MarketPlanError passes unchanged.
    try {
        checkProtection(p);
    } catch (const MarketPlanError&) {
        throw;
    } catch (const Error& bad) {
        throw MarketPlanError(where + "." + bad.what());
    }
    return p;
}

// The 15th of the month `date` lies in or after, and the next month's 15th.
std::pair<sys_days, sys_days> fifteenthsAround(CalendarDate date) {
    // A date on the 15th starts its own interval. 10 March lies before the 15th, so the pair is 15
    // February and 15 March; for 5 January the month arithmetic goes back to 15 December of the
    // year before.
    year_month_day from{date.year(), date.month(), day{15}};
    if (date.day() < day{15}) from = from - months{1};
    return {sys_days(from), sys_days(from + months{1})};
}

}  // namespace

std::optional<CalendarDate> dateFromIso(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto field = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        const char* first = text.data() + at;
        const auto [end, error] = std::from_chars(first, first + length, value);
        // from_chars accepts a minus sign and may stop early, so the end and each character are
        // checked as well. Without the digit test "2024--1-05" would give a month of -1.
        if (error != std::errc() || end != first + length ||
            !std::all_of(first, end, [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return value;
    };
    const auto y = field(0, 4), m = field(5, 2), d = field(8, 2);
    if (!y || !m || !d) return std::nullopt;
    const CalendarDate date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    // Refuses days the calendar lacks, such as 2023-02-29 or month 13.
    if (!date.ok()) return std::nullopt;
    return date;
}

// Gives the form dateFromIso reads, which takes exactly ten characters; years 0 to 9999 therefore
// read back unchanged.
std::string isoDate(CalendarDate date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

CalendarDate localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, while the calendar types use the full year
    // and months from 1.
    return CalendarDate{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                        day{static_cast<unsigned>(local.tm_mday)}};
}

// The reverse of the shifts in localToday: 2024-03-15 becomes year 124, month 2, day 15. Only
// these three fields are set; the day of the week and the day of the year stay 0 and must not be
// read as if they belonged to the date.
std::tm calendarTm(CalendarDate date) {
    std::tm tm{};
    tm.tm_year = static_cast<int>(date.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    return tm;
}

// These words are the file format: slideKindNamed looks them up and marketPlanJson writes them.
std::string_view slideKindName(SlideKind kind) {
    switch (kind) {
    case SlideKind::Dollars: return "dollars";
    case SlideKind::Percent: return "percent";
    case SlideKind::Table: return "table";
    case SlideKind::None: break;
    }
    return "none";
}

// Every key is optional, so "{}" gives a plan with its defaults. The first fault ends the reading
// and no partly filled plan is returned.
MarketPlan readMarketPlan(std::string_view text) {
    try {
        const JsonDocument json = parseJsonDocument(text);
        if (!json.is_object()) throw MarketPlanError("a market plan is a JSON object");
        refuseUnknownKeys(
            json, {"priceSlide", "purchaseDate", "seasonalIndex", "referenceDate", "expectedBasis", "protection"}, "");
        MarketPlan plan;
        if (json.contains("priceSlide")) plan.priceSlide = slideIn(json["priceSlide"]);
        if (json.contains("purchaseDate")) plan.purchaseDate = dateIn(json["purchaseDate"], "purchaseDate");
        if (json.contains("seasonalIndex")) plan.seasonalIndex = indexIn(json["seasonalIndex"]);
        if (json.contains("referenceDate")) plan.referenceDate = dateIn(json["referenceDate"], "referenceDate");
        if (json.contains("expectedBasis")) plan.expectedBasis = numberIn(json["expectedBasis"], "expectedBasis");
        if (json.contains("protection")) {
            const JsonDocument& entries = arrayIn(json["protection"], "protection");
            // Checked before any entry is read, so a list that is too long gets this message and
            // not one about a single entry.
            if (entries.size() > kMostProtections)
                throw refused("protection", "at most " + std::to_string(kMostProtections) + " entries, not " +
                                                std::to_string(entries.size()));
            for (std::size_t i = 0; i < entries.size(); ++i) plan.protection.push_back(protectionIn(entries[i], i));
        }
        return plan;
    } catch (const JsonFormError& bad) {
        throw MarketPlanError(bad.what());
    }
}

// Applies the rules to a plan already in memory, whatever its source. Parts that are not set pass,
// and the first fault found is thrown with the same kind of place as when reading.
void checkMarketPlan(const MarketPlan& plan) {
    checkSlide(plan.priceSlide);
    if (plan.seasonalIndex)
        for (std::size_t m = 0; m < 12; ++m)
            if (!((*plan.seasonalIndex)[m] > 0) || !std::isfinite((*plan.seasonalIndex)[m]))
                throw refused(jsonPlace("seasonalIndex", m),
                              "an index value above 0, not " + shortestNumber((*plan.seasonalIndex)[m]));
    for (const auto& [where, date] :
         {std::pair{"purchaseDate", plan.purchaseDate}, std::pair{"referenceDate", plan.referenceDate}})
        if (date && !date->ok()) throw refused(where, "not a date");
    if (!std::isfinite(plan.expectedBasis)) throw refused("expectedBasis", "not a number");
    if (plan.protection.size() > kMostProtections)
        throw refused("protection", "at most " + std::to_string(kMostProtections) + " entries, not " +
                                        std::to_string(plan.protection.size()));
    for (std::size_t i = 0; i < plan.protection.size(); ++i) {
        const Protection& p = plan.protection[i];
        if (p.name.empty()) throw refused(entryPlace(i, "") + ".name", "a protection needs a name");
        try {
            checkProtection(p);
        } catch (const Error& bad) {
            throw MarketPlanError(entryPlace(i, p.name) + "." + bad.what());
        }
    }
}

// Leaves out what is unset or equal to the value tested for: a window of 0, a share of 100, a
// commission of 0. The reader gives an absent field the default of its struct, so these tests must
// agree with those defaults or a plan would change when saved and read again.
std::string marketPlanJson(const MarketPlan& plan) {
    JsonDocument json = JsonDocument::object();
    const PriceSlide& slide = plan.priceSlide;
    if (slide.kind != SlideKind::None) {
        // The reference is used only until the next key goes into json, because an ordered object
        // keeps its members in a vector and adding one can move them. The same holds for entries
        // below.
        JsonDocument& out =
            json["priceSlide"] = {{"kind", std::string(slideKindName(slide.kind))}, {"baseWeight", slide.baseWeight}};
        if (slide.kind == SlideKind::Table) {
            out["prices"] = JsonDocument::array();
            // A pair that starts with a number becomes a JSON array, the [weight, price] form
            // slideIn reads.
            for (const auto& [weight, price] : slide.prices) out["prices"].push_back({weight, price});
        } else {
            out["perHundred"] = slide.perHundred;
            if (slide.window != 0) out["window"] = slide.window;
            if (slide.twoWay) out["twoWay"] = true;
        }
    }
    if (plan.purchaseDate) json["purchaseDate"] = isoDate(*plan.purchaseDate);
    if (plan.seasonalIndex) json["seasonalIndex"] = *plan.seasonalIndex;
    if (plan.referenceDate) json["referenceDate"] = isoDate(*plan.referenceDate);
    if (plan.expectedBasis != 0) json["expectedBasis"] = plan.expectedBasis;
    if (!plan.protection.empty()) {
        JsonDocument& entries = json["protection"] = JsonDocument::array();
        for (const Protection& p : plan.protection) {
            JsonDocument entry = {{"kind", std::string(protectionKindName(p.kind))}, {"name", p.name}};
            if (p.kind == ProtectionKind::Lrp) {
                entry["cattle"] = std::string(cattleTypeName(p.cattle));
                entry["targetWeight"] = p.targetWeight;
                entry["coveragePrice"] = p.coveragePrice;
                entry["expectedEndingValue"] = p.expectedEndingValue;
                entry["costPerCwt"] = p.costPerCwt;
                if (p.head) entry["head"] = *p.head;
                if (p.share != 100) entry["share"] = p.share;
                if (p.subsidy) entry["subsidy"] = *p.subsidy;
                if (p.endDate) entry["endDate"] = isoDate(*p.endDate);
            } else {
                entry["contracts"] = p.contracts;
                if (p.kind == ProtectionKind::Put) {
                    entry["strike"] = p.strike;
                    entry["premium"] = p.premium;
                } else {
                    entry["price"] = p.price;
                }
                if (p.commission != 0) entry["commission"] = p.commission;
            }
            entries.push_back(std::move(entry));
        }
    }
    return json.dump(2) + "\n";
}

// Price at a weight, on straight lines between the points and level beyond both ends. With the
// points [500, 300] and [600, 280], 550 lb gives 290, 450 lb gives 300 and 700 lb gives 280. An
// empty table gives 1, so the ratio in slideLine is then 1.
double tableValue(const PriceSlide& slide, double weight) {
    const auto& points = slide.prices;
    if (points.empty()) return 1;
    if (weight <= points.front().first) return points.front().second;
    if (weight >= points.back().first) return points.back().second;
    // The first point heavier than weight. The two returns above ensure that it exists and has a
    // point before it; a weight exactly on an inner point takes that point as the lower one and
    // gets its price.
    const auto above = std::upper_bound(points.begin(), points.end(), weight,
                                        [](double w, const auto& point) { return w < point.first; });
    const auto below = above - 1;
    return below->second + (above->second - below->second) * (weight - below->first) / (above->first - below->first);
}

// Expresses the slide as a factor on the base price plus an amount per cwt, without knowing the
// base price. A table gives the ratio of its prices at the two weights, so only its shape counts
// and the factor is 1 at the base weight.
SlideLine slideLine(const PriceSlide& slide, double weight) {
    const double w0 = slide.baseWeight;
    switch (slide.kind) {
    case SlideKind::None: break;
    case SlideKind::Table: return {tableValue(slide, weight) / tableValue(slide, w0), 0};
    case SlideKind::Dollars:
    case SlideKind::Percent: {
        // Pounds outside the window, counted from its edge and not from the base weight. With a
        // base of 600 and a window of 10, 660 lb gives 50; 550 lb gives -40 if the slide is
        // two-way and 0 otherwise.
        double beyond = 0;
        if (weight > w0 + slide.window)
            beyond = weight - w0 - slide.window;
        else if (slide.twoWay && weight < w0 - slide.window)
            beyond = weight - w0 + slide.window;
        // At 8 per hundred and 50 lb beyond, a dollar slide takes off 4 and a percent slide gives
        // the factor 0.96. Negative pounds raise the price by the same rule: -40 lb adds 3.20 or
        // gives 1.032.
        if (slide.kind == SlideKind::Dollars) return {1, -slide.perHundred * beyond / 100};
        return {1 - slide.perHundred / 100 * beyond / 100, 0};
    }
    }
    return {};
}

double slidPrice(const PriceSlide& slide, double p0, double weight) {
    const SlideLine line = slideLine(slide, weight);
    // A steep slide on a heavy animal could push the price below zero; it stops at 0. For a base
    // price of 250, the dollar example in slideLine gives 246 and the percent one 240.
    return std::max(0.0, line.perP0 * p0 + line.offsetPerCwt);
}

// Each month's value stands for its 15th, and days between are interpolated by the number of days.
// With 1.02 for April and 1.00 for May, 30 April is 15 of 30 days along and gives 1.01. Without an
// index the result is 1. The date must be a valid one.
double seasonalIndexOn(const MarketPlan& plan, CalendarDate date) {
    if (!plan.seasonalIndex) return 1;
    const auto [from, to] = fifteenthsAround(date);
    const auto& index = *plan.seasonalIndex;
    // The months come from the two dates themselves, so late December pairs element 11 with
    // element 0 and the year's end needs no special case.
    const double a = index[static_cast<unsigned>(year_month_day(from).month()) - 1];
    const double b = index[static_cast<unsigned>(year_month_day(to).month()) - 1];
    const double share =
        static_cast<double>((sys_days(date) - from).count()) / static_cast<double>((to - from).count());
    return a + (b - a) * share;
}

}  // namespace gainwise
