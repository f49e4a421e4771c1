// How a delete replaces the data file: a new file renamed over the old one, with the old one's
// mode and owner, through symbolic links, seen by other openings, and moving the records in
// place where the folder refuses a new file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "storage/scenario_file.h"
#include "storage_fixtures.h"

namespace gainwise {
namespace {

using testing::asString;
using testing::deleteOneByOne;
using testing::entriesOf;
using testing::fileBytes;
using testing::inChild;
using testing::outcome;
using testing::putFileBytes;
using testing::randomBytes;
using testing::sampleRecord;

struct stat statOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

class DeleteTest : public testing::StorageTest {
protected:
    const std::string stored = testing::dataFileBytes(6 * kRecordSize + 17, 21);
};

struct ModeCase {
    mode_t mode;
    bool otherOwner;  // owned by user and group 65534 (only where the tests run as root)
};

TEST_F(DeleteTest, a_delete_puts_a_new_file_in_place_with_the_old_mode_and_owner_and_leaves_nothing_else) {
    const ModeCase cases[] = {{0600, false}, {0640, false}, {0604, false}, {0666, true}, {0620, true}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << std::oct << c.mode << (c.otherOwner ? ", owned by 65534" : ""));
        if (c.otherOwner && !testing::runningAsRoot()) continue;  // only root may give a file away
        ::unlink(dataPath().c_str());
        putFileBytes(dataPath(), stored);
        ASSERT_EQ(::chmod(dataPath().c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(dataPath().c_str(), testing::kNobody, testing::kNobody), 0);
        }
        const struct stat before = statOf(dataPath());

        ScenarioFile file(dataPath());
        file.open();
        file.remove(2);

        const struct stat after = statOf(dataPath());
        EXPECT_NE(after.st_ino, before.st_ino) << "the records were moved in place";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_TRUE(fileBytes(dataPath()) == deleteOneByOne(stored, 2));
        EXPECT_EQ(entriesOf(dir_), (std::set<std::string>{kScenarioFileName, testing::kLockName}));

        // The object goes on with the new file.
        EXPECT_EQ(file.append(sampleRecord(40)), 5u);
        EXPECT_EQ(file.read(5), sampleRecord(40));
        file.remove(0);
        EXPECT_EQ(file.recordCount(), 5u);
        EXPECT_EQ(fileBytes(dataPath()).substr(0, 4 * kRecordSize),
                  deleteOneByOne(deleteOneByOne(stored, 2), 0).substr(0, 4 * kRecordSize));
        EXPECT_EQ(entriesOf(dir_), (std::set<std::string>{kScenarioFileName, testing::kLockName}));
    }
}

struct LinkCase {
    const char* what;
    std::string linkText;    // what Gainwise.dat points to
    std::string targetPath;  // the file it leads to, from the test's folder
};

TEST_F(DeleteTest, through_a_symbolic_link_the_target_is_replaced_beside_itself_and_the_link_stays) {
    ::mkdir(in("elsewhere").c_str(), 0755);
    const LinkCase cases[] = {
        {"a relative link", "elsewhere/target.dat", in("elsewhere/target.dat")},
        {"an absolute link", in("elsewhere/absolute.dat"), in("elsewhere/absolute.dat")},
        {"a link to a link", "chained", in("elsewhere/end.dat")},
    };
    ::symlink("elsewhere/end.dat", in("chained").c_str());
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(dataPath().c_str());
        putFileBytes(c.targetPath, stored);
        ASSERT_EQ(::symlink(c.linkText.c_str(), dataPath().c_str()), 0);
        const std::set<std::string> here = entriesOf(dir_), there = entriesOf(in("elsewhere"));

        ScenarioFile file(dataPath());
        file.open();
        file.remove(5);

        char text[4096];
        const ssize_t length = ::readlink(dataPath().c_str(), text, sizeof text);
        ASSERT_GT(length, 0) << "the link was replaced";
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), c.linkText);
        EXPECT_TRUE(fileBytes(c.targetPath) == deleteOneByOne(stored, 5));
        EXPECT_EQ(entriesOf(dir_), here);
        std::set<std::string> withLock = there;  // the lock file lies beside the target
        withLock.insert("." + std::filesystem::path(c.targetPath).filename().string() + ".lock");
        EXPECT_EQ(entriesOf(in("elsewhere")), withLock);
        EXPECT_EQ(file.names().size(), 5u) << "the object lost the new file";
    }
}

