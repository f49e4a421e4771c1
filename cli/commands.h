// gainwise-cli's commands: the budget model and the data file from the shell. No Qt here.
#pragma once

#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "storage/scenario_file.h"

namespace gainwise::cli {

// Exit status: 0 done, 1 a file or budget fault, 2 a usage error or a refused value.
inline constexpr int kDone = 0;
inline constexpr int kFault = 1;
inline constexpr int kMisuse = 2;

// A usage error: the command line asks for something that does not exist or cannot be read.
// Exits with kMisuse, as a refused value (gainwise::RefusedValue) does; any other
// gainwise::Error is a file or budget fault.
class Misuse : public Error {
public:
    using Error::Error;
};

// The scenario a budget, grid or solve starts from: the start-up scenario, or the last saved
// scenario of that name in the data file, then each --set as if typed into that input's box.
struct BaseOptions {
    std::string file = kScenarioFileName;
    std::string scenario;
    bool hasScenario = false;
    std::vector<std::string> sets;  // "STEM=VALUE"
    std::string plan;               // a market plan's file, empty for none
};

struct BudgetOptions : BaseOptions {
    std::string format = "text";       // text, csv or json
    std::string futuresAtSale, basis;  // $/cwt in place of the plan's expected ones; empty when not given
};

struct GridOptions : BaseOptions {
    std::string rows, columns;  // "STEM=FIRST:LAST:COUNT"
    std::string result;         // a result key
};

struct SolveOptions : BaseOptions {
    std::string input;   // a stem
    std::string result;  // a result key
    std::string target;
    std::string format = "text";  // text (two lines) or json
};

// `risk`: every option as given, empty when not given, so that a setup file fills the rest.
struct RiskOptions : BaseOptions {
    std::vector<std::string> vary;       // "STEM=normal:MEAN:SD", ...
    std::vector<std::string> correlate;  // "STEMA:STEMB=RHO"
    std::string trials, seed, threads, result, riskRated, setup;
    std::set<std::string> given;  // those of trials to riskRated given, also with an empty value
    std::string format = "text";  // text or json
};

// `sale-date`: the budget over a range of pen or pasture days.
struct SaleDateOptions : BaseOptions {
    std::string days = "penDays";  // penDays or pasDays
    std::string from, to, step;    // empty: 0, the bar's upper end, 1
    std::string format = "text";   // text, csv or json
};

// `names`: the input stems and result keys with their captions, units and ranges.
struct NamesOptions {
    std::string format = "text";  // text (regional settings) or json
};

struct FileOptions {
    std::string file = kScenarioFileName;
    std::string csv = "-";              // export's --output, import's IN.csv; "-" is standard output or input
    bool safeForSpreadsheets = false;   // export: a quote before formula-like names; import: takes it off
    double waitSeconds = 10;            // import: how long to wait for another writer
    std::function<bool()> interrupted;  // Ctrl+C or SIGTERM arrived: an import or export stops, writing nothing
};

// The text of `list` for one stored name: one line whatever the name holds. A backslash
// becomes two; control characters (bytes below 0x20, 0x7F, and the code points U+0080 to
// U+009F) become a backslash, 'x' and two hex digits; everything else is the name in UTF-8.
std::string listedName(std::string_view name);

// The input stems and result keys, a few to a line, for the end of --help.
std::string namesHelp();

// Each writes what it produces to `out`, its messages to `err`, and returns the exit status;
// usage errors, refused values and file faults are thrown for the caller to report.
int budget(const BudgetOptions& options, std::ostream& out, std::ostream& err);
int grid(const GridOptions& options, std::ostream& out, std::ostream& err);
int solve(const SolveOptions& options, std::ostream& out, std::ostream& err);
int risk(const RiskOptions& options, std::ostream& out, std::ostream& err);
int saleDate(const SaleDateOptions& options, std::ostream& out, std::ostream& err);
int names(const NamesOptions& options, std::ostream& out, std::ostream& err);
int list(const FileOptions& options, std::ostream& out, std::ostream& err);
int exportCsv(const FileOptions& options, std::ostream& out, std::ostream& err);
int importCsv(const FileOptions& options, std::ostream& out, std::ostream& err);

}  // namespace gainwise::cli
