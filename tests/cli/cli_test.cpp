// gainwise-cli as scripts call it: whole processes, their standard output, standard error and
// exit status, in folders of their own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <locale.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/budget.h"
#include "model/captions.h"
#include "model/csv.h"
#include "model/grid_csv.h"
#include "model/inputs.h"
#include "model/result_names.h"
#include "model/typed_value.h"
#include "model/whatif.h"
#include "storage/scenario_file.h"
#include "tests/storage/market_2026.h"

namespace gainwise {
namespace {

namespace fs = std::filesystem;

// Runs the gainwise-cli program in temporary folders and compares its output, messages, exit
// status and the files it leaves with fixed texts or with values worked out by the model code. The
// fixture's run() does the work: it forks, redirects the three standard streams to files, executes
// the program and returns an Outcome that tests compare whole. Switches in the fixture change how
// the next runs are made and keep their value until a test resets them. Tests build data files
// with storeScenarios or from raw bytes, and CSV input from the headings and goodCsv. The later
// tests use the same fixture for damaged files, held locks, signals and full disks.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps every CR LF and every byte above 127 as given, which the byte-for-byte
// comparisons depend on. An existing file is emptied first.
void putFileBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The three parts are compared together, so a test that expects an empty error text also notices
// an unexpected warning. A run that could not be started keeps status -1, which no ended process
// yields: exits give 0 to 255 and signals 128 plus their number.
struct Outcome {
    std::string out;
    std::string err;
    int status = -1;

    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Outcome& o) {
        return os << "status " << o.status << "\n--- standard output:\n" << o.out << "--- standard error:\n" << o.err;
    }
};

// Gives each test a folder of its own with two subfolders. The program runs in "work", while the
// files that carry its standard streams lie in "io", so a listing of work shows only what the test
// or the program put there.
class Cli : public ::testing::Test {
protected:
    Cli() {
        char name[] = "/tmp/gainwise-cli-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        root_ = name;
        fs::create_directory(work());
        fs::create_directory(root_ / "io");
    }
    ~Cli() override {
        // The error_code form of remove_all reports failure without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The folder the command runs in: empty unless a test puts something there.
    fs::path work() const { return root_ / "work"; }

    // Runs gainwise-cli with these arguments in work(), the environment holding only PATH and
    // LC_ALL, `input` on standard input.
    Outcome run(const std::vector<std::string>& args, const std::string& locale = "C.UTF-8",
                const std::string& input = "") const {
        const fs::path in = root_ / "io" / "in", out = root_ / "io" / "out", err = root_ / "io" / "err";
        putFileBytes(in, input);
        // Dropping to user 65534 makes sense only for root; any other user is already stopped by
        // file permissions. In the child the supplementary groups go first, then the group, then
        // the user, because after setuid the process no longer has the right to change its groups.
        const bool dropping = asOrdinaryUser_ && ::geteuid() == 0;
        // Settled before the fork, since making the copy needs the parent's rights and must be
        // finished when the child executes it. The first argument stays GAINWISE_CLI either way,
        // so the program sees the same name for itself.
        const std::string program = dropping ? programForAnyone().string() : std::string(GAINWISE_CLI);
        int heldInput[2] = {-1, -1};  // standard input that stays open, as a terminal's does
        // Close-on-exec keeps the pipe's write end out of the executed program, so the test
        // process alone decides when the input ends. The copy that dup2 puts at descriptor 0 does
        // not inherit the flag and stays open.
        if (holdInputOpen_ && ::pipe2(heldInput, O_CLOEXEC) != 0) return {};
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<std::string> words{GAINWISE_CLI};
            words.insert(words.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            std::string path = "PATH=/usr/bin:/bin", lcAll = "LC_ALL=" + locale;
            // Nothing else of the tester's environment reaches the program: a LANG or HOME set
            // outside cannot change a result.
            char* envp[] = {path.data(), lcAll.data(), nullptr};
            const int inFd = ::open(in.c_str(), O_RDONLY);
            // Opened while the child still has its first user's rights. The files are mode 0600,
            // so user 65534 could not open them later, but it can write through descriptors that
            // are already open.
            const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // Exit status 126 marks a child whose preparation failed and 127 one whose program
            // could not be executed. No test expects either, so both show up as a wrong status.
            if (inFd < 0 || outFd < 0 || errFd < 0 || ::chdir(work().c_str()) != 0 ||
                ::dup2(holdInputOpen_ ? heldInput[0] : inFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0)
                ::_exit(126);
            if (fileSizeLimit_ > 0) {
                // The hard limit is read first and kept, only the soft one is lowered. The limit
                // survives execve and applies to each regular file the program writes, its
                // redirected output included, so a limited run must print little.
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = fileSizeLimit_;
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
            }
            // User 65534 may not reach the build tree (a clone in a folder only its owner enters):
            // it runs a copy of the program from this test's own folder.
            if (dropping && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(126);
            ::execve(program.c_str(), argv.data(), envp);
            ::_exit(127);
        }
        // The parent gives up the read end but keeps the write end until the child has ended. The
        // program therefore waits on its input without ever seeing the end of it.
        if (heldInput[0] >= 0) ::close(heldInput[0]);
        // Called in the parent, with the child not yet waited for, so the process number it gets
        // still belongs to this child even if the program has already ended.
        if (whileRunning_) whileRunning_(pid);
        int status = 0;
        // A run that should have ended and did not is ended, so that the test fails instead of
        // waiting for ever.
        for (auto waited = std::chrono::milliseconds(0); ::waitpid(pid, &status, WNOHANG) == 0;
             waited += std::chrono::milliseconds(20)) {
            // The time is counted in sleeps of 20 ms, about 6000 of them before the limit is
            // passed. A run ended this way yields 128 + 9 = 137, which no test expects.
            if (waited > kLongestRun) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (heldInput[1] >= 0) ::close(heldInput[1]);
        // Both files are read only after the child has been collected, when its output is
        // complete. A signal's number is added to 128, so a program killed by SIGTERM gives 143
        // and cannot be mistaken for one that handled the signal and exited with 1.
        return {fileBytes(out), fileBytes(err), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
    }

    // A copy of gainwise-cli that any user may run: in a folder of its own under this test's
    // folder, which lets others pass through (0711) but not list it.
    fs::path programForAnyone() const {
        // The copy is made on the first call of a test and reused by later ones. Permissions are
        // set explicitly because the umask may have taken bits away, and the root folder needs its
        // own change since mkdtemp creates it for its owner alone.
        const fs::path folder = root_ / "program", program = folder / "gainwise-cli";
        if (!fs::exists(program)) {
            fs::create_directories(folder);
            fs::copy_file(GAINWISE_CLI, program);
            fs::permissions(program, fs::perms(0755));
            fs::permissions(folder, fs::perms(0755));
            fs::permissions(root_, fs::perms(0711));
        }
        return program;
    }

    // How the next runs are made: a file-size limit (a full disk), as user 65534 where the tests
    // run as root, and something done to the running process.
    rlim_t fileSizeLimit_ = 0;
    // Has no effect where the tests do not run as root.
    bool asOrdinaryUser_ = false;
    // An empty function means nothing is done. A test that sets it must set it back to nullptr, or
    // its later runs get the signal too.
    std::function<void(pid_t)> whileRunning_;
    bool holdInputOpen_ = false;  // standard input a pipe that nobody closes while the program runs
    // Must stay above the longest --wait a test passes, which is 30 seconds; otherwise a run that
    // is rightly waiting would be killed.
    static constexpr std::chrono::seconds kLongestRun{120};

    // Includes hidden files such as the lock file. The order is whatever the file system gives, so
    // callers that compare a whole list sort it first.
    std::vector<std::string> filesInWork() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(work())) names.push_back(entry.path().filename());
        return names;
    }

    // A data file in work() made the way the window's SAVE makes it: whole records, zeros in the
    // unused name bytes and the padding.
    void storeScenarios(const std::vector<ScenarioRecord>& records, const std::string& name = kScenarioFileName) {
        // Saving through ScenarioFile also leaves the hidden lock file beside the data file, which
        // tests that list the folder have to count. Calling this twice for one name appends the
        // second set to the first.
        ScenarioFile file((work() / name).string());
        file.open();
        file.appendAll(records);
    }

    fs::path root_;
};

// The heading of every budget in CSV form, whatever its values: 27 input stems in slot order, then
// 16 result keys. It is spelled out instead of being built from the model's tables, so a renamed
// or moved column makes the comparisons fail.
const std::string kStartupCsvHeading =
    "purchPrice,purchWt,sellPrice,purchShrink,saleShrink,interest,tax,medCost,transFdlt,transMkt,facRep,fuel,"
    "death,saleComm,depr,labor,misc,fg,pasGain,pasDays,pasChg,pasCustChg,penGain,penDays,penFeed,penCustChg,noAn,"
    "saleWeight,feedUse,totalDays,averageDailyGain,interestCharge,costPerHead,costOfGain,costOfGainPerDay,"
    "costOfGainPerLb,netReturn,breakevenPurchase,breakevenSale,zeroReturnPurchase,zeroReturnSale,valueOfGain,"
    "costOfGainPerCwt\r\n";

// The name and the 27 inputs make 28 columns, the number that the messages about short rows quote.
const std::string kScenarioHeading =
    "name,purchPrice,purchWt,sellPrice,purchShrink,saleShrink,interest,tax,medCost,transFdlt,transMkt,facRep,"
    "fuel,death,saleComm,depr,labor,misc,fg,pasGain,pasDays,pasChg,pasCustChg,penGain,penDays,penFeed,"
    "penCustChg,noAn\r\n";

// Shared by the cases that refuse a purchase price, one from --set just above the range, one just
// below it, and one from a grid axis.
const std::string kPriceRefused = "Purchase Price is invalid\nuse a number between $1 and $1000 per cwt\n";

// The results of these positions, unrounded, comma-separated.
std::string resultsCsv(const Positions& positions) {
    // Fits only positions whose budget does not fault, because it writes a number for each result.
    // There is no comma before the first and no line end, so callers can place the text after the
    // input columns.
    const BudgetResult budget = computeBudget(positions);
    std::string text;
    for (const ResultName& name : kResultNames) text += (text.empty() ? "" : ",") + shortestNumber(budget[name.result]);
    return text;
}

// What solve --format json prints for a target the closest value reaches, worked out with the
// model: the value as the box shows it, the unrounded result there.
std::string solveJson(std::string_view stem, std::string_view key, double target) {
    // The stem and the key must both exist, as the lookups are dereferenced unchecked.
    const InputSpec& input = *findInput(stem);
    const Result result = findResult(key)->result;
    Positions positions = startupPositions();
    // value() throws if the model finds no position at all, so a wrong target fails the test at
    // once.
    const std::int32_t found = solveFor(positions, input.slot, result, target).value();
    positions[static_cast<std::size_t>(input.slot)] = found;
    // The ordered kind keeps the keys as inserted: value, result, reached. The plain JSON type
    // would sort them and the text would differ.
    nlohmann::ordered_json json;
    // A position that divides evenly is written as an integer. For purchPrice, with 100 positions
    // to the dollar, 8000 gives 80, whereas 8050 takes the other branch and gives 80.5.
    if (found % input.displayDivisor == 0)
        json["value"] = found / input.displayDivisor;
    else
        json["value"] = static_cast<double>(found) / input.displayDivisor;
    json["result"] = computeBudget(positions)[result];
    // Fixed, so this helper serves only targets that some value reaches.
    json["reached"] = true;
    return json.dump() + "\n";
}

struct CommandCase {
    const char* what;
    std::vector<std::string> args;
    Outcome expected;
};

// Builds on the start-up positions and replaces the listed slots. The numbers are raw bar
// positions, not what a box shows: 9000 for purchPrice is $90 and 150 for pasGain is 1.5 lb.
// Neither they nor the name are checked or cut here, and the name is in Windows-1252, hence \xE9
// for the accented letter.
ScenarioRecord scenario(const std::string& name, std::initializer_list<std::pair<int, std::int32_t>> changes) {
    ScenarioRecord record{name, startupPositions()};
    for (const auto& [slot, position] : changes) record.slots[static_cast<std::size_t>(slot)] = position;
    return record;
}

TEST_F(Cli, command_lines_give_their_output_messages_and_exit_status) {
    // Two scenarios of one name: the later one counts, as OPEN leaves it on screen.
    storeScenarios({scenario("Heifers, fall", {{Slot::purchPrice, 9000}}), scenario("Steers", {}),
                    scenario("Heifers, fall", {{Slot::purchPrice, 8000}, {Slot::pasGain, 150}}),
                    scenario("Caf\xE9", {{Slot::noAn, 20}})});
    putFileBytes(work() / "bad.csv",
                 kScenarioHeading +
                     "ok,85,475,75,2,3,15,0,5,5,5,0,0,10,10,0,0,3,7.5,1.75,100,12,0,2.25,100,80,0.25,100\r\n"
                     "price,1000.01,475,75,2,3,15,0,5,5,5,0,0,10,10,0,0,3,7.5,1.75,100,12,0,2.25,100,80,0.25,100\r\n"
                     "short,85,475\r\n");
    // Taken before the table runs and compared after it, so no command in the table may change the
    // data file.
    const std::string dataBefore = fileBytes(work() / kScenarioFileName);
    // The expected mixture: 8000 and 150 come from the later of the two scenarios of that name,
    // and 7050 is the 70.5 typed over its selling price.
    Positions heifersTyped = startupPositions();
    heifersTyped[Slot::purchPrice] = 8000;
    heifersTyped[Slot::pasGain] = 150;
    heifersTyped[Slot::sellPrice] = 7050;
    const std::string startupValues =
        "85,475,75,2,3,15,0,5,5,5,0,0,10,10,0,0,3,7.5,1.75,100,12,0,2.25,100,80,0.25,100,";

    // The start-up figures can be followed by hand. 475 lb less 2% is 465.5, plus 1.75 x 100 and
    // 2.25 x 100 is 865.5, less 3% is 839.535 lb. At $75 per cwt that brings 629.65, and less the
    // cost of 716.59 it leaves -86.93. One cent on the selling price moves the return by about
    // 0.084, so 87.94 with -0.025 is closer to zero than 87.95. Status 1 marks a run that failed
    // or found no answer, 2 a refused command line or input.
    const CommandCase cases[] = {
        {"the start-up budget as CSV, unrounded",
         {"budget", "--format", "csv"},
         {kStartupCsvHeading + startupValues +
              "839.535,0.84375,200,2,44.48013698630137,716.5853869863014,320.9103869863014,1.604551934931507,"
              "0.8022759674657535,-86.93413698630138,64.99807642393655,85.35503427329432,67.74295503677821,"
              "87.94379284161789,62.55464060849921,85.79688718603911\r\n",
          "", 0}},
        {"a budget that faults lists only the results reached and exits 1",
         {"budget", "--format=csv", "--set", "pasDays=0", "--set=penDays=0"},
         {kStartupCsvHeading +
              "85,475,75,2,3,15,0,5,5,5,0,0,10,10,0,0,3,7.5,1.75,0,12,0,2.25,0,80,0.25,100,451.53499999999997,0,0,,,,,,,,,,,,,"
              "\r\n",
          "Invalid floating point operation\n", 1}},
        {"the last scenario of a name, with a value typed over it",
         {"budget", "--scenario", "Heifers, fall", "--set", "sellPrice=70.5", "--format", "csv"},
         {kStartupCsvHeading + "80,475,70.5,2,3,15,0,5,5,5,0,0,10,10,0,0,3,7.5,1.5,100,12,0,2.25,100,80,0.25,100," +
              resultsCsv(heifersTyped) + "\r\n",
          "", 0}},
        {"a refused value prints the message's last two lines and exits 2",
         {"budget", "--set", "purchPrice=1000.01"},
         {"", kPriceRefused, 2}},
        {"an empty value reads as the emptied box's text, and purchase weight refuses it",
         {"budget", "--set", "purchWt="},
         {"", "Purchase weight is invalid\nuse a number between 300 and 1000 lbs\n", 2}},
        {"unreadable text prints the conversion's message",
         {"budget", "--set", "sellPrice=12x"},
         {"", "'12x' is not a valid floating point value\n", 2}},
        {"a decimal comma is never read, whatever the regional settings",
         {"budget", "--set", "sellPrice=85,5"},
         {"", "'85,5' is not a valid floating point value\n", 2}},
        {"an unknown input",
         {"budget", "--set", "colour=3"},
         {"",
          "Unknown input 'colour'; the inputs are purchPrice, purchWt, sellPrice, purchShrink, saleShrink, "
          "interest, tax, medCost, transFdlt, transMkt, facRep, fuel, death, saleComm, depr, labor, misc, fg, "
          "pasGain, pasDays, pasChg, pasCustChg, penGain, penDays, penFeed, penCustChg, noAn\n",
          2}},
        {"--set without a value",
         {"budget", "--set", "purchPrice"},
         {"", "--set takes STEM=VALUE, as in purchPrice=85; not 'purchPrice'\n", 2}},
        {"a scenario that is not in the file",
         {"budget", "--scenario", "Cows"},
         {"", "No scenario named 'Cows' in Gainwise.dat\n", 1}},
        {"an unknown format",
         {"budget", "--format", "xml"},
         {"", "--format: xml not in {text,csv,json}\nRun with --help for more information.\n", 2}},
        {"no command", {}, {"", "A subcommand is required\nRun with --help for more information.\n", 2}},
        {"the grid in the analysis window's CSV form",
         {"grid", "--rows", "purchPrice=80:90:3", "--columns", "sellPrice=70:80:3", "--result", "netReturn"},
         {"\"Net return (loss) per head ($ per head); rows: Purch. price, $/cwt ($ per cwt); columns: Selling price, "
          "$/cwt ($ per cwt)\",70,75,80\r\n"
          "80,-95.32752328767128,-61.74612328767125,-28.164723287671222\r\n"
          "85,-120.51553698630141,-86.93413698630138,-53.35273698630135\r\n"
          "90,-145.70355068493143,-112.1221506849314,-78.54075068493137\r\n",
          "", 0}},
        {"grid cells whose budgets fault are empty",
         {"grid", "--rows", "pasDays=0:10:2", "--columns", "penDays=0:10:2", "--result", "averageDailyGain", "--set",
          "pasGain=0"},
         {"Average daily gain for total program (lb per day); rows: Days on pasture (days); columns: Days on feed "
          "(days),0,10\r\n0,,2.25\r\n10,0,1.125\r\n",
          "", 0}},
        {"a grid value outside the input's range",
         {"grid", "--rows", "purchPrice=80:1001:3", "--columns", "sellPrice=70:80:3", "--result", "netReturn"},
         {"", kPriceRefused, 2}},
        {"a grid of one value",
         {"grid", "--rows", "purchPrice=80:90:1", "--columns", "sellPrice=70:80:3", "--result", "netReturn"},
         {"", "--rows: COUNT is a whole number from 2 to 101 for purchPrice; not '1'\n", 2}},
        {"a grid over one input twice",
         {"grid", "--rows", "fuel=0:10:2", "--columns", "fuel=0:10:2", "--result", "netReturn"},
         {"", "--rows and --columns must vary two different inputs\n", 2}},
        {"a grid axis without its count",
         {"grid", "--rows", "fuel=0:10", "--columns", "labor=0:10:2", "--result", "netReturn"},
         {"", "--rows takes STEM=FIRST:LAST:COUNT, as in purchPrice=77:93:9; not 'fuel=0:10'\n", 2}},
        {"an unknown result",
         {"grid", "--rows", "fuel=0:10:2", "--columns", "labor=0:10:2", "--result", "profit"},
         {"",
          "Unknown result 'profit'; the results are saleWeight, feedUse, totalDays, averageDailyGain, "
          "interestCharge, costPerHead, costOfGain, costOfGainPerDay, costOfGainPerLb, netReturn, "
          "breakevenPurchase, breakevenSale, zeroReturnPurchase, zeroReturnSale, valueOfGain, costOfGainPerCwt\n",
          2}},
        {"solving prints the value as its box shows it, then the result there",
         {"solve", "--input", "sellPrice", "--result", "netReturn", "--target", "0"},
         {"87.94\n-0.02547378630140429\n", "", 0}},
        {"a negative target",
         {"solve", "--input", "sellPrice", "--result", "netReturn", "--target", "-50"},
         {"80.5\n-49.9945969863013\n", "", 0}},
        {"solving as JSON, the target crossed between two cents",
         {"solve", "--input", "sellPrice", "--result", "netReturn", "--target", "0", "--format", "json"},
         {"{\"value\":87.94,\"result\":-0.02547378630140429,\"reached\":true}\n", "", 0}},
        {"solving as JSON, the target met exactly by a whole value",
         {"solve", "--input", "penDays", "--result", "totalDays", "--target", "150", "--format=json"},
         {"{\"value\":50,\"result\":150.0,\"reached\":true}\n", "", 0}},
        {"a target beyond every value: the closest is shown, and the exit says it is no answer",
         {"solve", "--input", "sellPrice", "--result", "breakevenSale", "--target", "5000"},
         {"1000\n270.35503427329434\n",
          "No value of Selling price, $/cwt reaches 5000 for Breakeven selling price, $/cwt: the closest is shown\n",
          1}},
        {"the same as JSON",
         {"solve", "--input", "sellPrice", "--result", "breakevenSale", "--target", "5000.0", "--format", "json"},
         {"{\"value\":1000,\"result\":270.35503427329434,\"reached\":false}\n",
          "No value of Selling price, $/cwt reaches 5000 for Breakeven selling price, $/cwt: the closest is shown\n",
          1}},
        {"a result the input does not move",
         {"solve", "--input", "sellPrice", "--result", "totalDays", "--target", "0"},
         {"75\n200\n", "No value of Selling price, $/cwt reaches 0 for Total days: the closest is shown\n", 1}},
        {"the price for a $0 return, solved for over another input",
         {"solve", "--input", "purchPrice", "--result", "zeroReturnSale", "--target", "90", "--format", "json"},
         {solveJson("purchPrice", "zeroReturnSale", 90), "", 0}},
        {"an unknown solve format",
         {"solve", "--input", "sellPrice", "--result", "netReturn", "--target", "0", "--format", "csv"},
         {"", "--format: csv not in {text,json}\nRun with --help for more information.\n", 2}},
        {"no value reaches the result",
         {"solve", "--input", "penGain", "--result", "averageDailyGain", "--target", "2", "--set", "pasDays=0", "--set",
          "penDays=0"},
         {"", "No value of Pen: daily gain, lb reaches Average daily gain, lb: every such budget faults first\n", 1}},
        {"an unreadable target",
         {"solve", "--input", "sellPrice", "--result", "netReturn", "--target", "zero"},
         {"", "'zero' is not a valid floating point value\n", 2}},
        {"a missing option",
         {"solve", "--input", "sellPrice", "--result", "netReturn"},
         {"", "--target is required\nRun with --help for more information.\n", 2}},
        {"the names in file order, as UTF-8", {"list"}, {"Heifers, fall\nSteers\nHeifers, fall\nCaf\xC3\xA9\n", "", 0}},
        {"a bad CSV line: every fault named, nothing imported",
         {"import", "bad.csv"},
         {"",
          "bad.csv: line 3, purchPrice: Purchase Price is invalid; use a number between $1 and $1000 per cwt\n"
          "bad.csv: line 4: 3 fields where the heading has 28\nNothing was imported\n",
          2}},
        {"a CSV file that is not there",
         {"import", "none.csv"},
         {"", "Cannot read none.csv: No such file or directory\n", 1}},
        {"export never writes over the data file",
         {"export", "--output", "Gainwise.dat"},
         {"", "--output names the data file itself: Gainwise.dat\n", 2}},
    };
    // The cases share one folder and one data file. That works because none of them is expected to
    // write, which the checks after the loop confirm.
    for (const CommandCase& c : cases) EXPECT_EQ(run(c.args), c.expected) << c.what;
    EXPECT_EQ(fileBytes(work() / kScenarioFileName), dataBefore);
    std::vector<std::string> files = filesInWork();
    std::sort(files.begin(), files.end());
    // In byte order the dot comes before capitals and capitals before small letters. An exact list
    // also shows that the refused import and export left no temporary file behind.
    EXPECT_EQ(files, (std::vector<std::string>{".Gainwise.dat.lock", "Gainwise.dat", "bad.csv"}));  // the fixture saved
}

// Reading must not bring a file into being: neither an empty data file nor the lock file that a
// writer would make.
TEST_F(Cli, a_missing_data_file_is_reported_and_nothing_is_created) {
    const std::vector<std::string> commands[] = {
        {"list"},
        {"export"},
        {"export", "--output", "out.csv"},
        {"budget", "--scenario", "Steers"},
        {"budget", "--scenario", "Steers", "--file", "other.dat"},
        {"grid", "--rows", "fuel=0:10:2", "--columns", "labor=0:10:2", "--result", "netReturn", "--scenario", "Steers"},
        {"solve", "--input", "fuel", "--result", "netReturn", "--target", "0", "--scenario", "Steers"},
    };
    // The folder is checked after each command, so the one that left something behind is named.
    // The last argument tells apart the commands that begin alike.
    for (const auto& args : commands) {
        EXPECT_EQ(run(args), (Outcome{"", "File not found\n", 1})) << args.front() << " " << args.back();
        EXPECT_TRUE(filesInWork().empty()) << args.front() << " " << args.back();
    }
    // Without --scenario the budget needs no data file at all.
    EXPECT_EQ(run({"budget", "--format", "csv"}).status, 0);
    EXPECT_TRUE(filesInWork().empty());
}

// Compares the help texts with the man page's source, so an option added to a command without
// documentation fails here.
TEST_F(Cli, every_command_has_help_and_the_man_page_names_each_of_its_options) {
    const std::string manPage = fileBytes(GAINWISE_MAN_PAGE);
    // The empty string stands for the program called without a command, whose own help is checked
    // but which has no section in the man page.
    for (const std::string command :
         {"", "budget", "grid", "solve", "sale-date", "names", "list", "export", "import"}) {
        std::vector<std::string> args;
        if (!command.empty()) args.push_back(command);
        args.push_back("--help");
        const Outcome help = run(args);
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_EQ(help.err, "") << command;
        EXPECT_NE(help.out.find("Usage: gainwise-cli" + (command.empty() ? "" : " " + command)), std::string::npos)
            << help.out;
        if (!command.empty()) {
            // For sale-date this looks for ".SS sale\-date".
            std::string section = ".SS ";  // every hyphen a minus sign, as groff wants it
            for (const char c : command) section += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(manPage.find(section), std::string::npos) << command;
        }
        // Each long option the help lists, as the man page writes it ("\-\-set").
        for (std::size_t at = help.out.find("  --"); at != std::string::npos; at = help.out.find("  --", at + 1)) {
            // The match begins at two spaces, so the option's name starts four characters on and
            // ends at a space, an equals sign, a comma or a line end. A line "  --set STEM=VALUE"
            // gives "set".
            const std::size_t end = help.out.find_first_of(" =,\n", at + 4);
            const std::string option = help.out.substr(at + 4, end - at - 4);
            // These two are left out of the comparison with the man page.
            if (option == "help" || option == "version") continue;
            std::string escaped = "\\-\\-";  // every hyphen a minus sign, as groff wants it
            for (const char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(manPage.find(escaped), std::string::npos) << command << " --" << option;
        }
    }
}

// --help named no input or result, so a script writer had to find the man page for them.
TEST_F(Cli, help_ends_with_every_input_stem_and_result_key_where_a_command_takes_them) {
    for (const std::string command : {"", "budget", "grid", "solve", "risk"}) {
        const Outcome help =
            run(command.empty() ? std::vector<std::string>{"--help"} : std::vector<std::string>{command, "--help"});
        // Stops the whole test at the first command that fails, since the searches below need its
        // text.
        ASSERT_EQ(help.status, 0) << command;
        const std::size_t inputs = help.out.find("\nInputs (STEM):\n");
        const std::size_t results = help.out.find("\nResults (KEY):\n");
        ASSERT_NE(inputs, std::string::npos) << help.out;
        ASSERT_NE(results, std::string::npos) << help.out;
        for (const InputSpec& input : kInputs) {
            const std::string stem(input.stem);
            // The stem must follow a space and be followed by a comma or a line end, so a longer
            // word that merely contains it does not count. Comparing with the start of the results
            // keeps the match inside the list of inputs, and a search that finds nothing returns
            // the largest position, which is not below it either.
            EXPECT_TRUE(help.out.find(" " + stem + ",", inputs) < results ||
                        help.out.find(" " + stem + "\n", inputs) < results)
                << command << " " << stem;
        }
        // The search begins at the results heading, so a mention further up in the help does not
        // count.
        for (const ResultName& name : kResultNames)
            EXPECT_NE(help.out.find(" " + std::string(name.key), results), std::string::npos) << name.key;
        EXPECT_NE(help.out.find("gainwise-cli names"), std::string::npos);
    }
}

// Covers one complete budget and two that stop part of the way, since the results object must then
// end just before the one that could not be computed.
TEST_F(Cli, json_holds_inputs_in_box_units_and_unrounded_results_that_read_back_exactly) {
    using nlohmann::ordered_json;
    const Outcome whole = run({"budget", "--format", "json", "--set", "pasGain=1.8"});
    ASSERT_EQ(whole.status, 0) << whole;
    EXPECT_EQ(whole.err, "");
    const ordered_json json = ordered_json::parse(whole.out);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    // The order of the keys is part of the format, which is why the parsing uses the ordered type.
    EXPECT_EQ(keys, (std::vector<std::string>{"inputs", "results", "fault"}));

    Positions positions = startupPositions();
    // 1.8 lb as typed is position 180.
    positions[Slot::pasGain] = 180;
    // Must hold before the loop, which walks kInputs in step with the JSON members.
    ASSERT_EQ(json["inputs"].size(), static_cast<std::size_t>(kInputCount));
    std::size_t slot = 0;
    for (const auto& [stem, value] : json["inputs"].items()) {
        const InputSpec& input = kInputs[slot++];
        EXPECT_EQ(stem, input.stem);  // in slot order
        // An exact comparison works because both sides are the nearest double to the same decimal
        // number.
        EXPECT_EQ(value.get<double>(),
                  static_cast<double>(positions[static_cast<std::size_t>(input.slot)]) / input.displayDivisor)
            << stem;
    }
    EXPECT_TRUE(json["inputs"]["purchPrice"].is_number_integer());  // 85, as the box shows it
    EXPECT_EQ(json["inputs"]["fg"].get<double>(), 7.5);

    // Computed here from positions, while the program started from typed text. Equality to the
    // last bit shows that neither reading the value nor printing the results lost digits.
    const BudgetResult budget = computeBudget(positions);
    ASSERT_EQ(json["results"].size(), static_cast<std::size_t>(kResultCount));
    std::size_t index = 0;
    for (const auto& [key, value] : json["results"].items()) {
        const ResultName& name = kResultNames[index++];
        EXPECT_EQ(key, name.key);
        EXPECT_EQ(value.get<double>(), budget[name.result]) << key;  // bit for bit
    }
    EXPECT_TRUE(json["fault"].is_null());

    // Pasture days without pen days and no pasture gain: the fault comes after the cost of gain per day.
    const Outcome faulting = run({"budget", "--format", "json", "--set", "pasGain=0", "--set", "penDays=0"});
    EXPECT_EQ(faulting.status, 1);
    EXPECT_EQ(faulting.err, "Floating point division by zero\n");
    const ordered_json partial = ordered_json::parse(faulting.out);
    keys.clear();
    for (const auto& item : partial["results"].items()) keys.push_back(item.key());
    // A result that was not reached is left out, not written as null or zero.
    EXPECT_EQ(keys, (std::vector<std::string>{"saleWeight", "feedUse", "totalDays", "averageDailyGain",
                                              "interestCharge", "costPerHead", "costOfGain", "costOfGainPerDay"}));
    EXPECT_EQ(partial["fault"], "Floating point division by zero");

    // One day on pasture gains less than the shrink at sale takes: the value and the cost of gain
    // have no gain to go over, and every result before them stands.
    const Outcome shrinking = run({"budget", "--format", "json", "--set", "pasDays=1", "--set", "penDays=0"});
    EXPECT_EQ(shrinking.status, 1);
    EXPECT_EQ(shrinking.err, "No gain: the sale weight is not above the net purchase weight\n");
    const ordered_json noGain = ordered_json::parse(shrinking.out);
    // The enumerator's number equals the count of results before it, so the check needs no
    // literal.
    EXPECT_EQ(noGain["results"].size(), static_cast<std::size_t>(Result::ValueOfGain));
    EXPECT_TRUE(noGain["results"].contains("zeroReturnSale"));
    EXPECT_FALSE(noGain["results"].contains("valueOfGain"));
    EXPECT_EQ(noGain["fault"], "No gain: the sale weight is not above the net purchase weight");
}

// The value on the text form's line of this caption.
std::string valueOf(const std::string& text, const std::string& caption) {
    // Two spaces before the caption and two after it are part of the search, so a caption that
    // only begins another one does not match. The value starts after the padding and runs to the
    // line's end, which keeps the space in "-86,93 €". If the caption is absent, the returned text
    // fails the comparison and says which one it was.
    const std::size_t line = text.find("\n  " + caption + "  ");
    if (line == std::string::npos) return "(no line for " + caption + ")";
    const std::size_t value = text.find_first_not_of(' ', line + 3 + caption.size());
    return text.substr(value, text.find('\n', value) - value);
}

bool localeExists(const char* name) {
    // A locale that is not installed gives a null handle. Asking this way leaves the test
    // process's own locale alone, which setlocale would not.
    const locale_t locale = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    ::freelocale(locale);
    return true;
}

TEST_F(Cli, the_text_form_follows_the_regional_settings_and_csv_and_json_never_do) {
    // The 16 result lines as the C locale shows them: rounded for reading, with a point and a
    // dollar sign, and set flush right.
    const std::string resultsInC =
        "Results\n"
        "  Sale weight after shrink, lb                     840\n"
        "  Pen: feed use, tons/hd                          0.84\n"
        "  Total days                                       200\n"
        "  Average daily gain, lb                          2.00\n"
        "  Interest, $/hd                                $44.48\n"
        "  Total cost with purchase, $/hd               $716.59\n"
        "  Cost of gain, $/hd                           $320.91\n"
        "  Cost of gain per day, $/hd                     $1.60\n"
        "  Cost of gain, $/lb of total gain               $0.80\n"
        "  Net return (loss), $/hd                      -$86.93\n"
        "  Breakeven purchase price, $/cwt               $65.00\n"
        "  Breakeven selling price, $/cwt                $85.36\n"
        "  Purchase price for a zero net return, $/cwt   $67.74\n"
        "  Selling price for a zero net return, $/cwt    $87.94\n"
        "  Value of gain, $/cwt of pay-weight gain       $62.55\n"
        "  Cost of gain, $/cwt of pay-weight gain        $85.80\n";
    const Outcome text = run({"budget"});
    EXPECT_EQ(text.status, 0);
    EXPECT_TRUE(text.out.starts_with("Inputs\n  Purchase price, $/cwt                             85\n")) << text.out;
    EXPECT_NE(text.out.find("\n  Pasture: daily gain, lb                         1.75\n"), std::string::npos)
        << text.out;
    // The end of the output is compared with the blank line before it, so nothing may follow the
    // last result.
    EXPECT_TRUE(text.out.ends_with("\n\n" + resultsInC)) << text.out;

    // Skipping here leaves the checks of the C locale above in force; only the German half goes
    // unchecked.
    if (!localeExists("de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale here (script/test makes one)";
    const Outcome german = run({"budget"}, "de_DE.UTF-8");
    EXPECT_EQ(valueOf(german.out, "Pasture: daily gain, lb"), "1,75");
    // The euro sign follows the number after a space, and the caption itself changes from $ to the
    // euro, so valueOf has to be asked for the changed one.
    EXPECT_EQ(valueOf(german.out, "Net return (loss), \u20AC/hd"), "-86,93 \u20AC");
    EXPECT_EQ(valueOf(german.out, "Interest, \u20AC/hd"), "44,48 \u20AC");
    EXPECT_EQ(german.out.find('$'), std::string::npos) << german.out;  // the captions name the euro too

    // Only the export in the list below reads this file; the other commands start from the
    // start-up budget.
    storeScenarios({scenario("Steers", {{Slot::pasGain, 175}, {Slot::fg, 75}})});
    // Each command has a fractional number in its output, so a decimal comma would have a place to
    // show up.
    const std::vector<std::string> machineForms[] = {
        {"budget", "--format", "csv", "--set", "penCustChg=0.3"},
        {"budget", "--format", "json", "--set", "penCustChg=0.3"},
        {"grid", "--rows", "pasGain=1.5:2:3", "--columns", "fg=6.5:8.5:3", "--result", "costOfGainPerLb"},
        {"solve", "--input", "pasGain", "--result", "netReturn", "--target", "-80.5"},
        {"solve", "--input", "pasGain", "--result", "netReturn", "--target", "-80.5", "--format", "json"},
        {"export"},
    };
    for (const auto& args : machineForms) {
        const Outcome inC = run(args);
        EXPECT_EQ(inC.status, 0) << args.front() << "\n" << inC;
        // Status and error text are compared along with the output.
        EXPECT_EQ(run(args, "de_DE.UTF-8"), inC) << args.front();
        // Guards the comparison itself: two outputs without any decimal point would be equal and
        // prove nothing.
        EXPECT_NE(inC.out.find('.'), std::string::npos) << args.front();
    }
}

TEST_F(Cli, names_lists_every_stem_and_key_with_caption_unit_and_range) {
    using nlohmann::ordered_json;
    const Outcome json = run({"names", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json;
    EXPECT_EQ(json.err, "");
    const ordered_json names = ordered_json::parse(json.out);
    ASSERT_EQ(names["inputs"].size(), static_cast<std::size_t>(kInputCount));
    // Default settings stand for the dollar forms, which the JSON uses under every locale.
    const FormatSettings dollars;
    for (const InputSpec& input : kInputs) {
        // Looked up by slot number, so an entry in the wrong place fails even though all entries
        // are present.
        const ordered_json& entry = names["inputs"][static_cast<std::size_t>(input.slot)];
        EXPECT_EQ(entry["stem"], input.stem);
        EXPECT_EQ(entry["caption"], inputCaption(input.slot, dollars).caption);
        EXPECT_EQ(entry["unit"], inputCaption(input.slot, dollars).unit);
        // The bar's ends, in the box's units, as a budget's JSON writes the input.
        EXPECT_EQ(entry["min"].get<double>(), static_cast<double>(input.min) / input.displayDivisor) << input.stem;
        EXPECT_EQ(entry["max"].get<double>(), static_cast<double>(input.max) / input.displayDivisor) << input.stem;
    }
    EXPECT_EQ(names["inputs"][Slot::penGain]["caption"], "Pen: daily gain, lb");
    // Fixed numbers beside the computed ones, so a wrong range in the model's own table would not
    // go unnoticed for these two.
    EXPECT_EQ(names["inputs"][Slot::penGain]["min"], 0.01);
    EXPECT_EQ(names["inputs"][Slot::noAn]["min"], 1);
    ASSERT_EQ(names["results"].size(), static_cast<std::size_t>(kResultCount));
    for (const ResultName& name : kResultNames) {
        const ordered_json& entry = names["results"][static_cast<std::size_t>(name.result)];
        EXPECT_EQ(entry["key"], name.key);
        EXPECT_EQ(entry["caption"], resultCaption(name.result, dollars).caption);
        EXPECT_EQ(entry["unit"], resultCaption(name.result, dollars).unit);
    }

    const Outcome text = run({"names"});
    ASSERT_EQ(text.status, 0) << text;
    EXPECT_NE(text.out.find(
                  "\n  pasGain      Pasture: daily gain, lb              lb per head per day                0 to 4\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\n  costOfGainPerCwt    Cost of gain, $/cwt of pay-weight gain       $ per cwt of "
                            "pay-weight gain\n"),
              std::string::npos)
        << text.out;
    std::size_t lines = 0;
    for (const char c : text.out) lines += c == '\n';
    // Two headings, a blank line between the lists, 27 inputs and 16 results make 46 lines.
    EXPECT_EQ(lines, 1 + kInputCount + 1 + 1 + kResultCount) << text.out;

    if (!localeExists("de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale here (script/test makes one)";
    // Text in the regional currency; JSON as it always is.
    const Outcome german = run({"names"}, "de_DE.UTF-8");
    EXPECT_NE(german.out.find("  Purchase price, \u20AC/cwt  "), std::string::npos) << german.out;
    EXPECT_EQ(german.out.find('$'), std::string::npos) << german.out;
    // The whole outcome must equal the first JSON run, though the text form above has changed its
    // currency.
    EXPECT_EQ(run({"names", "--format", "json"}, "de_DE.UTF-8"), json);
}

// The 2026 purchase as --set options, each value as typed into its box.
std::vector<std::string> market2026Sets() {
    // Each option is a single word such as --set=purchPrice=260, in which only the first equals
    // sign belongs to the option and the second splits stem from value.
    std::vector<std::string> sets;
    for (const auto& [stem, text] : testing::kMarket2026)
        sets.push_back("--set=" + std::string(stem) + "=" + std::string(text));
    return sets;
}

// Joins two argument lists. The standard library has no such operator, and because both operands
// are of standard types the compiler finds this one only through the enclosing namespace. A braced
// list cannot stand beside a plus sign, so callers write the vector type out.
std::vector<std::string> operator+(std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// What solve prints for these positions: the value as its box shows it, the result there.
std::string solved(const Positions& base, int slot, Result result, double target) {
    // Works out the expected text with the model: solve for the slot, put the found position into
    // a copy of the budget, then print the value and the unrounded result there. It therefore
    // checks which positions the program passed on and how it printed them, not the arithmetic
    // itself.
    Positions positions = base;
    const std::optional<std::int32_t> found = solveFor(base, slot, result, target);
    EXPECT_TRUE(found.has_value());
    positions[static_cast<std::size_t>(slot)] = *found;
    return boxText(kInputs[static_cast<std::size_t>(slot)], *found, pointDecimalSettings()) + "\n" +
           shortestNumber(computeBudget(positions)[result]) + "\n";
}

// Takes one set of market values through two ways in, typed as --set options and imported from
// CSV, and expects the same budget from both.
TEST_F(Cli, takes_the_2026_purchase_through_budget_import_export_grid_and_solve) {
    const Positions market = testing::kMarket2026Positions;
    const std::string values =
        "260,500,230,2,3,8,2,25,12,15,9000,6000,2,3,15000,45000,10,6.5,1.6,120,35,0,3,90,280,0.45,300";
    EXPECT_EQ(run(std::vector<std::string>{"budget", "--format", "csv"} + market2026Sets()),
              (Outcome{kStartupCsvHeading + values + "," + resultsCsv(market) + "\r\n", "", 0}));
    // An if instead of a skip, because the steps after it do not depend on that locale. A value in
    // a box has no thousands separator, while the amounts among the results have one.
    if (localeExists("en_US.UTF-8")) {
        const Outcome text = run(std::vector<std::string>{"budget"} + market2026Sets(), "en_US.UTF-8");
        EXPECT_EQ(valueOf(text.out, "Labor, $ for the group"), "45000");
        EXPECT_EQ(valueOf(text.out, "Total cost with purchase, $/hd"), "$2,210.11");
        EXPECT_EQ(valueOf(text.out, "Net return (loss), $/hd"), "-$86.20");
    }

    putFileBytes(work() / "herd.csv", kScenarioHeading + "Steers fall 2026," + values + "\r\n");
    // The count is reported on standard error, so standard output stays empty. The noun is
    // singular for one row.
    EXPECT_EQ(run({"import", "herd.csv"}), (Outcome{"", "1 scenario added to Gainwise.dat\n", 0}));
    EXPECT_EQ(run({"export"}), (Outcome{kScenarioHeading + "Steers fall 2026," + values + "\r\n", "", 0}));
    // Reading the stored record must give exactly the JSON that typing the values gives.
    EXPECT_EQ(run({"budget", "--format", "json", "--scenario", "Steers fall 2026"}),
              run(std::vector<std::string>{"budget", "--format", "json"} + market2026Sets()));

    // Five positions from 240 to 280 lie $10 apart: 240, 250, 260, 270 and 280. The --rows option
    // below must arrive at the same ones.
    const std::vector<std::int32_t> bought = evenlySpacedPositions(Slot::purchPrice, 240, 280, 5);
    const std::vector<std::int32_t> sold = evenlySpacedPositions(Slot::sellPrice, 210, 250, 5);
    EXPECT_EQ(run({"grid", "--scenario", "Steers fall 2026", "--rows", "purchPrice=240:280:5", "--columns",
                   "sellPrice=210:250:5", "--result", "netReturn"}),
              (Outcome{gridCsv(market, Slot::purchPrice, bought, Slot::sellPrice, sold, Result::NetReturn), "", 0}));

    // The selling price for no loss, and the labor bill that leaves $50 a head.
    EXPECT_EQ(run({"solve", "--scenario", "Steers fall 2026", "--input", "sellPrice", "--result", "netReturn",
                   "--target", "0"}),
              (Outcome{solved(market, Slot::sellPrice, Result::NetReturn, 0), "", 0}));
    // Here the target is a profit and the slot is a sum for the group, so the solver is also used
    // on a value that is spread over 300 head.
    EXPECT_EQ(
        run({"solve", "--scenario", "Steers fall 2026", "--input", "labor", "--result", "netReturn", "--target", "50"}),
        (Outcome{solved(market, Slot::labor, Result::NetReturn, 50), "", 0}));
}

// Typing the highest accepted number must put the bar at its end, for all inputs at once, and the
// budget must still be computed without a fault at these sizes.
TEST_F(Cli, takes_every_input_at_its_new_maximum) {
    std::vector<std::string> sets;
    Positions top{};
    for (const InputSpec& input : kInputs) {
        // highestTyped is the number a box accepts and max the bar position it must lead to. The
        // command gets the first, the expected budget the second.
        sets.push_back("--set=" + std::string(input.stem) + "=" + shortestNumber(input.highestTyped));
        top[static_cast<std::size_t>(input.slot)] = input.max;
    }
    const Outcome budget = run(std::vector<std::string>{"budget", "--format", "csv"} + sets);
    EXPECT_EQ(budget.status, 0) << budget;
    // The comma in front makes the comparison cover the first result in full, not just its last
    // digits.
    EXPECT_TRUE(budget.out.ends_with("," + resultsCsv(top) + "\r\n")) << budget;
    // No fuel bill brings the cost down to 0, so the closest value is printed with the notice and
    // status 1. Fuel's own --set value does not count, because solving replaces it.
    EXPECT_EQ(
        run(std::vector<std::string>{"solve", "--input", "fuel", "--result", "costPerHead", "--target", "0"} + sets),
        (Outcome{
            solved(top, Slot::fuel, Result::CostPerHead, 0),
            "No value of Fuel, $ for the group reaches 0 for Total cost with purchase, $/hd: the closest is shown\n",
            1}));
    // One animal above the limit.
    EXPECT_EQ(run({"budget", "--set", "noAn=100001"}),
              (Outcome{"", "Number of animals is invalid\nuse a number between 1 and 100000\n", 2}));
}

// Each input's entry in the man page gives the values its box accepts and its start-up value.
TEST_F(Cli, the_man_page_gives_every_input_its_accepted_values_and_start_up_value) {
    const std::string manPage = fileBytes(GAINWISE_MAN_PAGE);
    for (const InputSpec& input : kInputs) {
        // The line must hold the stem alone after the bold macro, so a longer stem or a mention in
        // running text does not match.
        const std::size_t entry = manPage.find("\n.B " + std::string(input.stem) + "\n");
        ASSERT_NE(entry, std::string::npos) << input.stem;
        // Searching from entry + 1 skips the line break that the match began with. The next one
        // found ends the .B line, so the text taken is the line below it.
        const std::size_t lineStart = manPage.find('\n', entry + 1) + 1;
        const std::string line = manPage.substr(lineStart, manPage.find('\n', lineStart) - lineStart);
        // The limit goes through a bar position and back to text, so the page is compared with
        // what a box would show and not with a number formatted in some other way.
        const auto asTheBoxShows = [&](double value) {
            return boxText(input, positionFromValue(value, input.displayDivisor), pointDecimalSettings());
        };
        // The line must end in the form ", LOWEST to HIGHEST; start\-up VALUE.", with the hyphen
        // escaped as groff source needs it.
        EXPECT_TRUE(line.ends_with(", " + asTheBoxShows(input.lowestTyped) + " to " +
                                   asTheBoxShows(input.highestTyped) + "; start\\-up " +
                                   boxText(input, input.startupPosition(), pointDecimalSettings()) + "."))
            << line;
    }
}

// The man page's INPUTS and RESULTS give each name the caption and unit that names prints.
TEST_F(Cli, the_man_page_names_every_input_and_result_as_the_names_command_does) {
    const std::string manPage = fileBytes(GAINWISE_MAN_PAGE);
    // Finds the line below a name's entry, looking only from the INPUTS heading on, so that an
    // earlier bold entry of the same name is passed over. A missing entry returns a message that
    // fails the comparison and names what was missing.
    const auto entryLine = [&](std::string_view name) {
        const std::size_t entry = manPage.find("\n.B " + std::string(name) + "\n", manPage.find("\n.SH INPUTS\n"));
        if (entry == std::string::npos) return "(no entry for " + std::string(name) + ")";
        const std::size_t lineStart = manPage.find('\n', entry + 1) + 1;
        return manPage.substr(lineStart, manPage.find('\n', lineStart) - lineStart);
    };
    const FormatSettings dollars;
    for (const InputSpec& input : kInputs) {
        const Caption caption = inputCaption(input.slot, dollars);
        // The range follows an input's unit, so a comma must come next. For a result, below, the
        // unit ends the sentence or is followed by a semicolon.
        EXPECT_TRUE(entryLine(input.stem).starts_with(caption.caption + ": " + caption.unit + ", "))
            << entryLine(input.stem);
    }
    for (const ResultName& name : kResultNames) {
        const Caption caption = resultCaption(name.result, dollars);
        const std::string line = entryLine(name.key);
        EXPECT_TRUE(line.starts_with(caption.caption + ": " + caption.unit + ".") ||
                    line.starts_with(caption.caption + ": " + caption.unit + ";"))
            << line;
    }
}

TEST_F(Cli, export_then_import_into_an_empty_file_gives_the_same_data_file_byte_for_byte) {
    // 27 inputs with two ends each and four records with awkward names make the 58 scenarios that
    // the import reports.
    std::vector<ScenarioRecord> records;
    for (const InputSpec& input : kInputs)  // both ends of every bar
        for (std::int32_t end : {input.min, input.max})
            records.push_back(
                scenario(std::string(input.stem) + (end == input.min ? " lowest" : " highest"), {{input.slot, end}}));
    // This name holds a comma, quotation marks and a line break, so it survives only if the CSV
    // field is quoted and its inner quotes are doubled.
    records.push_back(scenario("Comma, \"quotes\"\r\nand a line", {{Slot::pasCustChg, 12}}));
    // Holds all five bytes that Windows-1252 leaves undefined, and trailing blanks, which must not
    // be trimmed.
    records.push_back(scenario(std::string("Caf\xE9 \x80\x81\x8D\x8F\x90\x9D\xFF  "), {{Slot::facRep, 123456}}));
    // Exactly the longest name a record can hold.
    records.push_back(scenario(std::string(30, 'x'), {}));
    records.push_back(scenario(" ", {}));
    storeScenarios(records);
    const std::string original = fileBytes(work() / kScenarioFileName);

    // Silent on success: the CSV went to the file, so standard output holds nothing.
    EXPECT_EQ(run({"export", "--output", "scenarios.csv"}), (Outcome{"", "", 0}));
    EXPECT_EQ(run({"import", "scenarios.csv", "--file", "copy.dat"}),
              (Outcome{"", "58 scenarios added to copy.dat\n", 0}));
    // Equality of whole files is possible because unused name bytes and padding are zeros in both,
    // so no difference can hide there.
    EXPECT_EQ(fileBytes(work() / "copy.dat"), original);

    // Through a pipe, into a file that exists and is empty.
    const Outcome exported = run({"export"});
    EXPECT_EQ(exported.out, fileBytes(work() / "scenarios.csv"));
    // An empty file counts as a data file with no records, so the import must fill it and not
    // refuse it.
    putFileBytes(work() / "empty.dat", "");
    EXPECT_EQ(run({"import", "-", "--file", "empty.dat"}, "C.UTF-8", exported.out).status, 0);
    EXPECT_EQ(fileBytes(work() / "empty.dat"), original);

    // Importing again appends every row once more.
    EXPECT_EQ(run({"import", "scenarios.csv", "--file", "copy.dat"}).status, 0);
    // The rows go behind the existing records in the same order, and scenarios of the same name
    // are not merged.
    EXPECT_EQ(fileBytes(work() / "copy.dat"), original + original);
}

// ---- hostile input ------------------------------------------------------------------------

struct HostileCase {
    // The label shown on failure, but also a switch: a text that starts with "another writer"
    // makes the loop hold the lock file during the run.
    const char* what;
    // Called with work() as the current folder, so the cases can use bare file names.
    std::function<void(const fs::path&)> setUp;  // puts files into work()
    std::vector<std::string> args;
    Outcome expected;
    // The file that must be left as it was (empty: the data file), or checked by `afterwards`.
    std::string unchanged;
    // Called after the run and before the files are checked, to restore permissions that would
    // otherwise keep the test from reading or removing the folder.
    std::function<void(const fs::path&)> afterwards;
    bool needsOrdinaryUser = false;  // permissions do not stop root: run as user 65534
};

using CliHostile = Cli;

// A heading and as many valid rows as asked for, named row0, row1 and so on. Row n stands on line
// n + 2 of the file, which the expected messages count on.
std::string goodCsv(int rows, const std::string& prefix = "row") {
    std::string text = kScenarioHeading;
    for (int n = 0; n < rows; ++n)
        text += prefix + std::to_string(n) +
                ",85,475,75,2,3,15,0,5,5,5,0,0,10,10,0,0,3,7.5,1.75,100,12,0,2.25,100,80,"
                "0.25,100\r\n";
    return text;
}

// The 140 bytes of one record. Writing them directly, without ScenarioFile, makes a data file with
// no lock file beside it.
std::string recordBytes(const ScenarioRecord& record) {
    const RecordBytes bytes = encodeRecord(record);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// ftruncate extends the empty file with a hole that reads as zeros, so a file of a million records
// takes next to no disk space. The assertions need a function returning void and leave only this
// function when they fail.
void sparseFile(const fs::path& path, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// Each case: the exit status, what is said, and the file afterwards. Nothing is ever written into
// what is not a data file, and a failed command leaves every file as it was.
TEST_F(CliHostile, hostile_command_lines_are_refused_and_leave_the_files_as_they_were) {
    const std::string steers = recordBytes(scenario("Steers", {}));
    // Longer than the 80 characters a message quotes, so the expected text has to end in an
    // ellipsis.
    const std::string longValue(200, '9');
    // Every case starts in an empty folder of its own, so their order does not matter. The
    // 80-character limit of quoted text counts characters before they are escaped: the unknown
    // command has an escape character, three more characters and then 76 of its x's before the
    // ellipsis. In the purchase weight case, 80 nines of 200 are shown.
    const HostileCase cases[] = {
        {"--file naming the CSV itself",
         [](const fs::path&) { putFileBytes(fs::path("herd.csv"), goodCsv(2)); },
         {"import", "herd.csv", "--file", "herd.csv"},
         {"", "--file names the CSV file itself: herd.csv\n", 2},
         "herd.csv"},
        {"--file naming the CSV through another name",
         [](const fs::path&) {
             putFileBytes(fs::path("herd.csv"), goodCsv(2));
             // A hard link gives the same file a second name with nothing in the path to tell so.
             // Comparing names would miss it; the program has to compare the files themselves.
             fs::create_hard_link("herd.csv", "alias.dat");
         },
         {"import", "herd.csv", "--file", "alias.dat"},
         {"", "--file names the CSV file itself: alias.dat\n", 2},
         "herd.csv"},
        {"a text file as the data file",
         [](const fs::path&) {
             putFileBytes(fs::path("ok.csv"), goodCsv(1));
             // Plain text read as records would give nonsense, so the file must be refused before
             // anything is appended to it.
             putFileBytes(fs::path("notes.txt"), "Buy salt.\nCall the vet.\n");
         },
         {"import", "ok.csv", "--file", "notes.txt"},
         {"", "Not a data file: notes.txt\n", 1},
         "notes.txt"},
        {"a data file whose partial last record starts with a byte above 30",
         [&](const fs::path&) {
             putFileBytes(fs::path("ok.csv"), goodCsv(1));
             // The first byte of a record is its name length, at most 30. The 31 here shows that
             // the eight bytes after the good record are not the start of another one.
             putFileBytes(fs::path(kScenarioFileName), steers + "\x1Fpartial");
         },
         {"import", "ok.csv"},
         {"", "Not a data file: Gainwise.dat\n", 1}},
        {"an import that would pass a million records",
         [](const fs::path&) {
             putFileBytes(fs::path("ok.csv"), goodCsv(3));
             // Two records short of the limit, so three more make 1000001, one too many. The whole
             // import is refused instead of the two rows that would fit.
             sparseFile(kScenarioFileName, static_cast<off_t>((kMaxScannedRecords - 2) * kRecordSize));
         },
         {"import", "ok.csv"},
         {"", "The data file holds 999998 scenarios; 3 more would pass the limit of 1000000\n", 1}},
        {"a folder that refuses new files",
         [&](const fs::path& work) {
             putFileBytes(fs::path("ok.csv"), goodCsv(1));
             // The data file itself is writable by all and only the folder refuses, so the
             // expected message must come from the folder's mode. The test's outer folder is
             // opened for passing through, or user 65534 could not reach the data file.
             putFileBytes(fs::path(kScenarioFileName), steers);
             ::chmod(kScenarioFileName, 0666);
             ::chmod(work.parent_path().c_str(), 0711);
             ::chmod(work.c_str(), 0555);
         },
         {"import", "ok.csv"},
         {"", "File access denied\n", 1},
         "",
         [](const fs::path& work) { ::chmod(work.c_str(), 0755); },
         true},
        {"another writer holds the lock longer than --wait",
         [&](const fs::path&) {
             // A valid row, so the lock held by the test is the only thing that can stop this
             // import.
             putFileBytes(fs::path("ok.csv"), goodCsv(1));
             putFileBytes(fs::path(kScenarioFileName), steers);
         },
         {"import", "ok.csv", "--wait", "0.3"},
         {"", "Data file busy: Gainwise.dat\n", 1}},
        {"a bad value quoted at most 80 characters",
         [&](const fs::path&) {
             // The bad value is the row's third field, on the second line of the file, which the
             // message must name.
             putFileBytes(fs::path("bad.csv"), kScenarioHeading + "x,85," + longValue +
                                                   "x,75,2,3,15,0,5,5,5,0,0,10,10,0,0,3,7.5,1.75,100,12,0,2.25,"
                                                   "100,80,0.25,100\r\n");
             putFileBytes(fs::path(kScenarioFileName), steers);
         },
         {"import", "bad.csv"},
         {"",
          "bad.csv: line 2, purchWt: '" + std::string(80, '9') +
              "\xE2\x80\xA6' is not a valid floating point value\nNothing was imported\n",
          2}},
        {"a field of more than 1 MiB, refused while it is read",
         [&](const fs::path&) {
             putFileBytes(fs::path("big.csv"), kScenarioHeading + goodCsv(1).substr(kScenarioHeading.size()) +
                                                   std::string(2 << 20, 'n') + ",85\r\n");
             putFileBytes(fs::path(kScenarioFileName), steers);
         },
         {"import", "big.csv"},
         {"", "big.csv: line 3: A field longer than 1 MiB\nNothing was imported\n", 2}},
        {"a long unreadable --set value quoted at most 80 characters",
         [](const fs::path&) {},
         {"budget", "--set", "sellPrice=" + std::string(100, 'x')},
         {"", "'" + std::string(80, 'x') + "\xE2\x80\xA6' is not a valid floating point value\n", 2}},
        {"an unknown command is named",
         [](const fs::path&) {},
         {"frobnicate"},
         {"",
          "Unknown command 'frobnicate'; the commands are budget, grid, solve, risk, sale-date, names, list, export, "
          "import\n",
          2}},
        {"a file error is not a missing scenario",
         [](const fs::path&) {
             // One record more than the program will scan. The answer must be the size message and
             // not that no such scenario exists, which nobody could know without reading the file.
             sparseFile(kScenarioFileName, static_cast<off_t>((kMaxScannedRecords + 1) * kRecordSize));
         },
         {"budget", "--scenario", "Steers"},
         {"", std::string(kTooLargeMessage) + "\n", 1}},
        // What hostile testing found, each now refused or bounded.
        {"another writer holds the lock while an import would make the data file: no file, not even an empty one",
         [](const fs::path&) { putFileBytes(fs::path("ok.csv"), goodCsv(1)); },
         {"import", "ok.csv", "--wait", "0"},
         {"", "Data file busy: Gainwise.dat\n", 1}},
        {"export over a read-only file is refused, as cp refuses it",
         [&](const fs::path& work) {
             putFileBytes(fs::path(kScenarioFileName), steers);
             // The file is read-only but its folder is open to all, so replacing it by a rename
             // would succeed. The refusal has to come from looking at the file's own mode.
             putFileBytes(fs::path("out.csv"), "the previous export\r\n");
             ::chmod("out.csv", 0444);
             ::chmod(work.c_str(), 0777);
         },
         {"export", "--output", "out.csv"},
         {"", "Cannot write out.csv: File access denied\n", 1},
         "out.csv",
         [](const fs::path& work) { ::chmod(work.c_str(), 0755); },
         true},
        {"a CSV heading that would set the terminal's title and clear its screen",
         [](const fs::path&) {
             std::string csv = goodCsv(1);
             // Goes in before the first line end, so it becomes one more column of the heading.
             // The message must show the control characters as \x1B and \x07 and never send them
             // to the terminal.
             csv.insert(csv.find("\r\n"), ",\x1B]0;PWNED\a\x1B[2J");
             putFileBytes(fs::path("bad.csv"), csv);
         },
         {"import", "bad.csv"},
         {"", "bad.csv: line 1, \\x1B]0;PWNED\\x07\\x1B[2J: Not a column of scenarios\nNothing was imported\n", 2}},
        {"a name that would turn the terminal's text around",
         [](const fs::path&) {
             std::string csv = goodCsv(1);
             // The literal is split in two because a digit right after \xAE would be read as part
             // of the hexadecimal escape. The three bytes are U+202E in UTF-8, which has no byte
             // in Windows-1252.
             csv.replace(csv.find("row0"), 4,
                         "row\xE2\x80\xAE"
                         "0");
             putFileBytes(fs::path("bad.csv"), csv);
         },
         {"import", "bad.csv"},
         {"", "bad.csv: line 2, name: Names are stored in Windows-1252, which has no '\\u202E'\nNothing was imported\n",
          2}},
        {"a CSV file of NUL bytes that never ends is refused at its first MiB",
         [](const fs::path&) {},
         {"import", "/dev/zero"},
         {"", "/dev/zero: line 1: A field longer than 1 MiB\nNothing was imported\n", 2}},
        {"a data file named with control characters is quoted",
         [&](const fs::path&) { putFileBytes(fs::path("\x1B[2J.dat"), steers); },
         {"budget", "--scenario", "Cows", "--file", "\x1B[2J.dat"},
         {"", "No scenario named 'Cows' in \\x1B[2J.dat\n", 1}},
        {"an unknown command with control characters is quoted",
         [](const fs::path&) {},
         {"\x1B[2J" + std::string(100, 'x')},
         {"",
          "Unknown command '\\x1B[2J" + std::string(76, 'x') +
              "\xE2\x80\xA6'; the commands are budget, grid, solve, risk, sale-date, names, list, export, import\n",
          2}},
        {"--wait nan is refused",
         [](const fs::path&) { putFileBytes(fs::path("ok.csv"), goodCsv(1)); },
         {"import", "ok.csv", "--wait", "nan"},
         {"", "--wait: Value nan not in range 0.000000 to 86400.000000\nRun with --help for more information.\n", 2}},
        {"a typed purchase price below $1 is refused, as the message says",
         [](const fs::path&) {},
         {"budget", "--set", "purchPrice=0.99"},
         {"", kPriceRefused, 2}},
        {"a grid of more values than the window's grid takes",
         [](const fs::path&) {},
         {"grid", "--rows", "purchPrice=80:90:102", "--columns", "sellPrice=70:80:3", "--result", "netReturn"},
         {"", "--rows: COUNT is a whole number from 2 to 101 for purchPrice; not '102'\n", 2}},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all also takes away hidden files, so a lock file of the case before cannot affect
        // this one.
        fs::remove_all(work());
        fs::create_directory(work());
        const fs::path here = fs::current_path();
        // Only the set-up runs in the folder. The test process goes back afterwards, and the
        // program is moved there by run().
        fs::current_path(work());
        c.setUp(work());
        fs::current_path(here);
        const fs::path watched = work() / (c.unchanged.empty() ? std::string(kScenarioFileName) : c.unchanged);
        std::error_code none;
        // For a file that does not exist this gives the largest possible number and no exception.
        // Finding the same number after the run then proves that the command has not created the
        // file.
        const auto sizeBefore = fs::file_size(watched, none);
        // Files of 64 MiB or more are compared by size alone, which spares reading the sparse ones
        // of about 140 MB. The number for a missing file falls under this rule too.
        const std::string before = sizeBefore < (1u << 26) ? fileBytes(watched) : std::string();

        int lock = -1;
        if (std::string(c.what).starts_with("another writer")) {
            // The test takes the lock that a writer would need, through an opening of its own, so
            // it shuts the program out as another process would. O_CREAT is needed because no lock
            // file exists yet, and close-on-exec keeps the descriptor from the program.
            lock = ::open((work() / ".Gainwise.dat.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
            ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        }
        asOrdinaryUser_ = c.needsOrdinaryUser;
        EXPECT_EQ(run(c.args), c.expected);
        asOrdinaryUser_ = false;
        // Closing the only descriptor of this opening releases the lock.
        if (lock >= 0) ::close(lock);
        if (c.afterwards) c.afterwards(work());

        // The size is checked first; it also covers the files whose contents are not read.
        EXPECT_EQ(fs::file_size(watched, none), sizeBefore);
        if (sizeBefore < (1u << 26)) {
            // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
            EXPECT_TRUE(fileBytes(watched) == before) << watched << " changed";
        }
        // Temporary files carry ".tmp-" in their names, and none may be left behind, whatever
        // stopped the command.
        for (const auto& entry : fs::directory_iterator(work()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "left " << entry.path();
    }
}

TEST_F(CliHostile, ctrl_c_or_sigterm_during_an_import_leaves_the_data_file_as_it_was) {
    storeScenarios({scenario("Steers", {})});
    const std::string before = fileBytes(work() / kScenarioFileName);
    putFileBytes(work() / "ok.csv", goodCsv(3));
    // No O_CREAT here: storeScenarios has already made the lock file. Holding it keeps the import
    // waiting long enough for the signal to arrive.
    const int lock = ::open((work() / ".Gainwise.dat.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        whileRunning_ = [signal](pid_t pid) {
            // Gives the program 300 ms to start and reach the wait for the lock, well inside its
            // limit of 30 seconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid, signal);
        };
        // Status 1 together with a message shows that the program handled the signal and ended by
        // itself; dying from it would give 130 or 143.
        EXPECT_EQ(run({"import", "ok.csv", "--wait", "30"}),
                  (Outcome{"", "Interrupted: nothing was imported; Gainwise.dat is as it was\n", 1}));
        EXPECT_TRUE(fileBytes(work() / kScenarioFileName) == before);
    }
    whileRunning_ = nullptr;
    ::close(lock);
    // With the lock released, an import that may not wait must succeed at once, so the interrupted
    // ones have left no lock in force.
    EXPECT_EQ(run({"import", "ok.csv", "--wait", "0"}).status, 0);
}

// A signal once did nothing while the program waited: an import reading a terminal (Ctrl+D then
// carried on with the import), an export opening a named pipe nobody reads, an import opening one
// nobody writes. Each now stops at SIGINT or SIGTERM and leaves the files as they were; an import
// that would have made the data file leaves none.
TEST_F(CliHostile, ctrl_c_or_sigterm_stops_a_command_whatever_it_waits_on) {
    // Stored under another name, so that Gainwise.dat does not exist and its absence can be
    // checked after each run.
    storeScenarios({scenario("Steers", {})}, "kept.dat");
    // Opening a named pipe blocks until the other end is opened too, which is the wait the signal
    // has to break.
    ASSERT_EQ(::mkfifo((work() / "pipe").c_str(), 0600), 0);
    const struct {
        const char* what;
        std::vector<std::string> args;
        // Chooses between a pipe whose input never ends and the usual file, which for these cases
        // is empty.
        bool inputHeldOpen;
        Outcome expected;
    } cases[] = {
        {"an import of standard input that stays open",
         {"import", "-"},
         true,
         {"", "Interrupted: nothing was imported; Gainwise.dat is as it was\n", 1}},
        {"an import of a named pipe with no writer",
         {"import", "pipe", "--file", "kept.dat"},
         false,
         {"", "Interrupted: nothing was imported; kept.dat is as it was\n", 1}},
        {"an export into a named pipe with no reader",
         {"export", "--output", "pipe", "--file", "kept.dat"},
         false,
         {"", "Interrupted: pipe is as it was\n", 1}},
    };
    const std::string kept = fileBytes(work() / "kept.dat");
    for (const auto& c : cases) {
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(c.what) + (signal == SIGINT ? ", SIGINT" : ", SIGTERM"));
            holdInputOpen_ = c.inputHeldOpen;
            whileRunning_ = [signal](pid_t pid) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ::kill(pid, signal);
            };
            // The three cases differ in what they say was left alone: the data file for an import,
            // the output for an export.
            EXPECT_EQ(run(c.args), c.expected);
            // The import from standard input names no data file and so would create this one.
            EXPECT_FALSE(fs::exists(work() / kScenarioFileName));
            EXPECT_TRUE(fileBytes(work() / "kept.dat") == kept);
        }
    }
    holdInputOpen_ = false;
    whileRunning_ = nullptr;
}

TEST_F(CliHostile, many_bad_rows_report_the_first_20_and_count_the_rest) {
    std::string csv = goodCsv(1);
    for (int n = 0; n < 25; ++n) csv += "short" + std::to_string(n) + ",85\r\n";
    putFileBytes(work() / "bad.csv", csv);
    const Outcome outcome = run({"import", "bad.csv"});
    EXPECT_EQ(outcome.status, 2);
    std::string expected;
    for (int line = 3; line < 23; ++line)
        expected += "bad.csv: line " + std::to_string(line) + ": 2 fields where the heading has 28\n";
    expected += "bad.csv: and 5 more rows with problems\nNothing was imported\n";
    EXPECT_EQ(outcome.err, expected);
    // One row was good, yet no data file may come into being.
    EXPECT_FALSE(fs::exists(work() / kScenarioFileName));
}

// An export replaces its target only once the whole CSV is on the disk: a full disk leaves the
// previous export whole. Links are followed and modes kept; pipes and /dev/stdout get it directly.
TEST_F(CliHostile, export_replaces_a_file_whole_and_writes_pipes_directly) {
    std::vector<ScenarioRecord> records;
    for (int n = 0; n < 40; ++n) records.push_back(scenario("Scenario " + std::to_string(n), {}));
    storeScenarios(records);
    const std::string csv = run({"export"}).out;
    // The CSV has to be well above the limit of 1000 bytes set below, so that the write fails in
    // the middle of the data.
    ASSERT_GT(csv.size(), 2000u);

    putFileBytes(work() / "out.csv", "the previous export\r\n");
    ::chmod((work() / "out.csv").c_str(), 0640);
    // Applies to the one run between these two assignments. Its error message stays far under the
    // limit, which holds for that file as well.
    fileSizeLimit_ = 1000;
    const Outcome full = run({"export", "--output", "out.csv"});
    fileSizeLimit_ = 0;
    EXPECT_EQ(full, (Outcome{"", "Cannot write out.csv: Disk full\n", 1}));
    EXPECT_EQ(fileBytes(work() / "out.csv"), "the previous export\r\n");
    std::vector<std::string> files = filesInWork();
    std::sort(files.begin(), files.end());
    // The part already written must be gone, not only the target intact.
    EXPECT_EQ(files, (std::vector<std::string>{".Gainwise.dat.lock", "Gainwise.dat", "out.csv"}));

    fs::create_directory(work() / "sub");
    // A relative link is resolved from the folder it lies in. Its target does not exist yet, so
    // the export has to create the file behind the link and leave the link itself in place.
    fs::create_symlink("sub/real.csv", work() / "link.csv");
    for (const std::string target : {"out.csv", "link.csv"}) {
        EXPECT_EQ(run({"export", "--output", target}), (Outcome{"", "", 0})) << target;
    }
    EXPECT_EQ(fileBytes(work() / "out.csv"), csv);
    // The replacement is a new file, so the old mode 0640 must have been carried over to it.
    EXPECT_EQ(fs::status(work() / "out.csv").permissions(), fs::perms(0640));
    EXPECT_TRUE(fs::is_symlink(work() / "link.csv"));
    EXPECT_EQ(fileBytes(work() / "sub" / "real.csv"), csv);

    EXPECT_EQ(run({"export", "--output", "/dev/stdout"}), (Outcome{csv, "", 0}));

    ASSERT_EQ(::mkfifo((work() / "pipe").c_str(), 0600), 0);
    // Opening for reading without blocking succeeds before any writer exists, and the program's
    // own opening then finds a reader and does not wait. The CSV of 40 rows fits into the pipe's
    // buffer, so the program can finish before the test reads.
    const int reader = ::open((work() / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(run({"export", "--output", "pipe"}).status, 0);
    // Ten bytes more than expected, so surplus output would show in the comparison. A failed read
    // is turned into an empty text.
    std::string piped(csv.size() + 10, '\0');
    piped.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(reader, piped.data(), piped.size()))));
    ::close(reader);
    EXPECT_EQ(piped, csv);
}

TEST_F(CliHostile, list_prints_one_name_a_line_whatever_the_names_hold) {
    // The names hold a backslash, a line break, other control characters, two bytes undefined in
    // Windows-1252, a euro sign and nothing at all. Backslashes are doubled so that an escape
    // cannot be confused with the same characters in a name, and an empty name still takes a line.
    storeScenarios({scenario("back\\slash", {}), scenario("two\nlines", {}), scenario("tab\there\x7F", {}),
                    scenario("c1 \x81\x9D, euro \x80", {}), scenario("", {})});
    EXPECT_EQ(
        run({"list"}),
        (Outcome{"back\\\\slash\ntwo\\x0Alines\ntab\\x09here\\x7F\nc1 \\x81\\x9D, euro \xE2\x82\xAC\n\n", "", 0}));
}

// With --safe-for-spreadsheets both ways the round trip is exact; without it on import, the quote
// stays part of the name; without it on export, names stay as they are.
TEST_F(CliHostile, names_made_safe_for_spreadsheets_come_back_with_the_same_option) {
    // The first seven names start with a character that gets a quote in front, the quote itself
    // included. Without that last one, removing a quote on import would damage a name that had its
    // own. The other two stay as they are, since an equals sign matters only at the start.
    std::vector<ScenarioRecord> records;
    for (const char* name : {"=SUM(A1:A9)", "+1", "-x", "@cmd", "'quoted", "\tTab", "\rCR", "plain", "a=b"})
        records.push_back(scenario(name, {}));
    // Already at the longest length, so the added quote makes 31 characters. Only an import that
    // takes the quote off again can store it.
    records.push_back(scenario(std::string(30, '='), {}));
    storeScenarios(records);
    const std::string original = fileBytes(work() / kScenarioFileName);

    const Outcome safe = run({"export", "--safe-for-spreadsheets"});
    EXPECT_NE(safe.out.find("\r\n'=SUM(A1:A9),"), std::string::npos);
    EXPECT_NE(safe.out.find("\r\n''quoted,"), std::string::npos);
    // The carriage return also forces CSV quoting, so the added single quote stands inside the
    // double ones.
    EXPECT_NE(safe.out.find("\r\n\"'\rCR\","), std::string::npos);
    EXPECT_NE(safe.out.find("\r\nplain,"), std::string::npos);
    EXPECT_NE(safe.out.find("\r\na=b,"), std::string::npos);
    EXPECT_EQ(run({"export"}).out.find("'="), std::string::npos);

    EXPECT_EQ(run({"import", "-", "--file", "back.dat", "--safe-for-spreadsheets"}, "C.UTF-8", safe.out).status, 0);
    EXPECT_TRUE(fileBytes(work() / "back.dat") == original);
    // Without the option the quote counts as part of the name, and the last row is refused for its
    // length.
    EXPECT_EQ(run({"import", "-", "--file", "kept.dat"}, "C.UTF-8", safe.out).status, 2)
        << "a 31-character name with its quote";
    // The text is cut where the last row begins, with the line end before it kept. The remaining
    // names have room for their quote, so this import succeeds.
    EXPECT_EQ(
        run({"import", "-", "--file", "kept.dat"}, "C.UTF-8", safe.out.substr(0, safe.out.rfind("\r\n'=====") + 2))
            .status,
        0);
    // 17 characters are the first two lines, 13 and 4 long with their line ends.
    EXPECT_EQ(run({"list", "--file", "kept.dat"}).out.substr(0, 17), "'=SUM(A1:A9)\n'+1\n");
}

// A record of zeros (a hole in a sparse file, a crash's leftovers) exports with an empty name and
// clamped values, and comes back as a record with an empty name.
TEST_F(CliHostile, zeroed_records_export_with_empty_names_and_import_as_such) {
    // Two records of 140 zero bytes, each with name length 0 and every position at 0.
    putFileBytes(work() / kScenarioFileName, std::string(2 * kRecordSize, '\0'));
    const Outcome exported = run({"export"});
    EXPECT_EQ(exported.status, 0);
    // The first row begins after the heading's line end. A comma as its first character means that
    // the name field is empty.
    const std::size_t second = exported.out.find("\r\n") + 2;
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(exported.out[second], ',') << "an empty name";
    EXPECT_EQ(run({"import", "-", "--file", "back.dat"}, "C.UTF-8", exported.out),
              (Outcome{"", "2 scenarios added to back.dat\n", 0}));
    const std::string back = fileBytes(work() / "back.dat");
    ASSERT_EQ(back.size(), 2 * kRecordSize);
    // The first byte is the name's length, so the empty name came back as a length of zero.
    EXPECT_EQ(back[0], '\0');
    EXPECT_EQ(run({"list", "--file", "back.dat"}).out, "\n\n");
    // The stored positions are no longer all zero: noAn, for example, was raised from 0 to its
    // lowest value of 1. A second export must leave such values alone.
    EXPECT_EQ(run({"export", "--file", "back.dat"}).out, exported.out) << "clamped values come back the same";
}

}  // namespace
}  // namespace gainwise
