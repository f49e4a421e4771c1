// `sale-date`: the budget over a range of pen or pasture days, each sold that many days later at
// its own weight and price, and the best day to sell.
#include <algorithm>
#include <ostream>

#include "cli/cli_common.h"
#include "model/captions.h"
#include "model/format.h"
#include "model/sale_date.h"
#include "model/whatif.h"

namespace gainwise::cli {
namespace {

// An empty text means the option was not given, and fallback is returned without a range check.
// Anything else goes to wholeOption with the bounds cast to unsigned, so lowest and highest must
// not be negative: -1 would turn into a huge bound.
int dayOption(const std::string& option, const std::string& text, int fallback, int lowest, int highest,
              const std::string& range) {
    if (text.empty()) return fallback;
    return static_cast<int>(
        wholeOption(option, text, static_cast<std::uint64_t>(lowest), static_cast<std::uint64_t>(highest), range));
}

// ordered_json keeps keys in the order they are first assigned, so the order of these lines is the
// order in the output. The net return and the marginal figures can be absent and are then written
// as null, which keeps their keys present.
nlohmann::ordered_json rowJson(const SaleDateRow& row, bool marginals) {
    nlohmann::ordered_json json;
    json["days"] = row.days;
    json["date"] = isoDate(row.date);
    json["saleWeight"] = row.budget[Result::SaleWeight];
    json["price"] = row.price();
    json["netReturn"] = jsonOrNull(row.netReturn());
    // The best day is written without these keys; its full row, marginal figures and fault
    // included, is already among the rows.
    if (marginals) {
        json["marginalValueOfGain"] = jsonOrNull(row.marginalValueOfGain);
        json["marginalCostOfGain"] = jsonOrNull(row.marginalCostOfGain);
        // This key appears only on a faulted budget. NoGain arises after the budget has its net
        // return, so a fault need not mean that the earlier figures are missing.
        if (row.budget.fault != Fault::None) json["fault"] = std::string(faultMessage(row.budget.fault));
    }
    return json;
}

void writeJson(std::ostream& out, const SaleDateTable& table) {
    nlohmann::ordered_json json;
    // At the top level "days" holds the stem of the input being varied, while inside a row the
    // same key holds a number of days.
    json["days"] = std::string(kInputs[static_cast<std::size_t>(table.slot)].stem);
    // rows refers into json, and ordered_json stores its members in a vector that can move when a
    // key is added. The array is therefore filled before "best" is assigned, and rows must not be
    // used after that.
    auto& rows = json["rows"] = nlohmann::ordered_json::array();
    for (const SaleDateRow& row : table.rows) rows.push_back(rowJson(row, true));
    json["best"] = table.best ? rowJson(table.rows[*table.best], false) : nlohmann::ordered_json(nullptr);
    out << json.dump(2) << '\n';
}

// A column a figure, right-aligned under its heading, in the user's regional settings; then the
// best day. The headings name the figures as the caption table does, broken into lines no wider
// than a column needs (at least 12 characters), their last lines on one line.
void writeText(std::ostream& out, const SaleDateTable& table, const std::string& best) {
    const FormatSettings settings = FormatSettings::fromSystem();
    // An absent figure shows as "-". The blanks that pad a short figure to its minimum width are
    // trimmed, or they would count towards the column's width.
    const auto money = [&](const std::optional<double>& value) {
        return value ? trimmedLeft(formatMoney(*value, 2, 4, settings)) : std::string("-");
    };
    // The order here must match the cells pushed for each row below: widths has one entry per
    // heading and is indexed by cell, so an extra cell would run past its end.
    const std::vector<std::string> headings{
        inputCaption(table.slot, settings).caption,           figureCaption("saleDate", settings).caption,
        resultCaption(Result::SaleWeight, settings).caption,  figureCaption("salePrice", settings).caption,
        resultCaption(Result::NetReturn, settings).caption,   figureCaption("marginalValueOfGain", settings).caption,
        figureCaption("marginalCostOfGain", settings).caption};
    std::vector<std::vector<std::string>> rows;
    for (const SaleDateRow& row : table.rows)
        rows.push_back({std::to_string(row.days), formatDate(calendarTm(row.date), settings),
                        trimmedLeft(formatNumber(row.budget[Result::SaleWeight], 0, 1, settings)), money(row.price()),
                        money(row.netReturn()), money(row.marginalValueOfGain), money(row.marginalCostOfGain)});
    constexpr std::size_t kNarrowest = 12;
    // Widths come from the cells first, because the headings are then wrapped to suit them.
    std::vector<std::size_t> widths(headings.size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], textWidth(row[c]));
    std::vector<std::vector<std::string>> headingLines;
    std::size_t depth = 0;
    for (std::size_t c = 0; c < headings.size(); ++c) {
        // A column whose widest cell takes 7 characters wraps its heading at 12. If the longest
        // line that results takes 9, the column becomes 9 wide, not 12.
        headingLines.push_back(captionLines(headings[c], std::max(widths[c], kNarrowest)));
        for (const std::string& line : headingLines.back()) widths[c] = std::max(widths[c], textWidth(line));
        depth = std::max(depth, headingLines.back().size());
    }
    // With a depth of 3, a heading of one line gets two empty strings in front and so lands on the
    // third line. The subtraction cannot go below zero, since depth is the largest line count.
    for (std::size_t c = 0; c < headings.size(); ++c)  // the last lines side by side
        headingLines[c].insert(headingLines[c].begin(), depth - headingLines[c].size(), std::string());
    // Turns the headings from column-by-line into line-by-column, the shape of the rows, so that
    // one loop prints both.
    std::vector<std::vector<std::string>> lines(depth);
    for (std::size_t line = 0; line < depth; ++line)
        for (const auto& heading : headingLines) lines[line].push_back(heading[line]);
    lines.insert(lines.end(), rows.begin(), rows.end());
    for (const auto& line : lines) {
        std::string text;
        // The padding is an unsigned difference; it cannot wrap because widths[c] is at least the
        // width of every heading line and cell in the column.
        for (std::size_t c = 0; c < line.size(); ++c)
            text += (c == 0 ? "" : "  ") + std::string(widths[c] - textWidth(line[c]), ' ') + line[c];
        // On a line of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole text is
        // erased.
        out << text.erase(text.find_last_not_of(' ') + 1) << '\n';
    }
    out << '\n' << best << '\n';
}

}  // namespace

