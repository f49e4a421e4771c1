/*
 * Writes a two-input grid of budget results as CSV, a heading row first and then one record per
 * row position. headingRow and gridRow build the records, so the text is the same whether the
 * cells come from the caller or are computed here. writeGridCsv computes and writes row by row,
 * and the gridCsv that takes base positions is that function run into a string. The slots must
 * pass checkSlots before they index kInputs, which is why each public entry checks them or calls
 * one that does.
 */
#include "model/grid_csv.h"

#include <ostream>
#include <sstream>
#include <vector>

#include "model/csv.h"
#include "model/inputs.h"
#include "model/result_names.h"
#include "model/typed_value.h"
#include "model/whatif.h"

namespace gainwise {
namespace {

// budgetGrid checks the slots before it computes anything; with no positions it computes nothing.
void checkSlots(int rowSlot, int columnSlot) { budgetGrid(Positions{}, rowSlot, {}, columnSlot, {}); }

// Captions such as "Purch. price, $/cwt" contain a comma, so the corner cell relies on csvRecord
// to quote it.
std::string named(std::string_view name, std::string_view unit) {
    return std::string(name) + " (" + std::string(unit) + ")";
}

std::string headingRow(int rowSlot, int columnSlot, std::span<const std::int32_t> columnPositions, Result result) {
    const InputSpec& column = kInputs[static_cast<std::size_t>(columnSlot)];
    const FormatSettings point = pointDecimalSettings();
    std::vector<std::string> fields;
    fields.reserve(columnPositions.size() + 1);
    // gridCorner also checks the slots, but column has been looked up by then: callers must check
    // them first.
    fields.push_back(gridCorner(rowSlot, columnSlot, result));
    for (std::int32_t position : columnPositions) fields.push_back(boxText(column, column.clamp(position), point));
    return csvRecord(fields);
}

std::string gridRow(const InputSpec& rowInput, std::int32_t rowPosition, std::span<const BudgetResult> cells,
                    Result result) {
    std::vector<std::string> fields;
    fields.reserve(cells.size() + 1);
    // The label shows the clamped position, the one the row's budgets are computed for.
    fields.push_back(boxText(rowInput, rowInput.clamp(rowPosition), pointDecimalSettings()));
    // A result that was not reached still gets its empty field, so that later cells stay under
    // their own headings.
    for (const BudgetResult& cell : cells) fields.push_back(reached(cell, result) ? shortestNumber(cell[result]) : "");
    return csvRecord(fields);
}

}  // namespace

std::string gridCorner(int rowSlot, int columnSlot, Result result) {
    checkSlots(rowSlot, columnSlot);
    const InputSpec& row = kInputs[static_cast<std::size_t>(rowSlot)];
    const InputSpec& column = kInputs[static_cast<std::size_t>(columnSlot)];
    const ResultName& shown = resultName(result);
    return named(shown.caption, shown.unit) + "; rows: " + named(row.caption, row.unit) +
           "; columns: " + named(column.caption, column.unit);
}

std::string gridCsv(int rowSlot, std::span<const std::int32_t> rowPositions, int columnSlot,
                    std::span<const std::int32_t> columnPositions, Result result, std::span<const BudgetResult> cells) {
    checkSlots(rowSlot, columnSlot);
    // The row slices below depend on this count, as subspan does not check its bounds. With 4
    // columns, row 2 takes cells 8 to 11.
    if (cells.size() != rowPositions.size() * columnPositions.size())
        throw Error("The grid has " + std::to_string(cells.size()) + " cells, not " +
                    std::to_string(rowPositions.size()) + " x " + std::to_string(columnPositions.size()));
    const InputSpec& rowInput = kInputs[static_cast<std::size_t>(rowSlot)];
    std::string text = headingRow(rowSlot, columnSlot, columnPositions, result);
    for (std::size_t r = 0; r < rowPositions.size(); ++r)
        text += gridRow(rowInput, rowPositions[r], cells.subspan(r * columnPositions.size(), columnPositions.size()),
                        result);
    return text;
}

void writeGridCsv(std::ostream& out, const Positions& base, int rowSlot, std::span<const std::int32_t> rowPositions,
                  int columnSlot, std::span<const std::int32_t> columnPositions, Result result,
                  const SalePricing* pricing) {
    // Done before the first write, so that a bad slot throws while out is still untouched. An
    // error in a later row leaves the rows before it written.
    checkSlots(rowSlot, columnSlot);
    const InputSpec& rowInput = kInputs[static_cast<std::size_t>(rowSlot)];
    out << headingRow(rowSlot, columnSlot, columnPositions, result);
    for (std::int32_t rowPosition : rowPositions) {
        // A span over the loop variable makes a grid of one row. Its cells are freed at the end of
        // each pass, which keeps memory to a single row however many there are.
        const std::vector<BudgetResult> cells = budgetGrid(
            base, rowSlot, std::span<const std::int32_t>(&rowPosition, 1), columnSlot, columnPositions, pricing);
        out << gridRow(rowInput, rowPosition, cells, result);
    }
}

std::string gridCsv(const Positions& base, int rowSlot, std::span<const std::int32_t> rowPositions, int columnSlot,
                    std::span<const std::int32_t> columnPositions, Result result) {
    std::ostringstream text;
    // No pricing is passed, so the default null applies.
    writeGridCsv(text, base, rowSlot, rowPositions, columnSlot, columnPositions, result);
    // Moving the stream lets str() hand over its buffer instead of copying the whole grid.
    return std::move(text).str();
}

}  // namespace gainwise
