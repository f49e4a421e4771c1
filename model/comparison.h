// Scenarios side by side: each one's stored positions clamped to their bars' ranges, its budget
// and the split of its cost per head; the rows of the table that shows them, each cell as the
// main window would show it, what stands out in it; and the table as CSV. No Qt here.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/budget.h"
#include "model/cost_split.h"
#include "model/model.h"

namespace gainwise {

struct ComparedScenario {
    std::string heading;    // UTF-8: how the table and the chart name it
    Positions positions{};  // each clamped to its bar's range
    BudgetResult budget;
    CostSplit split;
};

// A scenario as a data file or the main window holds it; a position outside its bar's range is
// clamped to it, as setting the bar would. With `pricing`, its sale is priced by that market plan
// (every column of a comparison by the one plan, settled on the scenario on screen).
ComparedScenario compareScenario(std::string heading, const Positions& stored, const SalePricing* pricing = nullptr);

// The table's rows: every result in Result order (the main window's twelve, then the analysis's
// four), then, when any budget faults, the fault, then the inputs in the order they stand on
// screen.
struct ComparisonRow {
    enum class Kind { Input, Result, Fault };
    Kind kind = Kind::Input;
    int slot = 0;                        // of an input row
    Result result = Result::SaleWeight;  // of a result row

    friend bool operator==(const ComparisonRow&, const ComparisonRow&) = default;
};
std::vector<ComparisonRow> comparisonRows(bool withFault);
inline constexpr int kFirstComparedInputRow = kResultCount;  // without the fault row; one more with it
bool anyFault(std::span<const ComparedScenario> scenarios);
std::string rowCaption(const ComparisonRow& row);  // "Purch. price, $/cwt"
std::string rowUnit(const ComparisonRow& row);     // "$ per cwt"; empty for the fault

// A cell as the main window shows it: an input as its box, a result as its label without the
// leading blanks, nothing for a result the budget did not reach; on the fault row the fault's
// message, or nothing.
std::optional<std::string> shownText(const ComparisonRow& row, const ComparedScenario& scenario,
                                     const FormatSettings& settings);

// The signed difference of a scenario's cell from the base scenario's, shown as its cell is
// ("+$12.50", "-3", "+0.25"): none on the fault row, where either has no value, or where both
// show alike.
std::optional<std::string> differenceText(const ComparisonRow& row, const ComparedScenario& scenario,
                                          const ComparedScenario& base, const FormatSettings& settings);

// The scenarios whose net return shows as the highest one does (ties are all best). None when
// fewer than two scenarios have a net return to compare.
std::vector<std::size_t> bestNetReturns(std::span<const ComparedScenario> scenarios, const FormatSettings& settings);

// The table as CSV text (RFC 4180, CR LF line ends), the same whatever the user's regional
// settings. The heading row: "Input or result", "Unit", then each scenario's heading. An input's
// row holds each value as its box shows it but always with a '.' decimal point; a result's row
// each result unrounded, as the shortest text that reads back as the same double, empty where
// the budget faults before it; the fault row (when there is one) each fault's message.
std::string comparisonCsv(std::span<const ComparedScenario> scenarios);

}  // namespace gainwise
