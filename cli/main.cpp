// gainwise-cli: budgets, What-if grids and solving from the shell, and the scenarios of the
// data file to and from CSV. Results on standard output, messages on standard error.
#include <cmath>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string_view>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "model/message_text.h"
#include "model/typed_value.h"
#include "storage/posix_file.h"

namespace {

using namespace gainwise::cli;

constexpr const char* kFileHelp = "the data file (default: Gainwise.dat in the current folder)";

// The type a signal handler may portably write and the program read. It holds the signal's number;
// 0 means none has come.
volatile std::sig_atomic_t interruptedBy = 0;

// Does nothing but store the number: most library calls, allocation and stream output among them,
// are not allowed in a handler.
void noteInterrupt(int signal) { interruptedBy = signal; }

// Ctrl+C and SIGTERM during an import or an export stop it at its next step, leaving the data
// file (and the previous export) as it was, instead of ending the process part-way. Without
// SA_RESTART, a call that waits (a read of a terminal or a pipe, the open of a named pipe with
// nobody at its other end) returns at the signal, and storage then stops instead of trying again.
void catchInterrupts() {
    // The empty braces zero every field, so sa_flags lacks SA_RESTART, which is what makes a
    // waiting call return with EINTR.
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // Gives the storage code the same test that exportCsv and importCsv get through their options'
    // interrupted member, so both see one flag.
    gainwise::setInterruption([] { return interruptedBy != 0; });
}

// CLI11's Range lets "nan" through: every comparison with it is false.
CLI::Validator finiteRange(double lowest, double highest) {
    // Does the ordinary range test and supplies the description. The lambda below takes its own
    // copy, because the validator is used long after this function has returned.
    const CLI::Range range(lowest, highest);
    return CLI::Validator(
        [range, lowest, highest](std::string& input) -> std::string {
            double value = 0;
            // Only a value that parses as a number and is NaN is refused here. Text that is no
            // number falls through to range, which words that refusal itself.
            if (CLI::detail::lexical_cast(input, value) && std::isnan(value))
                return "Value " + input + " not in range " + std::to_string(lowest) + " to " + std::to_string(highest);
            // An empty string is CLI11's sign for an accepted value; any other text is the error
            // shown.
            return range(input);
        },
        range.get_description());
}

// The parser's messages may repeat any word of the command line: escaped and bounded as every
// message's outside text is.
std::string parserFailure(const CLI::App* app, const CLI::Error& error) {
    // The simple message is the error's own text followed by a hint about the help option. Only
    // the first part can repeat words of the command line.
    const std::string message = CLI::FailureMessage::simple(app, error);
    const std::string what = error.what();
    if (!message.starts_with(what)) return message;
    // Replaces just the leading error text, bounded by 400, and keeps the rest with its line
    // breaks. The cut is at what.size(), the length before escaping, because message still holds
    // the unescaped text.
    return gainwise::escapedPart(what, 400) + message.substr(what.size());
}

// CLI11 keeps a reference to file and fills it during the parse, so the string must live until
// then. The same holds for the options bound in addBase and addPlan.
void addFile(CLI::App& command, std::string& file) { command.add_option("--file", file, kFileHelp)->type_name("PATH"); }

void addBase(CLI::App& command, BaseOptions& options) {
    // The callback records that the option was given at all, so a --scenario with an empty name
    // stays different from no --scenario. riskRequest also uses the flag to let the command line
    // win over a setup file.
    command.add_option("--scenario", options.scenario, "start from the last saved scenario of this name")
        ->type_name("NAME")
        ->each([&options](const std::string&) { options.hasScenario = true; });
    // An option bound to a vector would otherwise go on taking the words after it. With extra
    // arguments off, each --set takes one value, and a second one needs its own --set.
    command
        .add_option("--set", options.sets,
                    "set an input as if typed into its box, with '.' before the decimals (repeatable)")
        ->type_name("STEM=VALUE")
        ->allow_extra_args(false);
    addFile(command, options.file);
}

void addPlan(CLI::App& command, BaseOptions& options) {
    command
        .add_option("--plan", options.plan,
                    "price the sale by a market plan (JSON): a price slide by weight, a purchase date and a "
                    "seasonal index")
        ->type_name("FILE");
}

}  // namespace

