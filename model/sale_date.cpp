/*
 * Runs the budget once for each day count of a range, then compares neighbouring rows and picks
 * the best one. saleDateTable makes three passes over the same rows: the first fills in date and
 * budget, the second derives the marginal figures from each pair of neighbours, the third finds
 * the highest net return. bestDaySentence and saleDateCsv turn the finished table into text and
 * run no budget of their own. A budget that faults keeps its row, so the comparisons test what it
 * reached before using its figures.
 */
#include "model/sale_date.h"

#include <cmath>

#include "model/calculation_values.h"
#include "model/csv.h"
#include "model/format.h"
#include "model/inputs.h"
#include "model/whatif.h"

namespace gainwise {
std::optional<double> SaleDateRow::netReturn() const {
    if (!reached(budget, Result::NetReturn)) return std::nullopt;
    return budget[Result::NetReturn];
}

SaleDateTable saleDateTable(const Positions& base, const SalePricing& pricing, int slot, int from, int to, int step) {
    if (slot != Slot::penDays && slot != Slot::pasDays)
        throw Error("A sale date extends the pen days or the pasture days");
    const InputSpec& input = kInputs[static_cast<std::size_t>(slot)];
    const std::string range = std::to_string(input.min) + " to " + std::to_string(input.max);
    if (from < input.min || to > input.max || from > to)
        throw Error(std::string(input.caption) + ": a range from " + range + " days, first to last, not " +
                    std::to_string(from) + " to " + std::to_string(to));
    if (step < 1) throw Error("The step is a whole number of days from 1, not " + std::to_string(step));

    SaleDateTable table;
    table.slot = slot;
    CalculationValues values(base);
    // The input that stays fixed is read once here; the loop overwrites only the extended one, and
    // the sale date needs the sum of both.
    const int otherDays = slot == Slot::penDays ? values.pasDays : values.penDays;
    // From 60 to 100 by 15 gives 60, 75 and 90: `to` is a row only when the steps land on it.
    for (long days = from; days <= to; days += step) {
        values.set(slot, static_cast<std::int32_t>(days));
        SaleDateRow row;
        row.days = static_cast<int>(days);
        row.date = pricing.saleDate(otherDays + row.days);
        row.budget = computeBudget(values, &pricing);
        table.rows.push_back(row);
    }
    // Stricter than netReturn(): a row with a fault is left out of the marginal figures even if
    // its cost was reached.
    const auto costReached = [](const SaleDateRow& row) {
        return row.budget.fault == Fault::None && reached(row.budget, Result::CostPerHead);
    };
    for (std::size_t i = 0; i + 1 < table.rows.size(); ++i) {
        SaleDateRow& row = table.rows[i];
        const SaleDateRow& next = table.rows[i + 1];
        if (!costReached(row) || !costReached(next)) continue;
        const double gain = next.budget[Result::SaleWeight] - row.budget[Result::SaleWeight];
        if (gain == 0) continue;
        // Dollars per lb of gain times 100 is $/cwt: from 800 to 830 lb, a sale value up from
        // $1,200 to $1,236 gives 36 / 30 x 100 = 120.
        row.marginalValueOfGain = (next.budget.saleValue - row.budget.saleValue) / gain * 100;
        row.marginalCostOfGain = (next.budget[Result::CostPerHead] - row.budget[Result::CostPerHead]) / gain * 100;
    }
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const std::optional<double> net = table.rows[i].netReturn();
        // The strict > keeps the earliest of equal rows. `best` is set only to a row with a net
        // return, so reading that back is never empty.
        if (net && (!table.best || *net > *table.rows[*table.best].netReturn())) table.best = i;
    }
    return table;
}

std::string bestDaySentence(const SaleDateTable& table, const BudgetResult& scenario, const FormatSettings& settings) {
    if (!table.best) return "No day of the range has a net return: every budget faults before it.";
    const SaleDateRow& best = table.rows[*table.best];
    const std::string days = table.slot == Slot::penDays ? " pen days" : " pasture days";
    std::string sentence = "Best: sell on " + formatDate(calendarTm(best.date), settings) + " after " +
                           std::to_string(best.days) + days + " at " +
                           formatNumber(best.budget[Result::SaleWeight], 0, 1, settings) + " lb";
    if (!reached(scenario, Result::NetReturn)) return sentence + ".";
    const double more = *best.netReturn() - scenario[Result::NetReturn];
    const std::string amount = formatMoney(std::fabs(more), 2, 1, settings);
    // Compared as formatted text, so a difference that rounds away reads as equal and not as a
    // zero amount more or less.
    if (amount == formatMoney(0, 2, 1, settings)) return sentence + ", as much as the scenario's day.";
    return sentence + ", " + amount + "/head " + (more > 0 ? "more" : "less") + " than the scenario's day.";
}

std::string saleDateCsv(const SaleDateTable& table) {
    std::string csv = csvRecord(
        {"days", "date", "saleWeight", "price", "netReturn", "marginalValueOfGain", "marginalCostOfGain", "fault"});
    const auto number = [](const std::optional<double>& value) { return value ? shortestNumber(*value) : ""; };
    for (const SaleDateRow& row : table.rows)
        csv += csvRecord({std::to_string(row.days), isoDate(row.date), shortestNumber(row.budget[Result::SaleWeight]),
                          shortestNumber(row.price()), number(row.netReturn()), number(row.marginalValueOfGain),
                          number(row.marginalCostOfGain), std::string(faultMessage(row.budget.fault))});
    return csv;
}

}  // namespace gainwise
