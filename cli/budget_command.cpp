// `budget`: the 27 inputs and 16 results of one scenario, as text, CSV or JSON.
#include <ostream>

#include "cli/cli_common.h"
#include "model/budget.h"
#include "model/captions.h"
#include "model/csv.h"
#include "model/typed_value.h"
#include "model/whatif.h"

namespace gainwise::cli {
namespace {

// Captions as the analysis window names them and values as the window shows them, in the user's
// regional settings; only the results reached before a fault.
void writeText(std::ostream& out, const Positions& positions, const BudgetResult& budget) {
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
    writeAligned(out, {{"Inputs", inputLines}, {"Results", resultLines}});
}

void writeCsv(std::ostream& out, const Positions& positions, const BudgetResult& budget) {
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
    out << csvRecord(heading) << csvRecord(values);
}

void writeJson(std::ostream& out, const Positions& positions, const BudgetResult& budget) {
    nlohmann::ordered_json json;
    auto& inputs = json["inputs"] = nlohmann::ordered_json::object();
    for (const InputSpec& input : kInputs)
        inputs[std::string(input.stem)] = jsonValue(input, positions[static_cast<std::size_t>(input.slot)]);
    auto& results = json["results"] = nlohmann::ordered_json::object();
    for (const ResultName& name : kResultNames)
        if (reached(budget, name.result)) results[std::string(name.key)] = budget[name.result];
    json["fault"] = budget.fault == Fault::None ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(std::string(faultMessage(budget.fault)));
    out << json.dump(2) << '\n';
}

}  // namespace

int budget(const BudgetOptions& options, std::ostream& out, std::ostream& err) {
    const Positions positions = basePositions(options);
    const BudgetResult result = computeBudget(positions);
    if (options.format == "json")
        writeJson(out, positions, result);
    else if (options.format == "csv")
        writeCsv(out, positions, result);
    else
        writeText(out, positions, result);
    if (result.fault == Fault::None) return kDone;
    err << faultMessage(result.fault) << '\n';
    return kFault;
}

}  // namespace gainwise::cli
