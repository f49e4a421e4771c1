/*
 * Sets scenarios side by side and gives the texts of their table, for the screen or as CSV.
 * compareScenario comes first: it clamps the positions and computes the budget that the other
 * functions read. comparisonRows then lays out the rows, with a fault row when anyFault finds one,
 * and a cell is the meeting of a row and a scenario. Whether two cells differ or tie is judged on
 * their shown texts, so that the marks agree with what a reader sees.
 */
#include "model/comparison.h"

#include <algorithm>
#include <cstdint>

#include "model/csv.h"
#include "model/inputs.h"
#include "model/result_names.h"
#include "model/typed_value.h"
#include "model/whatif.h"

namespace gainwise {

namespace {

// Strips blanks but not tabs or line ends; a text of blanks alone gives an empty view. The result
// points into the caller's text, so a caller that passes a temporary has to copy the view within
// the same expression, as shownText does.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

const InputSpec& inputOf(const ComparisonRow& row) { return kInputs[static_cast<std::size_t>(row.slot)]; }

constexpr std::string_view kFaultCaption = "Fault";

}  // namespace

// The budget and the split are both computed from the clamped positions and the same pricing, not
// from `stored`. Mixing the two would let the parts of the cost disagree with the budget beside
// them.
ComparedScenario compareScenario(std::string heading, const Positions& stored, const SalePricing* pricing) {
    ComparedScenario scenario;
    scenario.heading = std::move(heading);
    for (const InputSpec& input : kInputs)
        scenario.positions[static_cast<std::size_t>(input.slot)] =
            input.clamp(stored[static_cast<std::size_t>(input.slot)]);
    scenario.budget = computeBudget(scenario.positions, pricing);
    scenario.split = splitCostPerHead(scenario.positions, pricing);
    return scenario;
}

std::vector<ComparisonRow> comparisonRows(bool withFault) {
    std::vector<ComparisonRow> rows;
    for (const ResultName& name : kResultNames) rows.push_back({ComparisonRow::Kind::Result, 0, name.result});
    if (withFault) rows.push_back({ComparisonRow::Kind::Fault, 0, {}});
    for (int slot : inputsInScreenOrder()) rows.push_back({ComparisonRow::Kind::Input, slot, {}});
    return rows;
}

bool anyFault(std::span<const ComparedScenario> scenarios) {
    return std::any_of(scenarios.begin(), scenarios.end(),
                       [](const ComparedScenario& scenario) { return scenario.budget.fault != Fault::None; });
}

std::string rowCaption(const ComparisonRow& row) {
    switch (row.kind) {
    case ComparisonRow::Kind::Input: return std::string(trimmed(inputOf(row).caption));
    case ComparisonRow::Kind::Result: return std::string(resultName(row.result).caption);
    case ComparisonRow::Kind::Fault: break;
    }
    // The fault row leaves the switch and ends here. With no default case, a compiler can warn
    // when a new Kind is not handled.
    return std::string(kFaultCaption);
}

std::string rowUnit(const ComparisonRow& row) {
    switch (row.kind) {
    case ComparisonRow::Kind::Input: return std::string(inputOf(row).unit);
    case ComparisonRow::Kind::Result: return std::string(resultName(row.result).unit);
    case ComparisonRow::Kind::Fault: break;
    }
    return {};
}

std::optional<std::string> shownText(const ComparisonRow& row, const ComparedScenario& scenario,
                                     const FormatSettings& settings) {
    switch (row.kind) {
    case ComparisonRow::Kind::Input:
        return boxText(inputOf(row), scenario.positions[static_cast<std::size_t>(row.slot)], settings);
    case ComparisonRow::Kind::Result:
        // A result the budget stopped short of has no value to show, so this test comes before the
        // number is read.
        if (!reached(scenario.budget, row.result)) return std::nullopt;
        return std::string(trimmed(formatResult(scenario.budget[row.result], resultSpec(row.result).format, settings)));
    case ComparisonRow::Kind::Fault: break;
    }
    if (scenario.budget.fault == Fault::None) return std::nullopt;
    return std::string(faultMessage(scenario.budget.fault));
}

std::optional<std::string> differenceText(const ComparisonRow& row, const ComparedScenario& scenario,
                                          const ComparedScenario& base, const FormatSettings& settings) {
    if (row.kind == ComparisonRow::Kind::Fault) return std::nullopt;
    const std::optional<std::string> shown = shownText(row, scenario, settings);
    const std::optional<std::string> baseShown = shownText(row, base, settings);
    // Comparing the texts hides a difference too small to show: 12.501 and 12.504, shown to the
    // cent, give none. It also returns when either result was not reached, so both numbers read
    // further down are there.
    if (!shown || !baseShown || shown == baseShown) return std::nullopt;
    if (row.kind == ComparisonRow::Kind::Input) {
        const auto slot = static_cast<std::size_t>(row.slot);
        // Subtracting in 64 bits keeps two 32-bit positions from overflowing. Positions 120
        // against a base of 150 give -30, shown as "-" and the box text of 30.
        const std::int64_t difference = std::int64_t{scenario.positions[slot]} - std::int64_t{base.positions[slot]};
        const auto size = static_cast<std::int32_t>(difference < 0 ? -difference : difference);
        return (difference < 0 ? "-" : "+") + boxText(inputOf(row), size, settings);
    }
    const double difference = scenario.budget[row.result] - base.budget[row.result];
    // The sign is written apart from the formatted size, so that it stands ahead of the currency
    // and a gain gets its "+".
    return (difference < 0 ? "-" : "+") + std::string(trimmed(formatResult(difference < 0 ? -difference : difference,
                                                                           resultSpec(row.result).format, settings)));
}

// Works on indices into `scenarios`, leaving out budgets that stop before the net return. The
// highest is found by the unrounded value, then each one that shows the same text joins it, in the
// order of the columns. The result can therefore differ with the decimals that are shown.
std::vector<std::size_t> bestNetReturns(std::span<const ComparedScenario> scenarios, const FormatSettings& settings) {
    const ComparisonRow netReturn{ComparisonRow::Kind::Result, 0, Result::NetReturn};
    std::vector<std::size_t> withReturn;
    for (std::size_t i = 0; i < scenarios.size(); ++i)
        if (reached(scenarios[i].budget, Result::NetReturn)) withReturn.push_back(i);
    if (withReturn.size() < 2) return {};
    const std::size_t highest =
        *std::max_element(withReturn.begin(), withReturn.end(), [&](std::size_t a, std::size_t b) {
            return scenarios[a].budget[Result::NetReturn] < scenarios[b].budget[Result::NetReturn];
        });
    // Two returns that show alike are alike to the reader, whatever lies beyond the cents.
    const std::optional<std::string> best = shownText(netReturn, scenarios[highest], settings);
    std::vector<std::size_t> bests;
    for (std::size_t i : withReturn)
        if (shownText(netReturn, scenarios[i], settings) == best) bests.push_back(i);
    return bests;
}

std::string comparisonCsv(std::span<const ComparedScenario> scenarios) {
    const FormatSettings point = pointDecimalSettings();
    std::vector<std::string> fields{"Input or result", "Unit"};
    for (const ComparedScenario& scenario : scenarios) fields.push_back(scenario.heading);
    std::string text = csvRecord(fields);
    for (const ComparisonRow& row : comparisonRows(anyFault(scenarios))) {
        fields = {rowCaption(row), rowUnit(row)};
        for (const ComparedScenario& scenario : scenarios) {
            // Results skip shownText because it rounds. An unreached result or a missing fault
            // still adds an empty field, which keeps the later scenarios under their own headings.
            if (row.kind == ComparisonRow::Kind::Result)
                fields.push_back(reached(scenario.budget, row.result) ? shortestNumber(scenario.budget[row.result])
                                                                      : "");
            else
                fields.push_back(shownText(row, scenario, point).value_or(""));
        }
        text += csvRecord(fields);
    }
    return text;
}

}  // namespace gainwise