// Registers every command and its options, parses, then runs the one command chosen and turns its
// result or exception into the exit status. The option structs are locals here because the parser
// writes into them through references.
int main(int argc, char** argv) {
    // At a file-size limit an import fails with "Disk full" and is undone, instead of the
    // signal ending the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{
        "Gainwise from the shell: budgets of backgrounding calves, What-if grids, solving for a target, "
        "and the saved scenarios as CSV.",
        "gainwise-cli"};
    // Exactly one command must be given, so after a successful parse one branch of the dispatch
    // below applies.
    app.require_subcommand(1);
    // The two literals are joined at compile time, so GAINWISE_VERSION has to be defined as a
    // quoted string.
    app.set_version_flag("--version", "gainwise-cli " GAINWISE_VERSION);
    app.footer(namesHelp() +
               "\n\nExit status: 0 done, 1 a file or budget fault, 2 a usage error or a refused value.\n"
               "See gainwise-cli(1).");

    // Each command has its own options object, though several share a base type. A --set given to
    // one command cannot show up in another's.
    BudgetOptions budgetOptions;
    CLI::App& budgetCommand =
        *app.add_subcommand("budget", "The 27 inputs and 16 results of the start-up scenario or of a saved one");
    addBase(budgetCommand, budgetOptions);
    addPlan(budgetCommand, budgetOptions);
    budgetCommand
        .add_option("--futures-at-sale", budgetOptions.futuresAtSale,
                    "with --plan: the feeder cattle futures price of the sale day, $/cwt, in place of the expected one")
        ->type_name("X");
    budgetCommand
        .add_option("--basis", budgetOptions.basis,
                    "with --plan: the basis of these cattle at the plan's base weight, $/cwt, in place of its "
                    "expectedBasis")
        ->type_name("Y");
    // capture_default_str shows in the help the value the member holds at this moment. The default
    // is therefore set by the struct's initializer, and the help follows it.
    budgetCommand.add_option("--format", budgetOptions.format, "text (regional settings), csv or json")
        ->check(CLI::IsMember({"text", "csv", "json"}))
        ->capture_default_str();

    GridOptions gridOptions;
    CLI::App& gridCommand = *app.add_subcommand("grid", "One result over two inputs, as CSV");
    gridCommand.add_option("--rows", gridOptions.rows, "the input down the rows, COUNT values from FIRST to LAST")
        ->type_name("STEM=FIRST:LAST:COUNT")
        ->required();
    gridCommand.add_option("--columns", gridOptions.columns, "the input across the columns")
        ->type_name("STEM=FIRST:LAST:COUNT")
        ->required();
    gridCommand.add_option("--result", gridOptions.result, "the result in the cells (netReturn, breakevenSale, ...)")
        ->type_name("KEY")
        ->required();
    addBase(gridCommand, gridOptions);
    addPlan(gridCommand, gridOptions);

    // The target takes part only as text here; nothing in these registrations checks it as a
    // number.
    SolveOptions solveOptions;
    CLI::App& solveCommand = *app.add_subcommand(
        "solve", "The value of one input that brings a result closest to a target, and the result there");
    solveCommand.add_option("--input", solveOptions.input, "the input to vary")->type_name("STEM")->required();
    solveCommand.add_option("--result", solveOptions.result, "the result to aim at")->type_name("KEY")->required();
    solveCommand.add_option("--target", solveOptions.target, "the value to aim at, with '.' before the decimals")
        ->type_name("VALUE")
        ->required();
    solveCommand
        .add_option("--format", solveOptions.format,
                    "text (the value and the result, one a line) or json ({\"value\", \"result\", \"reached\"})")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();
    addBase(solveCommand, solveOptions);
    addPlan(solveCommand, solveOptions);

    // Trials, seed, threads, result and the risk-rated percentage carry no check here. riskRequest
    // tests them after the parse, so their refusals are worded there and not by CLI11.
    RiskOptions riskOptions;
    CLI::App& riskCommand = *app.add_subcommand(
        "risk",
        "The probability of a profit and the spread of a result with some inputs uncertain, what drives "
        "the net return most, and the prices that keep the risk acceptable");
    addBase(riskCommand, riskOptions);
    addPlan(riskCommand, riskOptions);
    // One distribution for each --vary, for the same reason as --set: the words that follow must
    // not be swallowed. riskRequest splits the text and settles repeats for the same input.
    riskCommand
        .add_option("--vary", riskOptions.vary,
                    "draw an input from a distribution in its box's units: normal:MEAN:SD, triangular:MIN:MODE:MAX "
                    "or uniform:MIN:MAX (repeatable)")
        ->type_name("STEM=DISTRIBUTION")
        ->allow_extra_args(false);
    riskCommand
        .add_option("--correlate", riskOptions.correlate,
                    "a Spearman rank correlation from -1 to 1 between two varied inputs (repeatable)")
        ->type_name("STEMA:STEMB=RHO")
        ->allow_extra_args(false);
    riskCommand.add_option("--trials", riskOptions.trials, "the number of trials, 1 to 1000000 (default 10000)")
        ->type_name("N");
    riskCommand.add_option("--seed", riskOptions.seed, "the seed, a whole number below 2^53 (default: a new one)")
        ->type_name("S");
    riskCommand.add_option("--threads", riskOptions.threads, "threads to run on (default: one per processor)")
        ->type_name("N");
    riskCommand.add_option("--result", riskOptions.result, "the result of the mean, sd and percentiles (netReturn)")
        ->type_name("KEY");
    riskCommand
        .add_option("--risk-rated", riskOptions.riskRated,
                    "also the prices that give a profit in at least X % of the trials (1 to 99)")
        ->type_name("X");
    // Only the path is stored now. The file is read in riskRequest, after the whole command line
    // is known, which is what lets the command line override it wherever the option stands.
    riskCommand.add_option("--setup", riskOptions.setup, "read a risk setup (JSON); the command line overrides it")
        ->type_name("FILE");
    riskCommand.add_option("--format", riskOptions.format, "text (regional settings) or json")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();

    SaleDateOptions saleDateOptions;
    CLI::App& saleDateCommand = *app.add_subcommand(
        "sale-date",
        "The budget over a range of pen or pasture days, each sold at its own weight, price and date, "
        "and the best day to sell");
    addBase(saleDateCommand, saleDateOptions);
    addPlan(saleDateCommand, saleDateOptions);
    saleDateCommand.add_option("--days", saleDateOptions.days, "the days to extend: penDays or pasDays")
        ->type_name("STEM")
        ->capture_default_str();
    saleDateCommand.add_option("--from", saleDateOptions.from, "the first day count (default 0)")->type_name("N");
    saleDateCommand.add_option("--to", saleDateOptions.to, "the last day count (default: the bar's upper end, 365)")
        ->type_name("N");
    saleDateCommand.add_option("--step", saleDateOptions.step, "days from one row to the next (default 1)")
        ->type_name("N");
    saleDateCommand.add_option("--format", saleDateOptions.format, "text (regional settings), csv or json")
        ->check(CLI::IsMember({"text", "csv", "json"}))
        ->capture_default_str();

    NamesOptions namesOptions;
    CLI::App& namesCommand = *app.add_subcommand(
        "names", "The input stems and result keys the commands take, with their captions, units and ranges");
    namesCommand.add_option("--format", namesOptions.format, "text (regional settings) or json")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();
    // The commands that take a stem or a key end their help with the names.
    for (CLI::App* command : {&budgetCommand, &gridCommand, &solveCommand, &riskCommand, &saleDateCommand})
        command->footer(namesHelp());

    // list, export and import share the FileOptions type but not an object, so each keeps its own
    // data file path and CSV path.
    FileOptions listOptions;
    CLI::App& listCommand = *app.add_subcommand("list", "The saved scenarios' names, one a line, in file order");
    addFile(listCommand, listOptions.file);

    FileOptions exportOptions;
    CLI::App& exportCommand = *app.add_subcommand("export", "Every saved scenario as CSV");
    addFile(exportCommand, exportOptions.file);
    exportCommand
        .add_option("--output", exportOptions.csv,
                    "write the CSV here instead of to standard output; a file is replaced only once the whole "
                    "CSV is written")
        ->type_name("OUT.csv");
    // Sets the same member as the import flag of this name, but the effect is opposite: export
    // adds the quote and import takes it off.
    exportCommand.add_flag("--safe-for-spreadsheets", exportOptions.safeForSpreadsheets,
                           "put ' before names starting with =, +, -, @, ', a tab or a CR, so that no spreadsheet "
                           "reads them as formulas");

    FileOptions importOptions;
    CLI::App& importCommand = *app.add_subcommand(
        "import", "Add the scenarios of a CSV file to the data file: all of them, or none when any row is bad");
    // A name without leading dashes makes this a positional argument.
    importCommand.add_option("IN.csv", importOptions.csv, "the CSV file; - for standard input")
        ->type_name("PATH")
        ->required();
    addFile(importCommand, importOptions.file);
    // The upper bound is one day, so importCsv's product is at most 86400 x 1000 = 86400000 ms.
    // NaN has to be refused here, because converting it to an integer there would be undefined.
    importCommand
        .add_option("--wait", importOptions.waitSeconds,
                    "while another program writes the data file, wait this long for it before giving up")
        ->type_name("SECONDS")
        ->check(finiteRange(0.0, 86400.0))
        ->capture_default_str();
    importCommand.add_flag("--safe-for-spreadsheets", importOptions.safeForSpreadsheets,
                           "take one leading ' off each name, as export --safe-for-spreadsheets put it there");
    // One test serves both commands. The flag can only become nonzero once catchInterrupts has
    // installed the handler, so before that the test answers false.
    importOptions.interrupted = exportOptions.interrupted = [] { return interruptedBy != 0; };

    // A first word that is no option and no command is named as such, not as an extra argument.
    std::string commands;
    // Stays false with no arguments at all; that case is left to the parser, which demands a
    // command.
    bool known = false;
    // The empty filter makes CLI11 return all registered commands. Called without an argument,
    // get_subcommands would give only the parsed ones, and nothing has been parsed yet.
    for (const CLI::App* command : app.get_subcommands({})) {
        commands += (commands.empty() ? "" : ", ") + command->get_name();
        known = known || (argc > 1 && command->get_name() == argv[1]);
    }
    // Words starting with a dash, such as --help, go on to the parser. An empty first word has the
    // terminator as its first character, so it is refused here as an unknown command.
    if (argc > 1 && argv[1][0] != '-' && !known) {
        std::cerr << "Unknown command '" << gainwise::quotedPart(argv[1]) << "'; the commands are " << commands << '\n';
        return kMisuse;
    }

    // Must be set before app.exit is called below, since exit is what asks for the message.
    app.failure_message(parserFailure);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Requests for help and for the version arrive as exceptions too, with exit code 0.
        // CLI11's various nonzero codes are all folded into kMisuse, as the exit statuses in the
        // footer promise.
        return app.exit(error, std::cout, std::cerr) == 0 ? kDone : kMisuse;
    }
    // An option given with an empty value is given all the same, and refused as any other value.
    for (const char* option : {"--trials", "--seed", "--threads", "--result", "--risk-rated"})
        if (riskCommand.count(option) > 0) riskOptions.given.insert(option);

    int status = kDone;
    try {
        // An App converts to true when it was parsed on the command line, so this chain finds the
        // chosen command without comparing names.
        if (budgetCommand)
            status = budget(budgetOptions, std::cout, std::cerr);
        else if (gridCommand)
            status = grid(gridOptions, std::cout, std::cerr);
        else if (solveCommand)
            status = solve(solveOptions, std::cout, std::cerr);
        else if (riskCommand)
            status = risk(riskOptions, std::cout, std::cerr);
        else if (saleDateCommand)
            status = saleDate(saleDateOptions, std::cout, std::cerr);
        else if (namesCommand)
            status = names(namesOptions, std::cout, std::cerr);
        else if (listCommand)
            status = list(listOptions, std::cout, std::cerr);
        else if (exportCommand) {
            // With standard output there is no previous export to preserve, so the signals keep
            // their default action and Ctrl+C simply ends the process.
            if (exportOptions.csv != "-") catchInterrupts();
            status = exportCsv(exportOptions, std::cout, std::cerr);
        } else if (importCommand) {
            // Needed even when the CSV comes from standard input: the data file is written either
            // way. It comes before the call because opening the CSV may already wait.
            catchInterrupts();
            status = importCsv(importOptions, std::cout, std::cerr);
        }
    } catch (const gainwise::RefusedValue& refused) {
        // Handlers are tried from the top. This one and the next stand before gainwise::Error so
        // that a refused value or a misuse gets the usage status even if its type is also an
        // Error.
        std::cerr << refused.what() << '\n';
        return kMisuse;
    } catch (const Misuse& misuse) {
        std::cerr << misuse.what() << '\n';
        return kMisuse;
    } catch (const gainwise::Error& fault) {
        std::cerr << fault.what() << '\n';
        return kFault;
    } catch (const std::bad_alloc&) {
        // Has to precede std::exception, its base class. The message is a plain literal, so no
        // string needs to be built when memory has run out.
        std::cerr << "Out of memory\n";
        return kFault;
    } catch (const std::exception& unexpected) {
        std::cerr << unexpected.what() << '\n';
        return kFault;
    }
    // Buffered output may not have reached its destination yet. Flushing now brings a full disk or
    // a similar failure to light while the exit status can still report it.
    std::cout.flush();
    if (!std::cout) {
        // Replaces whatever status the command returned, so a budget cut short by a failed write
        // does not count as done.
        std::cerr << "Cannot write to standard output\n";
        return kFault;
    }
    return status;
}
