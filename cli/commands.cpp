#include "cli/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "model/budget.h"
#include "model/csv.h"
#include "model/grid_csv.h"
#include "model/inputs.h"
#include "model/result_names.h"
#include "model/typed_value.h"
#include "model/whatif.h"
#include "storage/scenario_csv.h"

namespace gainwise::cli {
namespace {

// ---- reading the command line's words ------------------------------------------------------

std::string allStems() {
    std::string stems;
    for (const InputSpec& input : kInputs) stems += (stems.empty() ? "" : ", ") + std::string(input.stem);
    return stems;
}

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
    if (const std::size_t at = message.find(text); at != std::string::npos && text.size() > kQuotedCharacters)
        message.replace(at, text.size(), quotedPart(text));
    return Misuse(message);
}

// A value for an input, read and checked as its box would (RefusedValue when out of range).
double valueFor(const InputSpec& input, std::string_view text) {
    try {
        return typedValue(input, text, pointDecimalSettings());
    } catch (const RefusedValue&) {
        throw;
    } catch (const Error& unreadable) {
        throw unreadableMisuse(unreadable, text);
    }
}

double plainNumber(std::string_view text) {
    try {
        return textToFloat(text, pointDecimalSettings());
    } catch (const Error& unreadable) {
        throw unreadableMisuse(unreadable, text);
    }
}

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
        if (found.empty()) throw Error("No scenario named '" + quotedPart(options.scenario) + "' in " + options.file);
        // The last of that name, as OPEN leaves it on screen, each bar clamping its value.
        const ScenarioRecord record = file.read(found.back());
        for (const InputSpec& input : kInputs)
            positions[static_cast<std::size_t>(input.slot)] =
                input.clamp(record.slots[static_cast<std::size_t>(input.slot)]);
    }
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
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string trimmedLeft(std::string text) {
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
    const BudgetTexts texts = budgetTexts(positions, settings);
    for (int i = 0; i < budget.resultsReached; ++i)
        resultLines.emplace_back(kResultNames[static_cast<std::size_t>(i)].caption,
                                 trimmedLeft(texts.labels[static_cast<std::size_t>(i) + 1].second));  // [0] is the date

    std::size_t captionWidth = 0, valueWidth = 0;
    for (const auto* lines : {&inputLines, &resultLines})
        for (const auto& [caption, value] : *lines) {
            captionWidth = std::max(captionWidth, characters(caption));
            valueWidth = std::max(valueWidth, characters(value));
        }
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
    for (const InputSpec& input : kInputs) {
        const std::int32_t position = positions[static_cast<std::size_t>(input.slot)];
        // Whole values as integers, the others as the double nearest the box's value.
        if (position % input.displayDivisor == 0)
            inputs[std::string(input.stem)] = position / input.displayDivisor;
        else
            inputs[std::string(input.stem)] = static_cast<double>(position) / input.displayDivisor;
    }
    auto& results = json["results"] = nlohmann::ordered_json::object();
    for (const ResultName& name : kResultNames)
        if (reached(budget, name.result)) results[std::string(name.key)] = budget[name.result];
    json["fault"] = budget.fault == Fault::None ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(std::string(faultMessage(budget.fault)));
    out << json.dump(2) << '\n';
}

// ---- grids ---------------------------------------------------------------------------------

struct Axis {
    const InputSpec* input;
    std::vector<std::int32_t> positions;
};

Axis axisFrom(const std::string& option, const std::string& spec) {
    const auto malformed = [&] {
        return Misuse(option + " takes STEM=FIRST:LAST:COUNT, as in purchPrice=77:93:9; not '" + quotedPart(spec) +
                      "'");
    };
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
    if (first.empty() || last.empty()) throw malformed();

    // More values than the bar has positions would only repeat positions.
    const std::int64_t most = std::int64_t{input.max} - input.min + 1;
    int values = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), values);
    if (error != std::errc() || end != count.data() + count.size() || values < 2 || values > most)
        throw Misuse(option + ": COUNT is a whole number from 2 to " + std::to_string(most) + " for " +
                     std::string(input.stem) + "; not '" + quotedPart(count) + "'");
    return {&input, evenlySpacedPositions(input.slot, valueFor(input, first), valueFor(input, last), values)};
}

// ---- files ---------------------------------------------------------------------------------

std::string systemMessage(int err) { return std::strerror(err); }

std::string readAll(const std::string& path) {
    const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error("Cannot read " + path + ": " + systemMessage(errno));
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            const int err = errno;
            if (fd != STDIN_FILENO) ::close(fd);
            if (got < 0)
                throw Error("Cannot read " + (path == "-" ? std::string("standard input") : path) + ": " +
                            systemMessage(err));
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// Code points below 0x20, 0x7F and U+0080 to U+009F: the bytes that stand for them in a name.
bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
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

int grid(const GridOptions& options, std::ostream& out, std::ostream&) {
    const Axis rows = axisFrom("--rows", options.rows);
    const Axis columns = axisFrom("--columns", options.columns);
    const ResultName& result = resultNamed(options.result);
    if (rows.input == columns.input) throw Misuse("--rows and --columns must vary two different inputs");
    const Positions base = basePositions(options);
    writeGridCsv(out, base, rows.input->slot, rows.positions, columns.input->slot, columns.positions, result.result);
    return kDone;
}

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
    positions[static_cast<std::size_t>(input.slot)] = *found;
    out << boxText(input, *found, pointDecimalSettings()) << '\n'
        << shortestNumber(computeBudget(positions)[result.result]) << '\n';
    return kDone;
}

std::string listedName(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (isControl(byte)) {
            text += "\\x";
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
    std::string text;
    for (const std::string& name : file.names()) text += listedName(name) + '\n';
    out << text;
    return kDone;
}

int exportCsv(const FileOptions& options, std::ostream& out, std::ostream&) {
    if (options.csv != "-" && sameFile(options.csv, options.file))
        throw Misuse("--output names the data file itself: " + options.csv);
    const std::string text = exportScenarios(options.file, options.safeForSpreadsheets);
    if (options.csv == "-") {
        out << text;
        return kDone;
    }
    try {
        writeWholeFile(options.csv, text, options.interrupted);
    } catch (const Stopped&) {
        throw Error("Interrupted: " + options.csv + " is as it was");
    } catch (const Error& error) {
        throw Error("Cannot write " + options.csv + ": " + error.what());
    }
    return kDone;
}

int importCsv(const FileOptions& options, std::ostream&, std::ostream& err) {
    if (options.csv != "-" && sameFile(options.csv, options.file))
        throw Misuse("--file names the CSV file itself: " + options.file);
    const std::string text = readAll(options.csv);
    ImportOptions importing;
    importing.stripQuote = options.safeForSpreadsheets;
    const auto limit = std::chrono::milliseconds(static_cast<std::int64_t>(options.waitSeconds * 1000));
    const auto interrupted = options.interrupted;
    const std::string stopped = "Interrupted: nothing was imported; " + options.file + " is as it was";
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
