// The What-if grid as CSV text that every spreadsheet reads alike (RFC 4180, CR LF line ends):
// the top-left cell names the result and both inputs with their units; the rest of the first
// row holds the column input's values and the rest of the first column the row input's, as
// their boxes would show them but always with a '.' decimal point; each cell is the result
// unrounded, as the shortest text that reads back as the same double, and empty where that
// budget faults before reaching the result. No other lines. No Qt here.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

#include "model/budget.h"
#include "model/model.h"

namespace gainwise {

// "Net return (loss) per head ($ per head); rows: Purch. price, $/cwt ($ per cwt);
// columns: Selling price, $/cwt ($ per cwt)". Throws gainwise::Error as budgetGrid does.
std::string gridCorner(int rowSlot, int columnSlot, Result result);

// The grid of budgetGrid(base, rowSlot, rowPositions, columnSlot, columnPositions) as CSV,
// showing `result`. Positions outside their bar's range are clamped, in the headings too.
// Throws gainwise::Error as budgetGrid does.
std::string gridCsv(const Positions& base, int rowSlot, std::span<const std::int32_t> rowPositions, int columnSlot,
                    std::span<const std::int32_t> columnPositions, Result result);

// The same text from cells that budgetGrid has already computed for these slots and
// positions (row-major), so that a window showing the grid need not compute it twice.
// Throws gainwise::Error when the number of cells does not match.
std::string gridCsv(int rowSlot, std::span<const std::int32_t> rowPositions, int columnSlot,
                    std::span<const std::int32_t> columnPositions, Result result, std::span<const BudgetResult> cells);

// The text of gridCsv(base, ...) written to `out` one row at a time, so that a grid of any
// size needs the memory of one row only.
// With `pricing`, every sale is priced by that market plan.
void writeGridCsv(std::ostream& out, const Positions& base, int rowSlot, std::span<const std::int32_t> rowPositions,
                  int columnSlot, std::span<const std::int32_t> columnPositions, Result result,
                  const SalePricing* pricing = nullptr);

}  // namespace gainwise
