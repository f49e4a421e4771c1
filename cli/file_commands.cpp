// `list`, `export` and `import`: the saved scenarios of the data file, and CSV.
#include <chrono>
#include <ostream>

#include "cli/cli_common.h"
#include "storage/posix_file.h"
#include "storage/scenario_csv.h"

namespace gainwise::cli {
namespace {

// Code points below 0x20, 0x7F and U+0080 to U+009F: the bytes that stand for them in a name.
bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

}  // namespace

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
