/*
 * Turns command-line options into runs of the budget model, its grids, its solver and its risk
 * trials, and moves scenarios between the data file and CSV text. The commands that compute start
 * from basePositions, which gives an integer position for each input; the model works on those
 * positions and the output code turns them back into readable values. Text the user typed goes
 * through small readers that throw Misuse, while a faulting budget ends in an exit status and a
 * message on err. Results go to out and messages to err, so piped output holds results alone.
 */
#include "cli/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "model/budget.h"
#include "model/csv.h"
#include "model/format.h"
#include "model/grid_csv.h"
#include "model/inputs.h"
#include "model/result_names.h"
#include "model/risk.h"
#include "model/risk_setup.h"
#include "model/typed_value.h"
#include "model/whatif.h"
#include "storage/scenario_csv.h"

namespace gainwise::cli {
namespace {

// ---- reading the command line's words ------------------------------------------------------

std::string allStems() {
    std::string stems;
    // The separator goes in before each stem but the first, so the list needs no trimming at its
    // end.
    for (const InputSpec& input : kInputs) stems += (stems.empty() ? "" : ", ") + std::string(input.stem);
    return stems;
}

// Returns the table entry for a stem. A miss lists the valid stems in the message. The axes of a
// grid, the input of solve, and --set, --vary and --correlate all come through here, so they
// report an unknown input alike.
const InputSpec& inputNamed(std::string_view stem) {
    if (const InputSpec* input = findInput(stem)) return *input;
    throw Misuse("Unknown input '" + quotedPart(stem) + "'; the inputs are " + allStems());
}

const ResultName& resultNamed(std::string_view key) {
    if (const ResultName* name = findResult(key)) return *name;
    std::string keys;
    for (const ResultName& name : kResultNames) keys += (keys.empty() ? "" : ", ") + std::string(name.key);
    throw Misuse("Unknown result '" + quotedPart(key) + "'; the results are " + keys);
}

// The conversion's message, quoting at most 80 characters of the text.
Misuse unreadableMisuse(const Error& unreadable, std::string_view text) {
    std::string message = unreadable.what();
    // Long text is cut where it stands in the message, and the words around it stay. Empty text is
    // found at position 0 but is never longer than the limit, so it leaves the message as it is.
    if (const std::size_t at = message.find(text); at != std::string::npos && text.size() > kQuotedCharacters)
        message.replace(at, text.size(), quotedPart(text));
    return Misuse(message);
}

// A value for an input, read and checked as its box would (RefusedValue when out of range).
double valueFor(const InputSpec& input, std::string_view text) {
    try {
        return typedValue(input, text, pointDecimalSettings());
    } catch (const RefusedValue&) {
        // This handler must stand before the one for Error: a RefusedValue is an Error too, and
        // would otherwise turn into a Misuse and lose its type.
        throw;
    } catch (const Error& unreadable) {
        throw unreadableMisuse(unreadable, text);
    }
}

// Reads a number that belongs to no input: a solve target, a correlation or a percentage. No range
// is checked here, so a caller with limits applies its own, as riskRequest does for --risk-rated.
double plainNumber(std::string_view text) {
    try {
        return textToFloat(text, pointDecimalSettings());
    } catch (const Error& unreadable) {
        throw unreadableMisuse(unreadable, text);
    }
}

// Builds the starting positions in layers: the start-up scenario, then the saved scenario if one
// is asked for, which overwrites every input in kInputs, then the --set values. The layers must
// keep this order, since each one overrides what lies below it.
Positions basePositions(const BaseOptions& options) {
    Positions positions = startupPositions();
    if (options.hasScenario) {
        ScenarioFile file(options.file);
        file.openForReading();
        std::vector<std::size_t> found;
        std::string stored;
        bool storable = true;
        try {
            stored = storedName(options.scenario);
        } catch (const Error&) {
            storable = false;  // no stored name can match a name that cannot be stored
        }
        // A file error is the file's fault, not a missing scenario: it goes through.
        if (storable) found = file.find(stored);
        // Also reached when the name cannot be stored: the search is skipped then and found stays
        // empty, so both cases give the same message.
        if (found.empty()) throw Error("No scenario named '" + quotedPart(options.scenario) + "' in " + options.file);
        // The last of that name, as OPEN leaves it on screen, each bar clamping its value.
        const ScenarioRecord record = file.read(found.back());
        for (const InputSpec& input : kInputs)
            positions[static_cast<std::size_t>(input.slot)] =
                input.clamp(record.slots[static_cast<std::size_t>(input.slot)]);
    }
    // Applied in the order given, so a later --set for the same input wins. Each splits at its
    // first '=': purchPrice=85 gives the stem purchPrice and the text 85, which valueFor checks as
    // a value before positionOfValue turns it into a position.
    for (const std::string& set : options.sets) {
        const std::size_t equals = set.find('=');
        if (equals == std::string::npos)
            throw Misuse("--set takes STEM=VALUE, as in purchPrice=85; not '" + quotedPart(set) + "'");
        const InputSpec& input = inputNamed(std::string_view(set).substr(0, equals));
        positions[static_cast<std::size_t>(input.slot)] =
            positionOfValue(input, valueFor(input, std::string_view(set).substr(equals + 1)));
    }
    return positions;
}

// ---- the budget's three forms --------------------------------------------------------------

std::size_t characters(std::string_view utf8) {
    // Counts the bytes that start a character, since UTF-8 continuation bytes have the form
    // 10xxxxxx. For "é", stored as C3 A9, A9 & C0 is 80 and is skipped, so the count is 1. Padding
    // by size() would push such lines out of column.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string trimmedLeft(std::string text) {
    // Text of spaces alone, or no text, becomes empty: find_first_not_of then returns npos and
    // erase takes the whole string.
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// Captions and values as the window shows them, in the user's regional settings; only the
// results reached before a fault.
void writeText(std::ostream& out, const Positions& positions, const BudgetResult& budget) {
    const FormatSettings settings = FormatSettings::fromSystem();
    std::vector<std::pair<std::string, std::string>> inputLines, resultLines;
    for (const InputSpec& input : kInputs)
        inputLines.emplace_back(input.caption,
                                boxText(input, positions[static_cast<std::size_t>(input.slot)], settings));
    for (const ResultName& name : kResultNames)
        if (reached(budget, name.result))
            resultLines.emplace_back(
                name.caption, trimmedLeft(formatResult(budget[name.result], resultSpec(name.result).format, settings)));

    // One pair of widths serves both sections, so the values line up from Inputs down through
    // Results.
    std::size_t captionWidth = 0, valueWidth = 0;
    for (const auto* lines : {&inputLines, &resultLines})
        for (const auto& [caption, value] : *lines) {
            captionWidth = std::max(captionWidth, characters(caption));
            valueWidth = std::max(valueWidth, characters(value));
        }
    // Pads between caption and value so that values end in the same column. With widths 20 and 8,
    // a caption of 12 characters and a value of 5 get 20 - 12 + 2 + 8 - 5 = 13 spaces. The widths
    // are maxima over these same lines, so the unsigned subtractions cannot wrap.
    const auto section = [&](const char* heading, const auto& lines) {
        out << heading << '\n';
        for (const auto& [caption, value] : lines)
            out << "  " << caption
                << std::string(captionWidth - characters(caption) + 2 + valueWidth - characters(value), ' ') << value
                << '\n';
    };
    section("Inputs", inputLines);
    out << '\n';
    section("Results", resultLines);
}

// Writes one record of names and one of values. A result the budget did not reach keeps its column
// with an empty cell, so the columns stay the same whether or not the budget faults. Numbers use
// the point-decimal settings, whatever the user's region.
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

// An input's value in JSON: whole values as integers, the others as the double nearest the
// box's value.
nlohmann::ordered_json jsonValue(const InputSpec& input, std::int32_t position) {
    // With a divisor of 100, position 8500 gives the integer 85, and 8525 leaves a remainder of 25
    // and gives 85.25.
    if (position % input.displayDivisor == 0) return position / input.displayDivisor;
    return static_cast<double>(position) / input.displayDivisor;
}

void writeJson(std::ostream& out, const Positions& positions, const BudgetResult& budget) {
    nlohmann::ordered_json json;
    // ordered_json keeps its members in a vector, so adding a key to json can move the earlier
    // ones and leave this reference dangling. The inputs must therefore be complete before
    // "results" is added below.
    auto& inputs = json["inputs"] = nlohmann::ordered_json::object();
    for (const InputSpec& input : kInputs)
        inputs[std::string(input.stem)] = jsonValue(input, positions[static_cast<std::size_t>(input.slot)]);
    auto& results = json["results"] = nlohmann::ordered_json::object();
    for (const ResultName& name : kResultNames)
        if (reached(budget, name.result)) results[std::string(name.key)] = budget[name.result];
    // The key is present either way: null when the budget ran through, otherwise the fault's
    // message.
    json["fault"] = budget.fault == Fault::None ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(std::string(faultMessage(budget.fault)));
    out << json.dump(2) << '\n';
}

// ---- grids ---------------------------------------------------------------------------------

struct Axis {
    // Points at the entry inputNamed returned and does not own it; grid compares these pointers to
    // see whether both axes name the same input.
    const InputSpec* input;
    std::vector<std::int32_t> positions;
};

Axis axisFrom(const std::string& option, const std::string& spec) {
    const auto malformed = [&] {
        return Misuse(option + " takes STEM=FIRST:LAST:COUNT, as in purchPrice=77:93:9; not '" + quotedPart(spec) +
                      "'");
    };
    // In purchPrice=77:93:9 the '=' is at 10 and the colons at 13 and 16, which cuts out 77, 93
    // and 9. The colon search starts at the '=', so a colon before it stays in the stem and fails
    // there as an unknown input.
    const std::size_t equals = spec.find('=');
    const std::size_t firstColon = spec.find(':', equals == std::string::npos ? 0 : equals);
    const std::size_t secondColon = firstColon == std::string::npos ? firstColon : spec.find(':', firstColon + 1);
    if (equals == std::string::npos || secondColon == std::string::npos ||
        spec.find(':', secondColon + 1) != std::string::npos)
        throw malformed();
    const InputSpec& input = inputNamed(std::string_view(spec).substr(0, equals));
    const std::string first = spec.substr(equals + 1, firstColon - equals - 1);
    const std::string last = spec.substr(firstColon + 1, secondColon - firstColon - 1);
    const std::string count = spec.substr(secondColon + 1);
    // An empty COUNT is not tested here; from_chars refuses it below with the message about COUNT.
    if (first.empty() || last.empty()) throw malformed();

    // More values than the bar has positions would only repeat positions.
    const std::int64_t most = std::int64_t{input.max} - input.min + 1;
    int values = 0;
    // from_chars stops at the first character that is no digit, so "9x" parses as 9 and only the
    // comparison with the end of the text refuses it. A bar running from 0 to 300 has 301
    // positions and allows a COUNT of 2 to 301.
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), values);
    if (error != std::errc() || end != count.data() + count.size() || values < 2 || values > most)
        throw Misuse(option + ": COUNT is a whole number from 2 to " + std::to_string(most) + " for " +
                     std::string(input.stem) + "; not '" + quotedPart(count) + "'");
    // valueFor throws for an end outside the input's range, so the spacing is only worked out
    // between two accepted values.
    return {&input, evenlySpacedPositions(input.slot, valueFor(input, first), valueFor(input, last), values)};
}

// ---- files ---------------------------------------------------------------------------------

std::string systemMessage(int err) { return std::strerror(err); }

std::string readAll(const std::string& path) {
    // A path of "-" stands for standard input, which is not opened here and so is not closed here
    // either.
    const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error("Cannot read " + path + ": " + systemMessage(errno));
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt read before any byte arrives. That is no failure of the file, so
        // the read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Saved before close, which may set errno itself and so hide the reason the read
            // failed.
            const int err = errno;
            if (fd != STDIN_FILENO) ::close(fd);
            if (got < 0)
                throw Error("Cannot read " + (path == "-" ? std::string("standard input") : path) + ": " +
                            systemMessage(err));
            return text;
        }
        // read may return fewer bytes than asked for, as a pipe often does, so only the bytes
        // received are added and the loop runs until a read of 0 marks the end.
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// Code points below 0x20, 0x7F and U+0080 to U+009F: the bytes that stand for them in a name.
bool isControl(unsigned char byte) {
    // The other bytes from 0x80 to 0x9F do not count as controls, so listedName hands them to
    // appendNameAsUtf8.
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    // Compares device and inode rather than the paths, so a link or another spelling of the same
    // file is recognised. If either file cannot be examined, for example an output that does not
    // exist yet, the answer is false.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

// A faulting budget still writes its output, with the results reached before the fault, and only
// then reports the fault on err and returns kFault. A format other than json or csv falls through
// to text.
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

// Both axes and the result name are checked before basePositions runs, so a mistyped option is
// reported before the data file is opened.
int grid(const GridOptions& options, std::ostream& out, std::ostream&) {
    const Axis rows = axisFrom("--rows", options.rows);
    const Axis columns = axisFrom("--columns", options.columns);
    const ResultName& result = resultNamed(options.result);
    if (rows.input == columns.input) throw Misuse("--rows and --columns must vary two different inputs");
    const Positions base = basePositions(options);
    writeGridCsv(out, base, rows.input->slot, rows.positions, columns.input->slot, columns.positions, result.result);
    return kDone;
}

// Looks for the value of one input that brings one result to the target, with the other inputs as
// basePositions left them. There are three outcomes: nothing found and nothing written to out, a
// hit with kDone, or the closest value written to out with kFault and a note on err.
int solve(const SolveOptions& options, std::ostream& out, std::ostream& err) {
    const InputSpec& input = inputNamed(options.input);
    const ResultName& result = resultNamed(options.result);
    const double target = plainNumber(options.target);
    Positions positions = basePositions(options);
    const std::optional<std::int32_t> found = solveFor(positions, input.slot, result.result, target);
    if (!found) {
        err << "No value of " << input.caption << " reaches " << result.caption << ": every such budget faults first\n";
        return kFault;
    }
    // The found position must go into positions before the budget is computed again, since the
    // result shown has to belong to that value and not to the starting one.
    positions[static_cast<std::size_t>(input.slot)] = *found;
    const double value = computeBudget(positions)[result.result];
    // The solver also returns a position when the target is out of reach, so whether it was met is
    // asked separately. The answer sets "reached" in the JSON and the exit status.
    const bool hit = targetReached(positions, input.slot, *found, result.result, target);
    if (options.format == "json") {
        nlohmann::ordered_json json;
        json["value"] = jsonValue(input, *found);
        json["result"] = value;
        json["reached"] = hit;
        out << json.dump() << '\n';
    } else {
        out << boxText(input, *found, pointDecimalSettings()) << '\n' << shortestNumber(value) << '\n';
    }
    if (hit) return kDone;
    err << "No value of " << input.caption << " reaches " << shortestNumber(target) << " for " << result.caption
        << ": the closest is shown\n";
    return kFault;
}

// Works byte by byte. Doubling the backslash keeps the output unambiguous: a name holding the four
// characters \x0A is listed as \\x0A, while a real line feed is listed as \x0A.
std::string listedName(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (isControl(byte)) {
            text += "\\x";
            // The high four bits pick the first digit and the low four the second: 0x1B gives 1
            // and B.
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        } else {
            appendNameAsUtf8(std::string_view(&c, 1), text);
        }
    }
    return text;
}

int list(const FileOptions& options, std::ostream& out, std::ostream&) {
    ScenarioFile file(options.file);
    file.openForReading();
    // Collected in full before anything is written, so an error while the names are read leaves
    // out empty.
    std::string text;
    for (const std::string& name : file.names()) text += listedName(name) + '\n';
    out << text;
    return kDone;
}

int exportCsv(const FileOptions& options, std::ostream& out, std::ostream&) {
    // Checked before the export runs, because writing the CSV over the data file would destroy the
    // scenarios being exported.
    if (options.csv != "-" && sameFile(options.csv, options.file))
        throw Misuse("--output names the data file itself: " + options.csv);
    // The whole text exists before the output is touched, so a fault while reading the scenarios
    // leaves an existing CSV file alone.
    const std::string text = exportScenarios(options.file, options.safeForSpreadsheets);
    if (options.csv == "-") {
        out << text;
        return kDone;
    }
    try {
        writeWholeFile(options.csv, text, options.interrupted);
    } catch (const Stopped&) {
        // Passed on as an Error with the path in it, so the caller reports an interruption in the
        // same way as a file fault.
        throw Error("Interrupted: " + options.csv + " is as it was");
    } catch (const Error& error) {
        throw Error("Cannot write " + options.csv + ": " + error.what());
    }
    return kDone;
}

int importCsv(const FileOptions& options, std::ostream&, std::ostream& err) {
    if (options.csv != "-" && sameFile(options.csv, options.file))
        throw Misuse("--file names the CSV file itself: " + options.file);
    // The CSV is read to its end before the import starts, so a slow standard input does not use
    // up the time allowed for another writer.
    const std::string text = readAll(options.csv);
    ImportOptions importing;
    importing.stripQuote = options.safeForSpreadsheets;
    // Fractions of a second count: 0.5 becomes 500 ms. The cast drops what is left below a
    // millisecond.
    const auto limit = std::chrono::milliseconds(static_cast<std::int64_t>(options.waitSeconds * 1000));
    const auto interrupted = options.interrupted;
    const std::string stopped = "Interrupted: nothing was imported; " + options.file + " is as it was";
    // Returns true to go on waiting and false once the limit is reached, so a limit of 0 gives up
    // at the first call. An interruption ends the wait by throwing Stopped, which is caught around
    // importScenarios below. An empty interrupted function is tested for before it is called.
    importing.wait = [limit, interrupted, stopped](std::chrono::milliseconds waited) {
        if (interrupted && interrupted()) throw Stopped(stopped);
        return waited < limit;
    };
    importing.stop = interrupted;
    ImportReport report;
    try {
        report = importScenarios(text, options.file, importing);
    } catch (const Stopped&) {
        throw Error(stopped);
    }
    const std::string source = options.csv == "-" ? "standard input" : options.csv;
    // A problem in the CSV means that no row is imported, so the messages end with that statement
    // and the status is kMisuse rather than kFault. moreBadRows counts rows beyond the problems
    // listed one by one.
    if (!report.problems.empty()) {
        for (const CsvProblem& problem : report.problems) err << source << ": " << describe(problem) << '\n';
        if (report.moreBadRows > 0)
            err << source << ": and " << report.moreBadRows << (report.moreBadRows == 1 ? " more row" : " more rows")
                << " with problems\n";
        err << "Nothing was imported\n";
        return kMisuse;
    }
    err << report.added << (report.added == 1 ? " scenario" : " scenarios") << " added to " << options.file << '\n';
    return kDone;
}

}  // namespace gainwise::cli

