// A command that changes the data file has not completed until the change is on the disk: a
// sync that fails is reported like a failed write. This program replaces the C library's
// fsync and fdatasync with versions that fail when a test asks them to, so it runs apart from
// the other storage tests.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "storage/scenario_file.h"
#include "storage_fixtures.h"

namespace {

int syncCalls = 0;    // fsync and fdatasync calls since the test armed the failure
int failingCall = 0;  // the call that fails (1 for the first), 0 for none
int failureErrno = EIO;

int syncOrFail(long number, int fd) {
    if (failingCall > 0 && ++syncCalls == failingCall) {
        errno = failureErrno;
        return -1;
    }
    return static_cast<int>(::syscall(number, fd));
}

}  // namespace

extern "C" int fsync(int fd) { return syncOrFail(SYS_fsync, fd); }
extern "C" int fdatasync(int fd) { return syncOrFail(SYS_fdatasync, fd); }

namespace gainwise {
namespace {

using testing::asString;
using testing::deleteOneByOne;
using testing::fileBytes;
using testing::outcome;
using testing::putFileBytes;
using testing::randomBytes;
using testing::sampleRecord;

class SyncFailure : public testing::StorageTest {
protected:
    void failSyncCall(int call, int err) {
        syncCalls = 0;
        failingCall = call;
        failureErrno = err;
    }
    void TearDown() override { failingCall = 0; }

    std::set<std::string> entries() const { return testing::entriesOf(dir_); }

    ino_t inode() const {
        struct stat info {};
        ::stat(dataPath().c_str(), &info);
        return info.st_ino;
    }
};

struct SaveCase {
    const char* what;
    std::function<void(ScenarioFile&)> command;
};

TEST_F(SyncFailure, a_save_whose_sync_fails_reports_it_like_a_failed_write) {
    const SaveCase commands[] = {
        {"append", [](ScenarioFile& f) { f.append(sampleRecord(9)); }},
        {"appendAll",
         [](ScenarioFile& f) {
             f.appendAll(std::vector<ScenarioRecord>{sampleRecord(8), sampleRecord(9)});
         }},
        {"write", [](ScenarioFile& f) { f.write(0, sampleRecord(9)); }},
        {"truncate", [](ScenarioFile& f) { f.truncate(1); }},
    };
    const std::pair<int, const char*> errors[] = {{EIO, "I/O error 5"}, {ENOSPC, "Disk full"}, {EDQUOT, "Disk full"}};
    for (const SaveCase& command : commands) {
        for (const auto& [err, message] : errors) {
            SCOPED_TRACE(std::string(command.what) + ", " + message);
            putFileBytes(dataPath(), asString(encodeRecord(sampleRecord(1))) + asString(encodeRecord(sampleRecord(2))));
            ScenarioFile file(dataPath());
            file.open();
            failSyncCall(1, err);
            EXPECT_EQ(outcome([&] { command.command(file); }), message);
            EXPECT_EQ(syncCalls, 1) << "no sync was asked for";
            failingCall = 0;
            EXPECT_EQ(outcome([&] { command.command(file); }), "ok");
        }
    }
}

TEST_F(SyncFailure, a_delete_whose_new_file_cannot_be_synced_leaves_the_old_file_and_no_temporary_one) {
    const std::string stored = testing::dataFileBytes(5 * kRecordSize, 3);
    putFileBytes(dataPath(), stored);
    const ino_t before = inode();
    ScenarioFile file(dataPath());
    file.open();
    failSyncCall(1, EIO);
    EXPECT_EQ(outcome([&] { file.remove(1); }), "I/O error 5");
    EXPECT_TRUE(fileBytes(dataPath()) == stored);
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(entries(), (std::set<std::string>{kScenarioFileName, testing::kLockName}));
    EXPECT_EQ(file.recordCount(), 5u) << "the object lost the old file";
}

// The rename has happened when the folder's sync fails: the new contents stand, but the
// command may not say it completed.
TEST_F(SyncFailure, a_delete_whose_folder_cannot_be_synced_reports_it_and_goes_on_with_the_new_file) {
    const std::string stored = testing::dataFileBytes(5 * kRecordSize, 4);
    putFileBytes(dataPath(), stored);
    ScenarioFile file(dataPath());
    file.open();
    failSyncCall(2, EIO);
    EXPECT_EQ(outcome([&] { file.remove(1); }), "I/O error 5");
    EXPECT_TRUE(fileBytes(dataPath()) == deleteOneByOne(stored, 1));
    EXPECT_EQ(entries(), (std::set<std::string>{kScenarioFileName, testing::kLockName}));
    EXPECT_EQ(file.recordCount(), 4u);
}

// The deleting process runs as user 65534 in a folder it cannot write (a child process when
// the tests run as root).
TEST_F(SyncFailure, a_delete_in_place_whose_sync_fails_reports_it) {
    putFileBytes(dataPath(), testing::dataFileBytes(5 * kRecordSize, 5));
    ::chmod(dataPath().c_str(), 0666);
    ::chmod(dir_.c_str(), 0555);
    const testing::ChildReport report = testing::inChild(true, [&] {
        ScenarioFile file(dataPath());
        file.open();
        failSyncCall(1, EIO);
        const std::string result = outcome([&] { file.remove(1); });
        return result + ", " + std::to_string(syncCalls);
    });
    ::chmod(dir_.c_str(), 0700);
    if (!report.skipReason.empty()) GTEST_SKIP() << report.skipReason;
    EXPECT_EQ(report.text, "I/O error 5, 1");
}

}  // namespace
}  // namespace gainwise
