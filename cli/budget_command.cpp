// `budget`: the 27 inputs and 16 results of one scenario, as text, CSV or JSON.
#include <ostream>

#include "cli/cli_common.h"
#include "model/budget.h"
#include "model/captions.h"
#include "model/csv.h"
#include "model/format.h"
#include "model/inputs.h"
#include "model/typed_value.h"
#include "model/whatif.h"

namespace gainwise::cli {
namespace {

// Under a market plan: the price the sale brings, $/cwt, and the day it is sold.
struct PlannedSale {
    double price;
    CalendarDate date;
};

std::optional<PlannedSale> plannedSale(const std::optional<SalePricing>& pricing, const Positions& positions,
                                       const BudgetResult& budget) {
    if (!pricing) return std::nullopt;
    return PlannedSale{budget.salePrice * 100, pricing->saleDate(positions[Slot::pasDays] + positions[Slot::penDays])};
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
    for (const ResultName& name : kResultNames)
        if (reached(budget, name.result))
            resultLines.emplace_back(
                resultCaption(name.result, settings).caption,
                trimmedLeft(formatResult(budget[name.result], resultSpec(name.result).format, settings)));
    TextSections sections{{"Inputs", inputLines}, {"Results", resultLines}};
    if (sale)
        sections.push_back(
            {"Market plan",
             {{figureCaption("saleDate", settings).caption, formatDate(calendarTm(sale->date), settings)},
              {figureCaption("salePrice", settings).caption, trimmedLeft(formatMoney(sale->price, 2, 4, settings))}}});
    writeAligned(out, sections);
}

void writeCsv(std::ostream& out, const Positions& positions, const BudgetResult& budget,
              const std::optional<PlannedSale>& sale) {
    const FormatSettings point = pointDecimalSettings();
    std::vector<std::string> heading, values;
    for (const InputSpec& input : kInputs) {
        heading.emplace_back(input.stem);
        values.push_back(boxText(input, positions[static_cast<std::size_t>(input.slot)], point));
    }
    for (const ResultName& name : kResultNames) {
        heading.emplace_back(name.key);
        values.push_back(reached(budget, name.result) ? shortestNumber(budget[name.result]) : "");
    }
    if (sale) {
        heading.insert(heading.end(), {"salePrice", "saleDate"});
        values.insert(values.end(), {shortestNumber(sale->price), isoDate(sale->date)});
    }
    out << csvRecord(heading) << csvRecord(values);
}

void writeJson(std::ostream& out, const Positions& positions, const BudgetResult& budget,
               const std::optional<PlannedSale>& sale) {
    nlohmann::ordered_json json;
    auto& inputs = json["inputs"] = nlohmann::ordered_json::object();
    for (const InputSpec& input : kInputs)
        inputs[std::string(input.stem)] = jsonValue(input, positions[static_cast<std::size_t>(input.slot)]);
    auto& results = json["results"] = nlohmann::ordered_json::object();
    for (const ResultName& name : kResultNames)
        if (reached(budget, name.result)) results[std::string(name.key)] = budget[name.result];
    if (sale) {
        json["salePrice"] = sale->price;
        json["saleDate"] = isoDate(sale->date);
    }
    json["fault"] = budget.fault == Fault::None ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(std::string(faultMessage(budget.fault)));
    out << json.dump(2) << '\n';
}

}  // namespace

int budget(const BudgetOptions& options, std::ostream& out, std::ostream& err) {
    const Positions positions = basePositions(options);
    const std::optional<SalePricing> pricing = salePricingFor(options, positions);
    const BudgetResult result = computeBudget(positions, pointerTo(pricing));
    const std::optional<PlannedSale> sale = plannedSale(pricing, positions, result);
    if (options.format == "json")
        writeJson(out, positions, result, sale);
    else if (options.format == "csv")
        writeCsv(out, positions, result, sale);
    else
        writeText(out, positions, result, sale);
    if (result.fault == Fault::None) return kDone;
    err << faultMessage(result.fault) << '\n';
    return kFault;
}

}  // namespace gainwise::cli