// ---- risk ----------------------------------------------------------------------------------

namespace gainwise::cli {
namespace {

// A whole number from `lowest` to `highest`, or Misuse naming the option and its range.
std::uint64_t wholeOption(const std::string& option, const std::string& text, std::uint64_t lowest,
                          std::uint64_t highest, const std::string& range) {
    std::uint64_t value = 0;
    // Parsing into an unsigned type refuses a minus sign, and the end check refuses anything after
    // the digits, such as "1e3" or "10 ". A number too large for 64 bits sets error and is refused
    // like one out of range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
        throw Misuse(option + " takes " + range + "; not '" + text + "'");
    return value;
}

// The setup file, then the command line over it: scalars replace, a --vary replaces that input's
// distribution, a --correlate that pair's rho, a --set comes after the file's.
struct RiskRequest {
    RiskSetup setup;
    // Empty when neither the command line nor the setup file asks for risk-rated prices; risk then
    // leaves them out.
    std::optional<double> level;
    // Stays 0 unless --threads is given, which accepts 1 to 1024.
    int threads = 0;
};

RiskRequest riskRequest(const RiskOptions& options) {
    RiskSetupForm form;
    if (!options.setup.empty()) {
        try {
            form = readRiskSetupForm(readAll(options.setup));
        } catch (const RiskSetupError& bad) {
            throw Misuse(options.setup + ": " + bad.what());
        }
    }
    // Copies just the BaseOptions part, so the file's scenario and sets can be merged in while
    // options stays unchanged. A scenario from the command line takes precedence over the file's.
    BaseOptions base = options;
    if (!options.hasScenario && form.scenario) {
        base.scenario = *form.scenario;
        base.hasScenario = true;
    }
    base.sets.clear();
    // Rebuilt as STEM=VALUE text so that basePositions checks the file's values by the same rules
    // as typed ones. The file's come first and the command line's after them, which lets the
    // latter win.
    for (const auto& [stem, value] : form.sets) base.sets.push_back(stem + "=" + value);
    base.sets.insert(base.sets.end(), options.sets.begin(), options.sets.end());

    RiskRequest request;
    RiskSetup& setup = request.setup;
    setup.base = basePositions(base);
    setup.inputs = form.inputs;
    for (const std::string& vary : options.vary) {
        const std::size_t equals = vary.find('=');
        if (equals == std::string::npos)
            throw Misuse("--vary takes STEM=DISTRIBUTION, as in sellPrice=normal:75:5; not '" + vary + "'");
        const InputSpec& input = inputNamed(std::string_view(vary).substr(0, equals));
        Distribution distribution;
        try {
            distribution = parseDistribution(std::string_view(vary).substr(equals + 1));
        } catch (const RiskSetupError& bad) {
            throw Misuse("--vary " + vary + ": " + bad.what());
        }
        // An input already in the list keeps its place and takes the new distribution; otherwise
        // it is added at the end. A second --vary for the same input therefore replaces the first,
        // and no input gets two entries from here.
        const auto same = std::find_if(setup.inputs.begin(), setup.inputs.end(),
                                       [&](const UncertainInput& in) { return in.slot == input.slot; });
        if (same != setup.inputs.end())
            same->distribution = distribution;
        else
            setup.inputs.push_back({input.slot, distribution});
    }
    setup.correlations = form.correlations;
    for (const std::string& correlate : options.correlate) {
        // sellPrice:penFeed=0.3 has its colon at 9 and its '=' at 17, so the second stem is the 7
        // characters from 10. A colon that only comes after the '=' is refused.
        const std::size_t colon = correlate.find(':'), equals = correlate.find('=');
        if (colon == std::string::npos || equals == std::string::npos || equals < colon)
            throw Misuse("--correlate takes STEMA:STEMB=RHO, as in sellPrice:penFeed=0.3; not '" + correlate + "'");
        const InputSpec& first = inputNamed(std::string_view(correlate).substr(0, colon));
        const InputSpec& second = inputNamed(std::string_view(correlate).substr(colon + 1, equals - colon - 1));
        const double rho = plainNumber(std::string_view(correlate).substr(equals + 1));
        const auto same =
            std::find_if(setup.correlations.begin(), setup.correlations.end(), [&](const RankCorrelation& c) {
                // A pair counts as the same in either order: minmax sorts both sides first, so
                // sellPrice:penFeed replaces an entry for penFeed:sellPrice instead of adding a
                // second rho for the pair.
                return std::minmax(c.first, c.second) == std::minmax(first.slot, second.slot);
            });
        if (same != setup.correlations.end())
            *same = {first.slot, second.slot, rho};
        else
            setup.correlations.push_back({first.slot, second.slot, rho});
    }

    const std::string trialRange = "a whole number from 1 to " + std::to_string(kMostRiskTrials);
    setup.trials = !options.trials.empty()
                       ? static_cast<int>(wholeOption("--trials", options.trials, 1, kMostRiskTrials, trialRange))
                       : form.trials.value_or(kDefaultRiskTrials);
    // A fresh seed is drawn only when neither the option nor the file gives one. Both output
    // formats show the seed used, so a later run can be given the same one.
    setup.seed = !options.seed.empty() ? wholeOption("--seed", options.seed, 0, kRiskSeedLimit - 1,
                                                     "a whole number below " + std::to_string(kRiskSeedLimit))
                 : form.seed           ? *form.seed
                                       : freshRiskSeed();
    setup.result =
        !options.result.empty() ? resultNamed(options.result).result : form.result.value_or(Result::NetReturn);
    if (!options.threads.empty())
        request.threads =
            static_cast<int>(wholeOption("--threads", options.threads, 1, 1024, "a whole number from 1 to 1024"));
    if (!options.riskRated.empty()) {
        const double level = plainNumber(options.riskRated);
        // Written as a negated test so that NaN, for which both comparisons are false, is refused
        // as well.
        if (!(level >= 1 && level <= 99))
            throw Misuse("--risk-rated takes a percentage from 1 to 99; not '" + options.riskRated + "'");
        request.level = level;
    } else {
        request.level = form.riskRated;
    }
    return request;
}

nlohmann::ordered_json jsonOrNull(const std::optional<double>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

void writeRiskJson(std::ostream& out, const RiskFigures& f, const std::vector<TornadoBar>& bars,
                   const std::optional<RiskRatedPrices>& prices) {
    nlohmann::ordered_json json;
    json["trials"] = f.trials;
    json["seed"] = f.seed;
    json["faulted"] = f.faulted;
    json["result"] = std::string(resultName(f.result).key);
    json["probabilityOfProfit"] = jsonOrNull(f.probabilityOfProfit);
    json["meanLoss"] = jsonOrNull(f.meanLoss);
    json["mean"] = jsonOrNull(f.mean);
    json["sd"] = jsonOrNull(f.sd);
    // This reference, like the one for the tornado below, is only good until the next key is added
    // to json, so each part is filled completely before the following one starts.
    auto& percentiles = json["percentiles"] = nlohmann::ordered_json::object();
    for (std::size_t k = 0; k < kRiskPercentiles.size(); ++k)
        percentiles[std::to_string(kRiskPercentiles[k])] = jsonOrNull(f.percentiles[k]);
    auto& tornadoJson = json["tornado"] = nlohmann::ordered_json::array();
    for (const TornadoBar& bar : bars)
        tornadoJson.push_back({{"input", std::string(kInputs[static_cast<std::size_t>(bar.slot)].stem)},
                               {"atP10", jsonOrNull(bar.atP10)},
                               {"atP90", jsonOrNull(bar.atP90)}});
    // Without a risk-rated level the two keys are absent altogether; null means that a level was
    // asked for but no price was found.
    if (prices) {
        json["riskRatedPurchase"] = jsonOrNull(prices->purchase);
        json["riskRatedSale"] = jsonOrNull(prices->sale);
    }
    out << json.dump(2) << '\n';
}

// One figure a line under four headings, captions left and values right, in the user's
// regional settings.
void writeRiskText(std::ostream& out, const RiskFigures& f, const std::vector<TornadoBar>& bars,
                   const std::optional<RiskRatedPrices>& prices, double level) {
    const FormatSettings settings = FormatSettings::fromSystem();
    // A figure that does not exist, as when no trial gives one, is shown as the word "none".
    const auto figure = [&](const std::optional<double>& value, ResultFormat format) {
        return value ? trimmedLeft(formatResult(*value, format, settings)) : std::string("none");
    };
    const ResultFormat resultFormat = resultSpec(f.result).format;
    using Lines = std::vector<std::pair<std::string, std::string>>;
    std::vector<std::pair<std::string, Lines>> sections;

    // The seed is printed as bare digits, without regional grouping, so it can be typed back after
    // --seed, which accepts nothing but digits.
    sections.push_back({"Trials",
                        {{"Trials", trimmedLeft(formatNumber(f.trials, 0, 1, settings))},
                         {"Seed", std::to_string(f.seed)},
                         {"Trials whose budget faults", trimmedLeft(formatNumber(f.faulted, 0, 1, settings))}}});
    sections.push_back(
        {"Profit and loss",
         {{"Probability of a profit",
           f.probabilityOfProfit ? formatNumber(*f.probabilityOfProfit * 100, 1, 1, settings) + " %" : "none"},
          {"Mean loss of the losing trials", figure(f.meanLoss, ResultFormat::Money)}}});
    Lines spread{{"Mean", figure(f.mean, resultFormat)}, {"Standard deviation", figure(f.sd, resultFormat)}};
    for (std::size_t k = 0; k < kRiskPercentiles.size(); ++k)
        spread.emplace_back(
            kRiskPercentiles[k] == 50 ? "Median" : std::to_string(kRiskPercentiles[k]) + "th percentile",
            figure(f.percentiles[k], resultFormat));
    sections.push_back({std::string(resultName(f.result).caption), spread});
    Lines tornadoLines;
    for (const TornadoBar& bar : bars) {
        const InputSpec& input = kInputs[static_cast<std::size_t>(bar.slot)];
        // The decimals follow the input's scale: a divisor of 100 gives 2, 10 gives 1 and anything
        // else 0.
        const int decimals = input.displayDivisor == 100 ? 2 : input.displayDivisor == 10 ? 1 : 0;
        for (const auto& [value, at] : {std::pair{bar.valueAtP10, bar.atP10}, std::pair{bar.valueAtP90, bar.atP90}}) {
            // A percentile can fall between whole values, so an input without decimals is rounded
            // before it is shown: 91.6 becomes 92.
            const double shown = decimals == 0 ? std::nearbyint(value) : value;
            // These figures are formatted as money whatever result was chosen, because the tornado
            // is about net return and not about that result.
            tornadoLines.emplace_back(
                std::string(input.caption) + " at " + trimmedLeft(formatNumber(shown, decimals, 1, settings)),
                figure(at, ResultFormat::Money));
        }
    }
    sections.push_back({"Net return with each uncertain input at its 10th and 90th percentile", tornadoLines});
    if (prices) {
        // A whole level such as 80 is shown without decimals, while 82.5 gets two.
        const std::string share = formatNumber(level, level == std::floor(level) ? 0 : 2, 1, settings);
        sections.push_back({"Prices with a profit in at least " + share + " % of the trials",
                            {{"Highest purchase price, $/cwt", figure(prices->purchase, ResultFormat::Money)},
                             {"Lowest average selling price, $/cwt", figure(prices->sale, ResultFormat::Money)}}});
    }

    // The widths are taken over all sections before any line is written, so values share one right
    // edge down the whole report.
    std::size_t captionWidth = 0, valueWidth = 0;
    for (const auto& [heading, lines] : sections)
        for (const auto& [caption, value] : lines) {
            captionWidth = std::max(captionWidth, characters(caption));
            valueWidth = std::max(valueWidth, characters(value));
        }
    bool first = true;
    for (const auto& [heading, lines] : sections) {
        out << (first ? "" : "\n") << heading << '\n';
        first = false;
        for (const auto& [caption, value] : lines)
            out << "  " << caption
                << std::string(captionWidth - characters(caption) + 2 + valueWidth - characters(value), ' ') << value
                << '\n';
    }
}

}  // namespace

// Merges the options, runs the calculations and only then writes. A setup the model refuses
// therefore ends in Misuse with nothing on out. If some trials fault the status is still kDone,
// with a note on err; it is kFault when every trial does, though the report has been written by
// then.
int risk(const RiskOptions& options, std::ostream& out, std::ostream& err) {
    const RiskRequest request = riskRequest(options);
    RiskRunOptions runOptions;
    runOptions.threads = request.threads;
    std::optional<RiskRatedPrices> prices;
    // Optional only so that it can be declared before the try block and filled inside it. Past the
    // handler it holds a run, because the handler always throws.
    std::optional<RiskRun> run;
    std::vector<TornadoBar> bars;
    try {
        checkRiskSetup(request.setup);
        if (request.level) prices = riskRatedPrices(request.setup, *request.level, runOptions);
        run = runRisk(request.setup, runOptions);
        bars = tornado(request.setup);
    } catch (const RiskSetupError& bad) {
        throw Misuse(bad.what());
    }
    const RiskFigures& figures = run->figures;
    if (options.format == "json")
        writeRiskJson(out, figures, bars, prices);
    else
        writeRiskText(out, figures, bars, prices, request.level.value_or(0));
    if (prices) {
        if (!prices->purchaseMessage.empty()) err << prices->purchaseMessage << '\n';
        if (!prices->saleMessage.empty()) err << prices->saleMessage << '\n';
    }
    if (figures.faulted == figures.trials) {
        err << "Every trial's budget faults: there are no figures\n";
        return kFault;
    }
    if (figures.faulted > 0)
        err << figures.faulted << " of " << figures.trials << " trials fault and are left out of the figures\n";
    return kDone;
}

}  // namespace gainwise::cli
