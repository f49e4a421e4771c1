// The writers' lock: who waits, how the wait is told and ended, where the lock file lies, and
// what serves where it cannot be made.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "storage/scenario_csv.h"
#include "storage/scenario_file.h"
#include "storage/writer_lock.h"
#include "storage_fixtures.h"

namespace gainwise {
namespace {

using namespace std::chrono_literals;
using testing::asString;
using testing::entriesOf;
using testing::fileBytes;
using testing::inChild;
using testing::kLockName;
using testing::outcome;
using testing::putFileBytes;
using testing::sampleRecord;

class WriterLockTest : public testing::StorageTest {
protected:
    WriterLockTest() { putFileBytes(dataPath(), asString(encodeRecord(sampleRecord(1)))); }

    // Another writer: the lock file's flock held through an opening of our own.
    int holdLockFile() const {
        const int fd = ::open(in(kLockName).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        return fd;
    }
};

// Every write waits while another writer holds the lock, tells the caller every 50 ms or so,
// and gives up when the caller says so, having written nothing.
TEST_F(WriterLockTest, every_write_waits_for_the_lock_and_gives_up_as_the_caller_says) {
    const std::vector<std::pair<const char*, std::function<void(ScenarioFile&)>>> writes = {
        {"append", [](ScenarioFile& f) { f.append(sampleRecord(2)); }},
        {"appendAll", [](ScenarioFile& f) { f.appendAll(std::vector<ScenarioRecord>{sampleRecord(2)}); }},
        {"write", [](ScenarioFile& f) { f.write(0, sampleRecord(2)); }},
        {"truncate", [](ScenarioFile& f) { f.truncate(0); }},
        {"remove", [](ScenarioFile& f) { f.remove(0); }},
        {"importAll", [](ScenarioFile& f) { f.importAll(std::vector<ScenarioRecord>{sampleRecord(2)}); }},
    };
    const std::string before = fileBytes(dataPath());
    const int held = holdLockFile();
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        ScenarioFile file(dataPath());
        file.open();
        std::vector<std::chrono::milliseconds> calls;
        file.setLockWait([&](std::chrono::milliseconds waited) {
            calls.push_back(waited);
            return waited < 300ms;
        });
        EXPECT_EQ(outcome(std::bind_front(write, std::ref(file))), "Data file busy: " + dataPath());
        ASSERT_GE(calls.size(), 4u);
        EXPECT_LT(calls.front(), 50ms) << "the first call comes at once";
        EXPECT_GE(calls.back(), 300ms);
        // About 50 ms apart: never much closer, and the whole wait not much longer than asked.
        for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_GE(calls[i] - calls[i - 1], 45ms);
        EXPECT_LT(calls.back(), 1500ms);
        EXPECT_TRUE(fileBytes(dataPath()) == before);
    }
    // Reading needs no lock.
    ScenarioFile reader(dataPath());
    reader.openForReading();
    EXPECT_EQ(reader.names().size(), 1u);
    ::close(held);

