// `grid` and `solve`: one result over two inputs, and the value of one input that brings a
// result closest to a target.
#include <algorithm>
#include <charconv>
#include <ostream>

#include "cli/cli_common.h"
#include "model/captions.h"
#include "model/csv.h"
#include "model/grid_csv.h"
#include "model/typed_value.h"
#include "model/whatif.h"
#include "storage/scenario_csv.h"

namespace gainwise::cli {
namespace {

// One side of the grid: the input it varies, which is pointed to and not owned, and the bar
// positions it takes.
struct Axis {
    const InputSpec* input;
    std::vector<std::int32_t> positions;
};

// In purchPrice=77:93:9 the equals sign is at 10 and the colons at 13 and 16, which gives the stem
// purchPrice, first 77, last 93 and count 9.
Axis axisFrom(const std::string& option, const std::string& spec) {
    const auto malformed = [&] {
        return Misuse(option + " takes STEM=FIRST:LAST:COUNT, as in purchPrice=77:93:9; not '" + quotedPart(spec) +
                      "'");
    };
    const std::size_t equals = spec.find('=');
    // The search starts at the equals sign, so a colon inside the stem is not taken for the first
    // separator.
    const std::size_t firstColon = spec.find(':', equals == std::string::npos ? 0 : equals);
    // A missing first colon is passed on as npos; npos + 1 would wrap to 0 and search from the
    // start again. The check below then needs to test only the second colon.
    const std::size_t secondColon = firstColon == std::string::npos ? firstColon : spec.find(':', firstColon + 1);
    if (equals == std::string::npos || secondColon == std::string::npos ||
        spec.find(':', secondColon + 1) != std::string::npos)
        throw malformed();
    const InputSpec& input = inputNamed(std::string_view(spec).substr(0, equals));
    const std::string first = spec.substr(equals + 1, firstColon - equals - 1);
    const std::string last = spec.substr(firstColon + 1, secondColon - firstColon - 1);
    const std::string count = spec.substr(secondColon + 1);
    // An empty count is left to the check below, where from_chars rejects it and the message can
    // give the permitted range.
    if (first.empty() || last.empty()) throw malformed();

    // As many values as the window's grid takes, and no more than the bar has positions, which
    // would only repeat positions.
    const std::int64_t most = std::min<std::int64_t>(kMostWhatIfValues, std::int64_t{input.max} - input.min + 1);
    int values = 0;
    // from_chars stops at the first character that is no digit, so end must be the end of the
    // text: "9x" parses as 9 but is refused. A number too large for an int sets error.
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), values);
    if (error != std::errc() || end != count.data() + count.size() || values < 2 || values > most)
        throw Misuse(option + ": COUNT is a whole number from 2 to " + std::to_string(most) + " for " +
                     std::string(input.stem) + "; not '" + quotedPart(count) + "'");
    return {&input, evenlySpacedPositions(input.slot, valueFor(input, first), valueFor(input, last), values)};
}

// An input or a result as messages name them, in the regional currency.
std::string named(const InputSpec& input) { return inputCaption(input.slot, FormatSettings::fromSystem()).caption; }
std::string named(const ResultName& result) {
    return resultCaption(result.result, FormatSettings::fromSystem()).caption;
}

}  // namespace

int grid(const GridOptions& options, std::ostream& out, std::ostream&) {
    const Axis rows = axisFrom("--rows", options.rows);
    const Axis columns = axisFrom("--columns", options.columns);
    const ResultName& result = resultNamed(options.result);
    // Compares addresses, so it relies on inputNamed returning the same object whenever the same
    // input is named.
    if (rows.input == columns.input) throw Misuse("--rows and --columns must vary two different inputs");
    const Positions base = basePositions(options);
    const std::optional<SalePricing> pricing = salePricingFor(options, base);
    writeGridCsv(out, base, rows.input->slot, rows.positions, columns.input->slot, columns.positions, result.result,
                 pointerTo(pricing));
    // Faults inside the grid's budgets do not change the exit code.
    return kDone;
}

// Finds the position whose result comes closest to the target, then prints the input's value and
// the result it gives. A miss still prints that closest pair, so a caller has to look at the exit
// code or "reached" to tell it from a hit.
int solve(const SolveOptions& options, std::ostream& out, std::ostream& err) {
    const InputSpec& input = inputNamed(options.input);
    const ResultName& result = resultNamed(options.result);
    const double target = plainNumber(options.target);
    Positions positions = basePositions(options);
    const std::optional<SalePricing> pricing = salePricingFor(options, positions);
    const std::optional<std::int32_t> found =
        solveFor(positions, input.slot, result.result, target, pointerTo(pricing));
    // Nothing is found only when every budget faults before it computes this result, so there is
    // no closest value to print.
    if (!found) {
        err << "No value of " << named(input) << " reaches " << named(result) << ": every such budget faults first\n";
        return kFault;
    }
    // From here positions describes the solved budget. The pricing remains the one made from the
    // base positions, the same one solveFor searched with, so the value below matches the search.
    positions[static_cast<std::size_t>(input.slot)] = *found;
    const double value = computeBudget(positions, pointerTo(pricing))[result.result];
    const bool hit = targetReached(positions, input.slot, *found, result.result, target, pointerTo(pricing));
    if (options.format == "json") {
        nlohmann::ordered_json json;
        json["value"] = jsonValue(input, *found);
        json["result"] = value;
        json["reached"] = hit;
        out << json.dump() << '\n';
    } else {
        // The output uses a decimal point whatever the regional settings, so that scripts can read
        // it; the captions in the messages are regional.
        out << boxText(input, *found, pointDecimalSettings()) << '\n' << shortestNumber(value) << '\n';
    }
    if (hit) return kDone;
    err << "No value of " << named(input) << " reaches " << shortestNumber(target) << " for " << named(result)
        << ": the closest is shown\n";
    return kFault;
}

}  // namespace gainwise::cli
