// Kills a process in the middle of an import (SIGKILL, at random moments spread over the whole
// import) and checks after each kill that the data file is the old file or the old file with
// every new record after it, nothing in between.
//
// The short form imports 90,000 rows into a file of 10,000 records, 20 kills.
// GAINWISE_LONG_STORAGE_TESTS=1 imports 900,000 rows into a file of 100,000 records (the limit
// of a million), 40 kills. GAINWISE_CRASH_SEED repeats a run whose seed a failure printed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "storage/scenario_file.h"
#include "storage_fixtures.h"

namespace gainwise {
namespace {

using Clock = std::chrono::steady_clock;
using testing::longRun;
using testing::sleepFor;

class ImportCrash : public testing::StorageTest {
protected:
    ImportCrash() : oldCount(longRun() ? 100'000 : 10'000), newCount(longRun() ? 900'000 : 90'000) {
        for (std::size_t i = 0; i < oldCount; ++i)
            oldBytes += testing::asString(encodeRecord(testing::sampleRecord(static_cast<int>(i))));
        for (std::size_t i = 0; i < newCount; ++i) {
            ScenarioRecord record = testing::sampleRecord(static_cast<int>(oldCount + i));
            record.name = "new " + std::to_string(i);
            newRecords.push_back(record);
            newBytes += testing::asString(encodeRecord(record));
        }
    }

    void restore() {
        const int fd = ::open(dataPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        for (std::size_t done = 0; done < oldBytes.size();) {
            const ssize_t put = ::write(fd, oldBytes.data() + done, oldBytes.size() - done);
            ASSERT_GT(put, 0);
            done += static_cast<std::size_t>(put);
        }
        ASSERT_EQ(::fdatasync(fd), 0);
        ::close(fd);
    }

    // A child that opens the file, says so, and imports every new record.
    testing::WritingChild startImport() const {
        return testing::WritingChild(dataPath(), [this](ScenarioFile& file) { file.importAll(newRecords); });
    }

    enum class Found { oldFile, newFile, neither };

    Found whatTheFileHolds() const {
        const std::string bytes = testing::fileBytes(dataPath());
        if (bytes == oldBytes) return Found::oldFile;
        if (bytes.size() == oldBytes.size() + newBytes.size() && bytes.compare(0, oldBytes.size(), oldBytes) == 0 &&
            bytes.compare(oldBytes.size(), newBytes.size(), newBytes) == 0)
            return Found::newFile;
        return Found::neither;
    }

    // Every entry but the data file and its lock file.
    std::set<std::string> leftovers() const {
        std::set<std::string> names = testing::entriesOf(dir_);
        names.erase(kScenarioFileName);
        names.erase(testing::kLockName);
        return names;
    }

    const std::size_t oldCount, newCount;
    std::string oldBytes, newBytes;
    std::vector<ScenarioRecord> newRecords;
};

TEST_F(ImportCrash, an_import_killed_at_any_moment_leaves_the_old_file_or_the_old_file_and_every_new_record) {
    const int kills = longRun() ? 40 : 20;
    const std::uint64_t seed = testing::crashSeed();
    SCOPED_TRACE(::testing::Message() << "GAINWISE_CRASH_SEED=" << seed);
    std::mt19937_64 random(seed);

    // How long a whole import takes: the middle of three, from the child's start to its end.
    std::vector<Clock::duration> lengths;
    for (int run = 0; run < 3; ++run) {
        restore();
        const testing::WritingChild child = startImport();
        const int status = child.wait();
        lengths.push_back(Clock::now() - child.started());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        ASSERT_TRUE(whatTheFileHolds() == Found::newFile);
        EXPECT_TRUE(leftovers().empty());
    }
    std::sort(lengths.begin(), lengths.end());
    const Clock::duration length = lengths[1];

    int oldFiles = 0, newFiles = 0;
    for (int kill = 0; kill < kills; ++kill) {
        restore();
        // A little past the typical end as well, so that kills also land after the rename.
        const Clock::duration delay(std::uniform_int_distribution<Clock::rep>(0, length.count() * 6 / 5)(random));
        SCOPED_TRACE(::testing::Message()
                     << "kill " << kill << " after "
                     << std::chrono::duration_cast<std::chrono::microseconds>(delay).count() << " us");
        const testing::WritingChild child = startImport();
        sleepFor(child.started() + delay - Clock::now());
        child.kill();
        const int status = child.wait();
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the import failed before it was killed";
        }
        const Found found = whatTheFileHolds();
        ASSERT_TRUE(found != Found::neither) << "the data file is neither the old one nor the old one and the new";
        ++(found == Found::oldFile ? oldFiles : newFiles);
        // A killed import may leave its hidden temporary file; it goes before the next run.
        for (const std::string& name : leftovers()) {
            EXPECT_EQ(name.front(), '.') << name << " is not hidden";
            std::filesystem::remove(in(name));
        }
    }
    std::cout << "import crash test: " << kills << " kills over imports of " << newCount << " rows into " << oldCount
              << " records taking " << std::chrono::duration_cast<std::chrono::milliseconds>(length).count()
              << " ms (seed " << seed << "): " << oldFiles << " left the old file, " << newFiles << " the new one\n";
}

}  // namespace
}  // namespace gainwise