    // Once the other writer is done, the write goes through, waiting for nothing.
    ScenarioFile file(dataPath());
    file.open();
    bool waited = false;
    file.setLockWait([&](std::chrono::milliseconds) { return waited = true; });
    EXPECT_EQ(file.append(sampleRecord(3)), 1u);
    EXPECT_FALSE(waited);
}

// The data file's own lock counts too: a writer that could not make the lock file holds only it.
TEST_F(WriterLockTest, a_writer_holding_only_the_data_files_lock_keeps_others_out) {
    const int held = ::open(dataPath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ScenarioFile file(dataPath());
    file.open();
    file.setLockWait(waitAtMost(0ms));
    EXPECT_EQ(outcome([&] { file.append(sampleRecord(2)); }), "Data file busy: " + dataPath());
    ::close(held);
    EXPECT_EQ(file.append(sampleRecord(2)), 1u);
}

TEST_F(WriterLockTest, the_lock_file_is_hidden_beside_the_links_target_made_once_and_never_removed) {
    ::mkdir(in("elsewhere").c_str(), 0755);
    ASSERT_EQ(::rename(dataPath().c_str(), in("elsewhere/herd.dat").c_str()), 0);
    ASSERT_EQ(::symlink("elsewhere/herd.dat", dataPath().c_str()), 0);
    const mode_t mask = ::umask(027);
    {
        ScenarioFile file(dataPath());
        file.open();
        file.append(sampleRecord(2));
        file.remove(0);
    }
    ::umask(mask);
    EXPECT_EQ(entriesOf(in("elsewhere")), (std::set<std::string>{".herd.dat.lock", "herd.dat"}));
    EXPECT_EQ(entriesOf(dir_), (std::set<std::string>{kScenarioFileName, "elsewhere"}));
    struct stat info {};
    ASSERT_EQ(::stat(in("elsewhere/.herd.dat.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "0666 less the umask";
    EXPECT_EQ(info.st_size, 0);
    EXPECT_EQ(lockFilePath("/a/b/Gainwise.dat"), "/a/b/.Gainwise.dat.lock");
}

// A link planted at the lock file's name is never followed to make a file elsewhere; the data
// file's lock serves alone, as in a folder that cannot be written.
TEST_F(WriterLockTest, a_lock_file_that_cannot_be_had_leaves_the_data_files_lock_alone) {
    ASSERT_EQ(::symlink(in("planted").c_str(), in(kLockName).c_str()), 0);
    ScenarioFile file(dataPath());
    file.open();
    EXPECT_EQ(file.append(sampleRecord(2)), 1u);
    EXPECT_FALSE(std::filesystem::exists(in("planted")));

    ::unlink(in(kLockName).c_str());
    ASSERT_EQ(::chmod(dataPath().c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    const testing::ChildReport report = inChild(true, [&] {
        ScenarioFile other(dataPath());
        return outcome([&] {
            other.open();
            other.append(sampleRecord(3));
        });
    });
    ::chmod(dir_.c_str(), 0700);
    if (!report.skipReason.empty()) GTEST_SKIP() << report.skipReason;
    EXPECT_EQ(report.text, "ok");
    EXPECT_EQ(entriesOf(dir_), std::set<std::string>{kScenarioFileName});
    EXPECT_EQ(fileBytes(dataPath()).size(), 3 * kRecordSize);
}

// Another writer's delete replaces the file while this one waits: it goes on with the new file,
// and nothing that writer did is lost.
TEST_F(WriterLockTest, a_writer_that_waited_through_a_delete_writes_into_the_new_file) {
    std::string bytes;
    for (int n = 0; n < 3; ++n) bytes += asString(encodeRecord(sampleRecord(n)));
    putFileBytes(dataPath(), bytes);
    ScenarioFile saving(dataPath()), deleting(dataPath());
    saving.open();
    deleting.open();
    const int held = holdLockFile();
    bool deleted = false;
    saving.setLockWait([&](std::chrono::milliseconds waited) {
        if (waited > 100ms && !deleted) {
            ::close(held);
            deleted = deleting.remove(0);
        }
        return true;
    });
    EXPECT_EQ(saving.append(sampleRecord(9)), 2u);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(fileBytes(dataPath()) == bytes.substr(kRecordSize) + asString(encodeRecord(sampleRecord(9))));
}

TEST_F(WriterLockTest, an_import_waits_as_its_options_say) {
    const int held = holdLockFile();
    ImportOptions options;
    options.wait = waitAtMost(100ms);
    const std::string csv = scenariosToCsv(std::vector<ScenarioRecord>{sampleRecord(5)});
    const std::string before = fileBytes(dataPath());
    EXPECT_EQ(outcome([&] { importScenarios(csv, dataPath(), options); }), "Data file busy: " + dataPath());
    EXPECT_TRUE(fileBytes(dataPath()) == before);
    ::close(held);
    EXPECT_EQ(importScenarios(csv, dataPath(), options).added, 1u);
}

// Ctrl+C reaches an import as a StopRequest, asked between blocks and just before the rename.
TEST_F(WriterLockTest, an_import_stopped_at_any_step_leaves_the_file_as_it_was) {
    std::vector<ScenarioRecord> many;
    for (int n = 0; n < 20'000; ++n) many.push_back(sampleRecord(n));  // three blocks of new records
    const std::string before = fileBytes(dataPath());
    int steps = 0;
    for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE(stopAt);
        ScenarioFile file(dataPath());
        file.open();
        int asked = 0;
        const std::string result = outcome([&] { file.importAll(many, [&] { return ++asked == stopAt; }); });
        if (result == "ok") {
            steps = asked;
            break;
        }
        EXPECT_EQ(result, "Stopped");
        EXPECT_TRUE(fileBytes(dataPath()) == before);
        EXPECT_EQ(entriesOf(dir_), (std::set<std::string>{kScenarioFileName, kLockName}));
        ASSERT_LT(stopAt, 100);
    }
    EXPECT_GE(steps, 5) << "the old block, three new blocks and the rename";
    EXPECT_EQ(fileBytes(dataPath()).size(), (1 + many.size()) * kRecordSize);
}

}  // namespace
}  // namespace gainwise
