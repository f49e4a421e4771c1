// When to sell: the budget over a range of pen days (or pasture days), each row sold that many
// days later at its own weight and price, with the marginal value and cost of the gain from one
// row to the next and the best day. No Qt here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/budget.h"
#include "model/sale_pricing.h"

namespace gainwise {

struct SaleDateRow {
    int days = 0;  // the extended input's value (pen days or pasture days), not the total
    CalendarDate date;
    BudgetResult budget;  // salePrice is the price the sale brings, $ per lb
    // From this row to the next, $/cwt: the change in the sale value per head (sale weight x
    // price, before death loss and commission) and in the cost per head, each over the change
    // in sale weight. Empty on the last row, next to a row whose budget faults, and where the
    // weight does not change.
    std::optional<double> marginalValueOfGain, marginalCostOfGain;

    double price() const { return budget.salePrice * 100; }  // $/cwt
    std::optional<double> netReturn() const;
};

struct SaleDateTable {
    int slot = 0;  // Slot::penDays or Slot::pasDays
    std::vector<SaleDateRow> rows;
    // The row of the highest net return, the earliest of equals; empty when no row has one.
    std::optional<std::size_t> best;
};

// The rows `from`, `from + step`, ... up to `to` of the input in `slot` (pen or pasture days),
// every other input as in `base`. Throws gainwise::Error naming the bar's range for another
// slot, a range outside the bar, `from` above `to` or a step below 1.
SaleDateTable saleDateTable(const Positions& base, const SalePricing& pricing, int slot, int from, int to,
                            int step = 1);

// "Best: sell on 3 Apr 2027 after 62 pen days at 842 lb, $41.20/head more than the scenario's
// day." in the user's regional settings; `scenario` is the budget of `base` as it stands.
std::string bestDaySentence(const SaleDateTable& table, const BudgetResult& scenario, const FormatSettings& settings);

// The table as CSV, as `gainwise-cli sale-date --format csv` and the Sale date tab write it: the
// JSON keys as headings, numbers in their shortest exact form whatever the regional settings, an
// empty field for a figure a row has none of, and the row's fault.
std::string saleDateCsv(const SaleDateTable& table);

}  // namespace gainwise
