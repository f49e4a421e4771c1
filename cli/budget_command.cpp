// `budget`: the 27 inputs and 16 results of one scenario, as text, CSV or JSON.
#include <cmath>
#include <ostream>
#include <tuple>

#include "cli/cli_common.h"
#include "model/budget.h"
#include "model/calculation_values.h"
#include "model/captions.h"
#include "model/csv.h"
#include "model/format.h"
#include "model/inputs.h"
#include "model/strategies.h"
#include "model/typed_value.h"
#include "model/whatif.h"

namespace gainwise::cli {
namespace {

// Under a market plan: the price the sale brings, $/cwt, the day it is sold, and the outcome of
// each protection of the plan.
struct PlannedSale {
    double price;
    // Counted from the pasture and pen days of the positions, not from anything the budget
    // computed.
    CalendarDate date;
    // True when the plan names at least one protection; writeJson decides by it whether to write
    // the strategies key at all. The members are filled by position in plannedSale, so their order
    // must stay in step with the braces there.
    bool protects;
    std::vector<StrategyOutcome> strategies;
};

// The empty optional stands for "no plan": each writer tests it and then leaves out everything
// about the market, so no separate flag travels along.
std::optional<PlannedSale> plannedSale(const std::optional<SalePricing>& pricing, const Positions& positions,
                                       const BudgetResult& budget, const MarketPrices& market) {
    if (!pricing) return std::nullopt;
    // The budget holds the sale price per pound and the reports show it per hundredweight, hence
    // the factor: 0.85 becomes 85.
    return PlannedSale{budget.salePrice * 100, pricing->saleDate(positions[Slot::pasDays] + positions[Slot::penDays]),
                       !pricing->plan().protection.empty(),
                       strategyOutcomes(*pricing, CalculationValues(positions), budget, &market)};
}

// --futures-at-sale and --basis: they need a plan.
MarketPrices marketPricesOf(const BudgetOptions& options, const std::optional<SalePricing>& pricing) {
    // A price whose option is absent stays empty, which differs from a price of 0.
    MarketPrices market;
    // Both options take the same steps, so each tuple carries the option's name, its text and the
    // address of the member to fill; the parsed number is written into market through that
    // pointer.
    for (const auto& [option, text, price] : {std::tuple{"--futures-at-sale", &options.futuresAtSale, &market.futures},
                                              std::tuple{"--basis", &options.basis, &market.basis}}) {
        if (text->empty()) continue;
        // Tested before the number is read, so without a plan the missing --plan is reported even
        // when the text is no number either.
        if (!pricing) throw Misuse(std::string(option) + " needs --plan");
        *price = plainNumber(*text);
        // NaN has to be stopped here, because the comparison with 0 below is false for it and
        // would let it through.
        if (!std::isfinite(**price)) throw Misuse(std::string(option) + " takes a price in $/cwt; not '" + *text + "'");
    }
    // Only the futures price has a lower bound: a basis of -3 is accepted, and so is a futures
    // price of exactly 0.
    if (market.futures && *market.futures < 0)
        throw Misuse("--futures-at-sale takes a price of $0/cwt or more; not '" + options.futuresAtSale + "'");
    return market;
}

// Captions as the analysis window names them and values as the window shows them, in the user's
// regional settings; only the results reached before a fault.
void writeText(std::ostream& out, const Positions& positions, const BudgetResult& budget,
               const std::optional<PlannedSale>& sale) {
    const FormatSettings settings = FormatSettings::fromSystem();
    TextLines inputLines, resultLines;
    for (const InputSpec& input : kInputs)
        inputLines.emplace_back(inputCaption(input.slot, settings).caption,
                                boxText(input, positions[static_cast<std::size_t>(input.slot)], settings));
    // A result that was not reached gets no line at all, whereas writeCsv keeps an empty field for
    // it.
    for (const ResultName& name : kResultNames)
        if (reached(budget, name.result))
            resultLines.emplace_back(
                resultCaption(name.result, settings).caption,
                trimmedLeft(formatResult(budget[name.result], resultSpec(name.result).format, settings)));
    TextSections sections{{"Inputs", inputLines}, {"Results", resultLines}};
    if (sale) {
        sections.push_back(
            {"Market plan",
             {{figureCaption("saleDate", settings).caption, formatDate(calendarTm(sale->date), settings)},
              {figureCaption("salePrice", settings).caption, trimmedLeft(formatMoney(sale->price, 2, 4, settings))}}});
        // Any padding on the left is cut off because writeAligned does its own right-alignment by
        // the width of the text.
        const auto money = [&](double value) { return trimmedLeft(formatMoney(value, 2, 4, settings)); };
        const auto named = [&](std::string_view key) { return figureCaption(key, settings).caption; };
        // One section for each protection, so a plan without any ends after the "Market plan"
        // section.
        for (const StrategyOutcome& s : sale->strategies)
            sections.push_back({"Protection: " + s.name,
                                {{named("protectionPerHead"), money(s.protectionPerHead)},
                                 {named("protectionCostPerHead"), money(s.costPerHead)},
                                 {named("netReturnWithProtection"), money(s.netReturn)},
                                 {named("floor"), money(s.floor)}}});
    }
    writeAligned(out, sections);
}

// Two records are built side by side, names and values. Whatever is added to one must be added to
// the other at the same place, or every later value lands under the wrong name.
void writeCsv(std::ostream& out, const Positions& positions, const BudgetResult& budget,
              const std::optional<PlannedSale>& sale) {
    // Decimals take a point whatever the user's regional settings are, so a program reads the same
    // file everywhere.
    const FormatSettings point = pointDecimalSettings();
    std::vector<std::string> heading, values;
    for (const InputSpec& input : kInputs) {
        heading.emplace_back(input.stem);
        values.push_back(boxText(input, positions[static_cast<std::size_t>(input.slot)], point));
    }
    for (const ResultName& name : kResultNames) {
        heading.emplace_back(name.key);
        // The empty field keeps the columns in place after a fault and cannot be mistaken for a
        // computed 0.
        values.push_back(reached(budget, name.result) ? shortestNumber(budget[name.result]) : "");
    }
    if (sale) {
        // These columns come last and only with a plan, so the columns before them keep their
        // positions either way.
        heading.insert(heading.end(), {"salePrice", "saleDate"});
        values.insert(values.end(), {shortestNumber(sale->price), isoDate(sale->date)});
    }
    out << csvRecord(heading) << csvRecord(values);
}

void writeJson(std::ostream& out, const Positions& positions, const BudgetResult& budget,
               const std::optional<PlannedSale>& sale) {
    nlohmann::ordered_json json;
    // The reference is finished with before the next key is added to json: ordered_json keeps its
    // members in a vector, so adding one can move the others and leave an older reference
    // dangling. Assigning an empty object first makes the key appear as {} even if nothing is put
    // in it.
    auto& inputs = json["inputs"] = nlohmann::ordered_json::object();
    for (const InputSpec& input : kInputs)
        inputs[std::string(input.stem)] = jsonValue(input, positions[static_cast<std::size_t>(input.slot)]);
    auto& results = json["results"] = nlohmann::ordered_json::object();
    for (const ResultName& name : kResultNames)
        if (reached(budget, name.result)) results[std::string(name.key)] = budget[name.result];
    if (sale) {
        json["salePrice"] = sale->price;
        json["saleDate"] = isoDate(sale->date);
        // Without protections the key is absent rather than an empty array.
        if (sale->protects) {
            auto& strategies = json["strategies"] = nlohmann::ordered_json::array();
            for (const StrategyOutcome& s : sale->strategies)
                strategies.push_back({{"name", s.name},
                                      {"protectionPerHead", s.protectionPerHead},
                                      {"netReturn", s.netReturn},
                                      {"floor", s.floor}});
        }
    }
    // Present in every output, null when the budget ran through, so a reader can test this one key
    // before relying on the results. Both branches are spelled out as ordered_json because the
    // conditional needs one common type.
    json["fault"] = budget.fault == Fault::None ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(std::string(faultMessage(budget.fault)));
    out << json.dump(2) << '\n';
}

}  // namespace

// The steps depend on each other: the plan is settled on the positions, the market prices need the
// plan, and the budget needs all three. A Misuse from the first steps leaves before anything is
// written to out.
int budget(const BudgetOptions& options, std::ostream& out, std::ostream& err) {
    const Positions positions = basePositions(options);
    const std::optional<SalePricing> pricing = salePricingFor(options, positions);
    const MarketPrices market = marketPricesOf(options, pricing);
    // pointerTo yields a pointer into the local pricing, or null without a plan, so pricing has to
    // outlive the call.
    const BudgetResult result = computeBudget(CalculationValues(positions), pointerTo(pricing), &market);
    const std::optional<PlannedSale> sale = plannedSale(pricing, positions, result, market);
    if (options.format == "json")
        writeJson(out, positions, result, sale);
    else if (options.format == "csv")
        writeCsv(out, positions, result, sale);
    else
        writeText(out, positions, result, sale);
    // Notes and the fault message go to err, which keeps out parseable as JSON or CSV.
    if (pricing)
        for (const std::string& note :
             protectionNotes(*pricing, CalculationValues(positions), result, FormatSettings::fromSystem()))
            err << note << '\n';
    // The report is already written at this point, so a fault still leaves the results reached
    // before it, followed by the message and a different exit code.
    if (result.fault == Fault::None) return kDone;
    err << faultMessage(result.fault) << '\n';
    return kFault;
}

}  // namespace gainwise::cli
