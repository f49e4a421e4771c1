// Files that are not what the data file should be, and what killed or stopped writers leave: no
// write goes into a file that is not a data file, the next writer sweeps a killed writer's
// temporary files, and an import that does not happen leaves no data file behind.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "storage/scenario_csv.h"
#include "storage/scenario_file.h"
#include "storage_fixtures.h"

namespace gainwise {
namespace {

using namespace std::chrono_literals;
using testing::asString;
using testing::entriesOf;
using testing::fileBytes;
using testing::kLockName;
using testing::outcome;
using testing::putFileBytes;
using testing::sampleRecord;

using HostileFiles = testing::StorageTest;

const std::string kTemporaryName = std::string(".") + kScenarioFileName + ".tmp-Ab3dE9";

std::string recordText(int number) { return asString(encodeRecord(sampleRecord(number))); }

using Write = std::pair<const char*, std::function<void(ScenarioFile&)>>;

const std::vector<Write>& everyWrite() {
    static const std::vector<Write> writes = {
        {"SAVE (append)", [](ScenarioFile& f) { f.append(sampleRecord(9)); }},
        {"appendAll",
         [](ScenarioFile& f) {
             f.appendAll(std::vector<ScenarioRecord>{sampleRecord(8), sampleRecord(9)});
         }},
        {"write", [](ScenarioFile& f) { f.write(1, sampleRecord(9)); }},
        {"truncate", [](ScenarioFile& f) { f.truncate(1); }},
        {"DELETE (remove)", [](ScenarioFile& f) { f.remove(0); }},
        {"import", [](ScenarioFile& f) { f.importAll(std::vector<ScenarioRecord>{sampleRecord(9)}); }},
    };
    return writes;
}

// A SAVE into notes once wrote a record over their last 13 bytes (713 = 5 x 140 + 13).
TEST_F(HostileFiles, no_write_goes_into_a_file_that_is_not_a_data_file) {
    std::string notes;
    while (notes.size() < 713) notes += "Buy salt. Call the vet about the heifers. ";
    notes.resize(713);
    std::string longName = recordText(1) + recordText(2);
    longName[kRecordSize] = 31;  // the second record's name length
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"713 bytes of notes", notes},
        {"a record whose name length is 31", longName},
        {"a partial last record whose name length is 31", recordText(1) + recordText(2) +
                                                              "\x1F"
                                                              "partial"},
    };
    for (const auto& file : files) {
        for (const auto& [name, write] : everyWrite()) {
            SCOPED_TRACE(std::string(file.what) + ", " + name);
            putFileBytes(dataPath(), file.bytes);
            ScenarioFile data(dataPath());
            data.open();
            EXPECT_EQ(outcome(std::bind_front(write, std::ref(data))), "Not a data file: " + dataPath());
            EXPECT_TRUE(fileBytes(dataPath()) == file.bytes);
        }
    }
    // A data file's partial last record, a SAVE cut short, is still written over.
    putFileBytes(dataPath(), recordText(1) + recordText(2).substr(0, 13));
    ScenarioFile data(dataPath());
    data.open();
    EXPECT_EQ(data.append(sampleRecord(3)), 1u);
    EXPECT_EQ(fileBytes(dataPath()), recordText(1) + recordText(3));
}

// Only the lock's holder makes a temporary file beside the data file: any found on taking the
// lock is a killed writer's. Nothing else is swept: no other file's, no name of another shape.
TEST_F(HostileFiles, the_next_writer_sweeps_the_temporary_files_a_killed_writer_left) {
    const std::set<std::string> kept = {".Gainwise.dat.tmp-short", ".Gainwise.dat.tmp-toolong7",
                                        ".other.csv.tmp-Ab3dE9", "Gainwise.dat.tmp-Ab3dE9"};
    for (const auto& [name, write] : everyWrite()) {
        SCOPED_TRACE(name);
        for (const std::string& entry : entriesOf(dir_)) std::filesystem::remove(in(entry));
        putFileBytes(dataPath(), recordText(1) + recordText(2));
        putFileBytes(in(kTemporaryName), recordText(7));
        for (const std::string& other : kept) putFileBytes(in(other), "keep");
        ScenarioFile data(dataPath());
        data.open();
        write(data);
        std::set<std::string> expected = kept;
        expected.insert({kScenarioFileName, kLockName});
        EXPECT_EQ(entriesOf(dir_), expected);
    }
    // An import into a folder without a data file sweeps too.
    for (const std::string& entry : entriesOf(dir_)) std::filesystem::remove(in(entry));
    putFileBytes(in(kTemporaryName), recordText(7));
    EXPECT_EQ(importScenarios(scenariosToCsv(std::vector<ScenarioRecord>{sampleRecord(4)}), dataPath()).added, 1u);
    EXPECT_EQ(entriesOf(dir_), (std::set<std::string>{kScenarioFileName, kLockName}));
    EXPECT_EQ(fileBytes(dataPath()), recordText(4));
}

// An import into a folder without a data file makes the file whole or not at all: busy, stopped
// while it waits or while it writes, it leaves no file, not even an empty one.
TEST_F(HostileFiles, an_import_that_does_not_happen_leaves_no_data_file_behind) {
    const std::string csv = scenariosToCsv(std::vector<ScenarioRecord>{sampleRecord(1), sampleRecord(2)});
    const int held = ::open(in(kLockName).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ImportOptions busy;
    busy.wait = waitAtMost(0ms);
    EXPECT_EQ(outcome([&] { importScenarios(csv, dataPath(), busy); }), "Data file busy: " + dataPath());
    ImportOptions stoppedWaiting;
    stoppedWaiting.wait = [](std::chrono::milliseconds) -> bool { throw Stopped("Stopped"); };
    EXPECT_EQ(outcome([&] { importScenarios(csv, dataPath(), stoppedWaiting); }), "Stopped");
    EXPECT_EQ(entriesOf(dir_), std::set<std::string>{kLockName});
    ::close(held);

    for (int stopAt = 1; stopAt <= 2; ++stopAt) {  // between blocks, and before the rename
        SCOPED_TRACE(stopAt);
        ImportOptions stopping;
        int asked = 0;
        stopping.stop = [&] { return ++asked == stopAt; };
        EXPECT_EQ(outcome([&] { importScenarios(csv, dataPath(), stopping); }), "Stopped");
        EXPECT_EQ(entriesOf(dir_), std::set<std::string>{kLockName});
    }
    EXPECT_EQ(importScenarios(csv, dataPath()).added, 2u);
    EXPECT_EQ(fileBytes(dataPath()), recordText(1) + recordText(2));
}

}  // namespace
}  // namespace gainwise