// Reads and checks the options, has saleDateTable work out the rows, and writes them in the chosen
// format. The table is written even when no day has a net return; only the exit code and the
// message on err then differ.
int saleDate(const SaleDateOptions& options, std::ostream& out, std::ostream& err) {
    if (options.days != "penDays" && options.days != "pasDays")
        throw Misuse("--days takes penDays or pasDays; not '" + quotedPart(options.days) + "'");
    const InputSpec& days = inputNamed(options.days);
    const std::string range =
        "a whole number of days from " + std::to_string(days.min) + " to " + std::to_string(days.max);
    // Left-out bounds cover the input's full range. The step starts at 1 whatever the input's own
    // minimum is, so it can never be 0.
    const int from = dayOption("--from", options.from, days.min, days.min, days.max, range);
    const int to = dayOption("--to", options.to, days.max, days.min, days.max, range);
    const int step = dayOption("--step", options.step, 1, 1, days.max,
                               "a whole number of days from 1 to " + std::to_string(days.max));
    // Equal bounds pass and ask for a single day.
    if (from > to) throw Misuse("--from " + std::to_string(from) + " lies after --to " + std::to_string(to));

    const Positions base = basePositions(options);
    // Without a plan the sale is priced as typed, bought today.
    const SalePricing pricing = salePricingFor(options, base).value_or(SalePricing({}, base, localToday()));
    const SaleDateTable table = saleDateTable(base, pricing, days.slot, from, to, step);
    if (options.format == "json")
        writeJson(out, table);
    else if (options.format == "csv")
        out << saleDateCsv(table);
    else
        writeText(out, table, bestDaySentence(table, computeBudget(base, &pricing), FormatSettings::fromSystem()));
    if (table.best) return kDone;
    err << "No day of the range has a net return: every budget faults before it\n";
    return kFault;
}

}  // namespace gainwise::cli
