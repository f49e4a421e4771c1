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
    const std::string stored = randomBytes(6 * kRecordSize + 17, 21);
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
        EXPECT_EQ(entriesOf(dir_), std::set<std::string>{kScenarioFileName});

        // The object goes on with the new file.
        EXPECT_EQ(file.append(sampleRecord(40)), 5u);
        EXPECT_EQ(file.read(5), sampleRecord(40));
        file.remove(0);
        EXPECT_EQ(file.recordCount(), 5u);
        EXPECT_EQ(fileBytes(dataPath()).substr(0, 4 * kRecordSize),
                  deleteOneByOne(deleteOneByOne(stored, 2), 0).substr(0, 4 * kRecordSize));
        EXPECT_EQ(entriesOf(dir_), std::set<std::string>{kScenarioFileName});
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
        EXPECT_EQ(entriesOf(in("elsewhere")), there);
        EXPECT_EQ(file.names().size(), 5u) << "the object lost the new file";
    }
}

TEST_F(DeleteTest, another_opening_of_the_old_file_finds_it_gone_and_writes_nothing) {
    putFileBytes(dataPath(), stored);
    ScenarioFile deleting(dataPath()), other(dataPath());
    deleting.open();
    other.open();
    deleting.remove(0);
    const std::string afterDelete = fileBytes(dataPath());
    EXPECT_EQ(outcome([&] { other.append(sampleRecord(3)); }), "File not found");
    EXPECT_FALSE(other.isOpen());
    EXPECT_TRUE(fileBytes(dataPath()) == afterDelete);
    other.open();  // opening afresh finds the new file
    EXPECT_EQ(other.recordCount(), 5u);
    EXPECT_EQ(deleting.recordCount(), 5u);
}

TEST_F(DeleteTest, a_file_opened_for_reading_only_is_never_changed_by_a_delete) {
    putFileBytes(dataPath(), stored);
    const struct stat before = statOf(dataPath());
    ScenarioFile file(dataPath());
    file.openForReading();
    EXPECT_EQ(outcome([&] { file.remove(1); }), "I/O error 9");
    EXPECT_TRUE(fileBytes(dataPath()) == stored);
    EXPECT_EQ(statOf(dataPath()).st_ino, before.st_ino);
    EXPECT_EQ(entriesOf(dir_), std::set<std::string>{kScenarioFileName});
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
        EXPECT_EQ(entriesOf(dir_), std::set<std::string>{kScenarioFileName});
    }
}

}  // namespace
}  // namespace gainwise