TEST_F(DeleteTest, another_opening_of_the_old_file_goes_on_with_the_new_one) {
    putFileBytes(dataPath(), stored);
    ScenarioFile deleting(dataPath()), other(dataPath());
    deleting.open();
    other.open();
    deleting.remove(0);
    const std::string afterDelete = fileBytes(dataPath());
    EXPECT_EQ(other.append(sampleRecord(3)), 5u);  // after the records the delete left
    EXPECT_TRUE(fileBytes(dataPath()) == afterDelete + asString(encodeRecord(sampleRecord(3))));
    EXPECT_EQ(deleting.recordCount(), 6u);
}

// The window lists, the user picks a line, and only then is the record removed: another writer
// may have deleted or added records in between. The same scenario goes, or none.
TEST_F(DeleteTest, a_delete_of_what_find_found_removes_that_scenario_after_another_writer_moved_it) {
    std::vector<ScenarioRecord> records;
    for (int n : {1, 2, 3, 2, 4}) records.push_back(sampleRecord(n));
    records[3].slots[0] += 1;  // the second "Scenario 2" differs
    std::string bytes;
    for (const ScenarioRecord& r : records) bytes += asString(encodeRecord(r));
    putFileBytes(dataPath(), bytes);

    ScenarioFile window(dataPath()), other(dataPath());
    window.open();
    other.open();
    const std::vector<std::size_t> found = window.find(sampleRecord(2).name);
    ASSERT_EQ(found, (std::vector<std::size_t>{1, 3}));
    other.remove(0);  // "Scenario 1" goes; every later record moves down
    EXPECT_TRUE(window.remove(found[1]));
    EXPECT_TRUE(fileBytes(dataPath()) == asString(encodeRecord(records[1])) + asString(encodeRecord(records[2])) +
                                             asString(encodeRecord(records[4])));

    // The record found is gone already: nothing is removed.
    const std::vector<std::size_t> again = window.find(sampleRecord(4).name);
    ASSERT_EQ(again.size(), 1u);
    other.remove(other.find(sampleRecord(4).name).front());
    const std::string before = fileBytes(dataPath());
    EXPECT_FALSE(window.remove(again.front()));
    EXPECT_TRUE(fileBytes(dataPath()) == before);
}

TEST_F(DeleteTest, a_file_opened_for_reading_only_is_never_changed_by_a_delete) {
    putFileBytes(dataPath(), stored);
    const struct stat before = statOf(dataPath());
    ScenarioFile file(dataPath());
    file.openForReading();
    EXPECT_EQ(outcome([&] { file.remove(1); }), "I/O error 9");
    EXPECT_TRUE(fileBytes(dataPath()) == stored);
    EXPECT_EQ(statOf(dataPath()).st_ino, before.st_ino);
    EXPECT_EQ(entriesOf(dir_), std::set<std::string>{kScenarioFileName}) << "not even a lock file";
}

struct RefusingFolderCase {
    const char* what;
    mode_t folderMode;
    bool fileOfAnotherUser;  // owned by root, so that the sticky folder refuses the rename
};

// The deleting process runs as user 65534 (a child process when the tests run as root).
TEST_F(DeleteTest, where_the_folder_refuses_a_new_file_the_records_move_in_place) {
    const RefusingFolderCase cases[] = {
        {"a folder that cannot be written", 0555, false},
        {"a sticky folder and a writable file of another user", 01777, true},
    };
    for (const RefusingFolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fileOfAnotherUser && !testing::runningAsRoot()) continue;
        ::chmod(dir_.c_str(), 0700);
        ::unlink(dataPath().c_str());
        putFileBytes(dataPath(), stored);
        ASSERT_EQ(::chmod(dataPath().c_str(), 0666), 0);
        if (testing::runningAsRoot() && !c.fileOfAnotherUser) {
            ASSERT_EQ(::chown(dataPath().c_str(), testing::kNobody, testing::kNobody), 0);
        }
        const struct stat before = statOf(dataPath());
        ASSERT_EQ(::chmod(dir_.c_str(), c.folderMode), 0);

        const testing::ChildReport report = inChild(true, [&] {
            ScenarioFile file(dataPath());
            return outcome([&] {
                file.open();
                file.remove(1);
                file.append(sampleRecord(30));  // and the object goes on
            });
        });
        if (!report.skipReason.empty()) GTEST_SKIP() << report.skipReason;
        EXPECT_EQ(report.text, "ok");

        ::chmod(dir_.c_str(), 0700);
        EXPECT_EQ(statOf(dataPath()).st_ino, before.st_ino);
        EXPECT_TRUE(fileBytes(dataPath()) == deleteOneByOne(stored, 1) + asString(encodeRecord(sampleRecord(30))));
        // A folder that cannot be written gets no lock file: the data file's own lock serves.
        std::set<std::string> expected{kScenarioFileName};
        if (c.folderMode != 0555) expected.insert(testing::kLockName);
        EXPECT_EQ(entriesOf(dir_), expected);
    }
}

}  // namespace
}  // namespace gainwise
