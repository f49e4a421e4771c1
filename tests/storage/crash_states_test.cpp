// Power cuts, explored: the file-system calls of SAVE, DELETE, import, export and the writers'
// lock are recorded through storage's seam, every state a power cut after each call could leave
// on the disk is rebuilt (crash_simulation.h), and the folder is then read as the program reads
// it (the list, OPEN, export) and written once more (a SAVE). In every state:
//   - every record of a command that returned before the cut is there, exactly once, and a record
//     that a returned DELETE removed is not;
//   - a command in flight left the data file (or the export) as it was before or after it, whole;
//   - nothing is half a record, and no hidden temporary file is read as data;
//   - reading fails with no error but "File not found" (where no file is expected), and a SAVE
//     afterwards adds its record and sweeps the temporary files a cut left behind.
//
// The short form records the commands on 1,000 records and samples 200 states per call where
// there are more than 256; with GAINWISE_LONG_STORAGE_TESTS=1, also on 10,000 records, with a
// DELETE at 80 places and imports of up to 20,000 rows there, and samples 2,000 per call where
// there are more than 4,096.
// GAINWISE_CRASH_SEED repeats a run whose seed a failure printed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "crash_simulation.h"
#include "storage/scenario_csv.h"
#include "storage/scenario_file.h"
#include "storage_fixtures.h"

namespace gainwise {
namespace {

namespace fs = std::filesystem;
using testing::FileCall;

constexpr const char* kExportName = "scenarios.csv";

// The data file's whole records, raw, one after the other; no file at all holds none (as the
// list shows it).
using Records = std::string;

Records wholeRecords(const std::string& bytes) { return bytes.substr(0, bytes.size() / kRecordSize * kRecordSize); }

std::string recordBytes(const ScenarioRecord& record) { return testing::asString(encodeRecord(record)); }

std::string manyRecords(std::size_t count, int first = 0) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += recordBytes(testing::sampleRecord(first + static_cast<int>(i)));
    return bytes;
}

// What the folder holds for the checks: the data file's records and the export, if any.
struct Expected {
    Records records;
    std::optional<std::string> exported;
    friend bool operator==(const Expected&, const Expected&) = default;
};

// A folder of its own, on a file system in memory where there is one: the checks sync thousands
// of times.
std::string freshFolder(const char* what) {
    const std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    std::string name = base + "/gainwise-" + what + "-XXXXXX";
    if (!::mkdtemp(name.data())) std::abort();
    return name;
}

// One command as the window or gainwise-cli gives it, in `folder`.
struct Step {
    std::string what;
    std::function<void(const std::string& folder)> run;
};

struct RecordedRun {
    std::string what;
    std::function<void(const std::string& folder)> setUp;
    std::vector<Step> steps;
};

void putFile(const std::string& path, const std::string& bytes) { testing::putFileBytes(path, bytes); }

std::string dataIn(const std::string& folder) { return folder + "/" + kScenarioFileName; }

// The window's SAVE: FILES opens (or makes) the data file, SAVE appends, the panel closes it.
Step save(int number) {
    return {"SAVE of scenario " + std::to_string(number), [number](const std::string& folder) {
                ScenarioFile file(dataIn(folder));
                file.open();
                file.append(testing::sampleRecord(number));
                file.close();
            }};
}

// The window's DELETE of the line at `row` of the list: the oldest record of that name goes.
Step deleteRow(std::size_t row, const std::string& where) {
    return {"DELETE of the " + where + " record", [row](const std::string& folder) {
                ScenarioFile file(dataIn(folder));
                file.open();
                const std::vector<std::string> names = file.names();
                const std::vector<std::size_t> matches = file.find(names.at(row));
                file.remove(matches.front());
                file.close();
            }};
}

Step import(std::size_t rows, int first) {
    std::vector<ScenarioRecord> records;
    for (std::size_t i = 0; i < rows; ++i) records.push_back(testing::sampleRecord(first + static_cast<int>(i)));
    const std::string csv = scenariosToCsv(records);
    return {"import of " + std::to_string(rows) + " rows",
            [csv](const std::string& folder) { importScenarios(csv, dataIn(folder)); }};
}

// As gainwise-cli export --output writes it: a block of records at a time into the new file.
Step exportAll() {
    return {"export", [](const std::string& folder) {
                ScenarioFile data(dataIn(folder));
                data.openForReading();
                writeWholeFileFrom(folder + "/" + kExportName,
                                   [&](const ByteSink& sink) { exportScenariosTo(data, sink); });
            }};
}

// The commands recorded, on a data file of `records` records.
std::vector<RecordedRun> runs(std::size_t records) {
    const auto withRecords = [](std::size_t count, const std::string& more = "") {
        return [bytes = manyRecords(count) + more](const std::string& folder) { putFile(dataIn(folder), bytes); };
    };
    const std::string count = std::to_string(records);
    const int newRows = 100'000;  // numbers, and so names, that no stored record has
    return {
        {"SAVE twice into a folder without a data file", [](const std::string&) {}, {save(5001), save(5002)}},
        {"SAVE after " + count + " records and the part of one a cut SAVE left",
         withRecords(records, recordBytes(testing::sampleRecord(4999)).substr(0, 13)),
         {save(5001)}},
        {"DELETE of the first, a middle and the last of " + count + " records",
         withRecords(records),
         {deleteRow(0, "first"), deleteRow(records / 2, "middle"), deleteRow(records - 3, "last")}},
        {"import of " + count + " rows into " + count + " records, beside a killed import's temporary file",
         [withRecords, records](const std::string& folder) {
             withRecords(records)(folder);
             putFile(folder + "/." + kScenarioFileName + ".tmp-Xy12Zw", manyRecords(300, 7000));
         },
         {import(records, newRows)}},
        {"import of " + count + " rows where there is no data file",
         [](const std::string&) {},
         {import(records, newRows)}},
        {"export of " + count + " records over an earlier export, then to a new file after a SAVE",
         [withRecords, records](const std::string& folder) {
             withRecords(records)(folder);
             putFile(folder + "/" + kExportName, "the earlier export\r\n");
         },
         {exportAll(), save(5001), exportAll()}},
    };
}

// A file's bytes, or nothing where there is no file (read in large pieces: the checks read
// megabytes per state).
// What the long form adds: a DELETE at 80 places of 10,000 records, and imports of 2,500 to 20,000
// rows into them.
std::vector<RecordedRun> longRuns() {
    constexpr std::size_t kStored = 10'000;
    const auto stored = [bytes = manyRecords(kStored)](const std::string& folder) { putFile(dataIn(folder), bytes); };
    std::vector<RecordedRun> extra;
    for (std::size_t place = 0; place < 80; ++place) {
        const std::size_t row = place * (kStored - 1) / 79;
        extra.push_back({"DELETE of record " + std::to_string(row) + " of 10000", stored, {deleteRow(row, "chosen")}});
    }
    for (const std::size_t rows : {2'500, 5'000, 7'500, 15'000, 20'000})
        extra.push_back(
            {"import of " + std::to_string(rows) + " rows into 10000 records", stored, {import(rows, 100'000)}});
    return extra;
}

std::optional<std::string> fileIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

Expected expectedIn(const std::string& folder) {
    return {wholeRecords(fileIn(dataIn(folder)).value_or("")), fileIn(folder + "/" + kExportName)};
}

struct Totals {
    std::size_t calls = 0, states = 0, sampledCalls = 0, violations = 0;
};

// Reads and writes crash states in one folder, and says what is wrong with each.
class Checker {
public:
    Checker() : folder_(freshFolder("crash-check")) {}
    ~Checker() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Empty when the state is one the program handles as it promises.
    std::string problemsWith(const testing::CrashState& state, const std::vector<Expected>& allowed) {
        putInFolder(state);
        const std::string data = dataIn(folder_);
        std::size_t dataHash = 0;
        for (const auto& [path, file] : state)
            if (baseNameOf(path) == kScenarioFileName) dataHash = file.hash;

        // The list, OPEN and export, as a reader takes them.
        Records records;
        try {
            ScenarioFile file(data);
            file.openForReading();
            const std::vector<ScenarioRecord> read = file.records();
            for (const ScenarioRecord& record : read) records += recordBytes(record);
            const std::vector<std::string> names = file.names();
            if (names.size() != read.size()) return "the list and the records differ in number";
            if (!read.empty())
                for (const std::size_t index : file.find(read.back().name))
                    if (file.read(index) != read[index]) return "OPEN read another record";
            // The export of each data file once: it is the slowest of the reads.
            if (exportChecked_.insert(dataHash).second && exportScenarios(data) != scenariosToCsv(read))
                return "the export differs from the list";
        } catch (const Error& error) {
            if (std::string(error.what()) != kFileNotFoundMessage) return std::string("reading: ") + error.what();
        }
        const std::optional<std::string> exported = fileIn(folder_ + "/" + kExportName);
        bool dataAllowed = false, exportAllowed = false;
        for (const Expected& expected : allowed) {
            dataAllowed = dataAllowed || expected.records == records;
            exportAllowed = exportAllowed || expected.exported == exported;
        }
        std::string problem;
        if (!dataAllowed) problem = describeRecords(records, allowed);
        if (!exportAllowed) problem += (problem.empty() ? "" : "; ") + std::string("the export is neither old nor new");
        if (!problem.empty()) return problem;

        // A SAVE afterwards: its record after the others, and no temporary file left. What it does
        // depends on the records and the names in the folder alone: once for each.
        std::size_t names = dataHash;
        for (const auto& [path, file] : state) names = names * 31 ^ std::hash<std::string>{}(path);
        if (!savedAfter_.insert(names).second) return {};
        written_.clear();  // the SAVE changes the folder
        try {
            ScenarioFile file(data);
            file.open();
            file.append(testing::sampleRecord(9999));
        } catch (const Error& error) {
            return std::string("a SAVE afterwards: ") + error.what();
        }
        if (wholeRecords(fileIn(data).value_or("")) != records + recordBytes(testing::sampleRecord(9999)))
            return "a SAVE afterwards did not add its record";
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().starts_with(std::string(".") + kScenarioFileName + ".tmp-"))
                return "a SAVE afterwards left " + entry.path().filename().string();
        return {};
    }

private:
    // The state's files, and no others, in the folder; a file already there as it should be stays.
    void putInFolder(const testing::CrashState& state) {
        std::map<std::string, std::size_t> wanted;
        for (const auto& [path, file] : state) wanted[baseNameOf(path)] = file.hash;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            const auto want = wanted.find(name), have = written_.find(name);
            if (want == wanted.end() || have == written_.end() || have->second != want->second) {
                fs::remove(entry.path());
                written_.erase(name);
            }
        }
        for (const auto& [path, file] : state) {
            const std::string name = baseNameOf(path);
            if (written_.contains(name)) continue;
            putFile(folder_ + "/" + name, std::string(file.bytes));
            written_[name] = wanted[name];
        }
    }

    static std::string describeRecords(const Records& found, const std::vector<Expected>& allowed) {
        std::string text = "the data file holds " + std::to_string(found.size() / kRecordSize) + " records, expected";
        for (const Expected& expected : allowed) text += " " + std::to_string(expected.records.size() / kRecordSize);
        return text;
    }

    std::string folder_;
    std::map<std::string, std::size_t> written_;  // what the folder holds: name -> contents' hash
    std::set<std::size_t> exportChecked_, savedAfter_;
};

TEST(CrashStates, every_state_a_power_cut_can_leave_holds_every_acknowledged_record_once_and_nothing_torn) {
    const bool longForm = testing::longRun();
    const std::size_t exhaustiveLimit = longForm ? 4096 : 256, samples = longForm ? 2000 : 200;
    const std::uint64_t seed = testing::crashSeed();
    std::cout << "crash states: seed " << seed << " (GAINWISE_CRASH_SEED), " << (longForm ? "long" : "short")
              << " form\n";
    std::mt19937_64 random(seed);
    Checker checker;
    Totals all;
    std::vector<RecordedRun> recorded = runs(1000);
    if (longForm) {
        std::vector<RecordedRun> larger = runs(10'000), extra = longRuns();
        recorded.insert(recorded.end(), larger.begin() + 1, larger.end());
        recorded.insert(recorded.end(), extra.begin(), extra.end());
    }
    for (const RecordedRun& run : recorded) {
        SCOPED_TRACE(run.what);
        const std::string folder = freshFolder("crash-run");
        run.setUp(folder);
        const testing::FolderSnapshot start = testing::snapshotOf(folder);
        std::vector<Expected> after{expectedIn(folder)};  // after each step, from the start
        std::vector<std::size_t> ends;                    // the calls made when each step returned
        {
            testing::RecordingFileSystem recording;
            for (const Step& step : run.steps) {
                try {
                    step.run(folder);
                } catch (const Error& error) {
                    ADD_FAILURE() << step.what << " failed: " << error.what();
                }
                recording.pause();
                ends.push_back(recording.calls().size());
                after.push_back(expectedIn(folder));
                recording.resume();
            }
            const std::vector<FileCall> calls = recording.calls();
            recording.pause();

            Totals totals;
            totals.calls = calls.size();
            testing::DiskModel disk(start);
            for (std::size_t k = 0; k <= calls.size(); ++k) {
                if (k > 0) disk.apply(calls[k - 1]);
                // Returned steps must show; the one in flight may show or not.
                std::size_t returned = 0;
                while (returned < ends.size() && ends[returned] <= k) ++returned;
                std::vector<Expected> allowed{after[returned]};
                if (returned < run.steps.size() && (returned == 0 ? 0 : ends[returned - 1]) < k)
                    allowed.push_back(after[returned + 1]);

                std::set<std::size_t> seen;
                const bool exhaustive =
                    disk.forEachState(exhaustiveLimit, samples, random, [&](const testing::CrashState& state) {
                        std::size_t key = 0;
                        for (const auto& [path, file] : state)
                            key = key * 1'000'003 ^ std::hash<std::string>{}(path)*31 ^ file.hash;
                        if (!seen.insert(key).second) return;
                        const std::string problem = checker.problemsWith(state, allowed);
                        if (problem.empty()) return;
                        if (++totals.violations <= 5)
                            ADD_FAILURE() << "a power cut after call " << k << " of " << calls.size()
                                          << (k > 0 ? " (" + testing::describe(calls[k - 1]) + ")" : std::string())
                                          << ": " << problem << " (GAINWISE_CRASH_SEED=" << seed << ")";
                    });
                totals.states += seen.size();
                totals.sampledCalls += exhaustive ? 0 : 1;
            }
            std::cout << "crash states: " << run.what << ": " << totals.calls << " calls, " << totals.states
                      << " states (" << totals.sampledCalls << " calls sampled), " << totals.violations
                      << " violations\n";
            all.calls += totals.calls;
            all.states += totals.states;
            all.sampledCalls += totals.sampledCalls;
            all.violations += totals.violations;
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::cout << "crash states: in all " << all.calls << " calls, " << all.states << " states explored, "
              << all.violations << " violations\n";
    EXPECT_EQ(all.violations, 0u);
}

// Found by the exploration: the first SAVE made the data file without syncing its folder, so a
// power cut after the SAVE had returned could take the new file and the saved record with it.
TEST(CrashStates, the_first_save_into_a_folder_outlasts_a_power_cut_once_it_returned) {
    const std::string folder = freshFolder("first-save");
    const testing::FolderSnapshot start = testing::snapshotOf(folder);
    std::vector<FileCall> calls;
    {
        testing::RecordingFileSystem recording;
        save(1).run(folder);
        calls = recording.calls();
    }
    std::mt19937_64 random(1);
    std::size_t states = 0;
    testing::DiskModel disk(start);
    for (const FileCall& call : calls) disk.apply(call);
    disk.forEachState(256, 200, random, [&](const testing::CrashState& state) {
        ++states;
        const auto data = state.find(testing::canonicalPath(dataIn(folder)));
        ASSERT_NE(data, state.end()) << "the data file is gone";
        EXPECT_EQ(wholeRecords(std::string(data->second.bytes)), recordBytes(testing::sampleRecord(1)));
    });
    EXPECT_GT(states, 1u) << "the lock file's name may be undone";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace gainwise
