/*
 * Checks the data file of fixed-size records: opening it, counting, finding, reading, appending,
 * overwriting and removing records. Most tests put bytes on the disk directly, run an operation
 * through ScenarioFile and compare the whole file afterwards, so a write outside the intended
 * record shows up. A record takes 140 bytes and its place is its index from 0; bytes after the
 * last whole record are not counted, and an append writes over them. The bytes must be in place
 * before open(), which creates an empty file when there is none.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "storage/scenario_file.h"
#include "storage_fixtures.h"

namespace gainwise {
namespace {

using testing::asString;
using testing::deleteOneByOne;
using testing::fileBytes;
using testing::putFileBytes;
using testing::randomBytes;
using testing::recordAt;
using testing::sampleRecord;

class ScenarioFileTest : public testing::StorageTest {
protected:
    // A data file made of these records, then opened.
    void store(const std::vector<ScenarioRecord>& records, const std::string& tail = "") {
        std::string bytes;
        for (const ScenarioRecord& record : records) bytes += asString(encodeRecord(record));
        putFileBytes(dataPath(), bytes + tail);
        file.open();
    }

    // `number` picks the sample the slots come from, so two records with one name can still be
    // told apart.
    ScenarioRecord named(const std::string& name, int number = 0) {
        ScenarioRecord record = sampleRecord(number);
        record.name = name;
        return record;
    }

    // Constructing it neither opens nor creates the file, so a test can first put bytes there or
    // leave the path empty. dataPath() can be called here because the base class is constructed
    // before this member.
    ScenarioFile file{dataPath()};
};

// The descriptors this process has open on `path`.
std::vector<int> descriptorsOn(const std::string& path) {
    // Each entry in /proc/self/fd is a link to what that descriptor has open, so `path` must be
    // spelled as the kernel gives it, absolute and with links resolved.
    std::vector<int> found;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink adds no terminating zero, so the string is built from the length it returns. It
        // returns -1 for the entries . and .., which are not links, and the test for a positive
        // length skips them.
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == path)
            found.push_back(std::atoi(entry->d_name));
    }
    ::closedir(dir);
    return found;
}

TEST_F(ScenarioFileTest, creates_an_empty_file_with_the_usual_permissions_when_there_is_none) {
    // The mask belongs to the whole process, so it is put back before any assertion can leave the
    // test. With 027, the usual 0666 for a new file becomes 0640.
    const mode_t oldMask = ::umask(027);
    file.open();
    ::umask(oldMask);

    struct stat info {};
    ASSERT_EQ(::stat(dataPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(file.recordCount(), 0u);
    EXPECT_TRUE(file.names().empty());
    EXPECT_TRUE(file.find("").empty());
    EXPECT_EQ(fileBytes(dataPath()), "");
}

TEST_F(ScenarioFileTest, opening_an_existing_file_changes_nothing_and_opening_again_keeps_one_descriptor) {
    // Three records and 11 bytes more, with random contents: opening must neither cut the odd
    // bytes off nor reject the file.
    const std::string before = randomBytes(3 * kRecordSize + 11, 1);
    putFileBytes(dataPath(), before);
    file.open();
    file.open();
    const std::vector<int> open = descriptorsOn(dataPath());
    ASSERT_EQ(open.size(), 1u);
    // With close-on-exec set, a program started from this process does not inherit the descriptor.
    EXPECT_TRUE(::fcntl(open[0], F_GETFD) & FD_CLOEXEC);
    file.close();
    EXPECT_TRUE(descriptorsOn(dataPath()).empty());
    EXPECT_EQ(fileBytes(dataPath()), before);
}

TEST_F(ScenarioFileTest, opening_for_reading_never_creates_and_reads_every_whole_record) {
    EXPECT_THROW(
        {
            try {
                // The message is checked inside, then the error is thrown on so that EXPECT_THROW
                // sees it. If nothing is thrown, the outer macro fails the test.
                file.openForReading();
            } catch (const Error& error) {
                EXPECT_STREQ(error.what(), "File not found");
                throw;
            }
        },
        Error);
    EXPECT_FALSE(std::filesystem::exists(dataPath()));

    const std::string tail = randomBytes(33, 7);
    std::string bytes = asString(encodeRecord(sampleRecord(1))) + asString(encodeRecord(sampleRecord(2)));
    putFileBytes(dataPath(), bytes + tail);
    ::chmod(dataPath().c_str(), 0444);
    // The file now has mode 0444, so for an ordinary user only an open that asks for no write
    // access succeeds.
    file.openForReading();
    EXPECT_EQ(file.records(), (std::vector<ScenarioRecord>{sampleRecord(1), sampleRecord(2)}));
    EXPECT_THROW(file.append(sampleRecord(3)), Error);  // opened for reading only
    EXPECT_EQ(fileBytes(dataPath()), bytes + tail);
}

TEST_F(ScenarioFileTest, appending_several_records_writes_them_after_the_last_whole_one) {
    store({sampleRecord(1)}, testing::dataFileBytes(20, 3));
    const std::vector<ScenarioRecord> more{sampleRecord(2), sampleRecord(3)};
    // The result is the index of the first record added: 1 after one whole record. With nothing to
    // add it is the record count, here 3, and the file stays as it is.
    EXPECT_EQ(file.appendAll(more), 1u);
    EXPECT_EQ(file.appendAll({}), 3u);
    EXPECT_EQ(file.records(), (std::vector<ScenarioRecord>{sampleRecord(1), sampleRecord(2), sampleRecord(3)}));
    EXPECT_EQ(fileBytes(dataPath()).size(), 3 * kRecordSize);
}

TEST_F(ScenarioFileTest, counts_whole_records_and_saves_over_a_trailing_partial_one) {
    const std::string partial = testing::dataFileBytes(20, 2);
    // Two records of 140 bytes and 20 loose ones make 300.
    store({sampleRecord(1), sampleRecord(2)}, partial);
    ASSERT_EQ(fileBytes(dataPath()).size(), 300u);
    EXPECT_EQ(file.recordCount(), 2u);
    EXPECT_EQ(file.names(), (std::vector<std::string>{"Scenario 1", "Scenario 2"}));
    EXPECT_EQ(file.read(1), sampleRecord(2));

    const std::string before = fileBytes(dataPath());
    EXPECT_EQ(file.append(sampleRecord(3)), 2u);
    const std::string after = fileBytes(dataPath());
    // The new record starts at 280, over the 20 loose bytes, and ends at 420. Starting at the old
    // end of the file would have put it at 300, out of step with the records before it.
    ASSERT_EQ(after.size(), 420u);
    EXPECT_EQ(after.substr(0, 280), before.substr(0, 280));
    EXPECT_EQ(recordAt(after, 2), asString(encodeRecord(sampleRecord(3))));
    EXPECT_EQ(file.recordCount(), 3u);
}

TEST_F(ScenarioFileTest, reading_past_the_last_whole_record_fails_and_changes_nothing) {
    store({sampleRecord(1), sampleRecord(2)}, "partial");
    const std::string before = fileBytes(dataPath());
    // Index 2 is where the partial record begins. SIZE_MAX times the record size wraps around, so
    // a check made only on the byte offset could let it through.
    for (std::size_t index : {std::size_t{2}, std::size_t{3}, std::size_t{SIZE_MAX}}) {
        EXPECT_EQ(testing::outcome([&] { file.read(index); }), "Read beyond end of file") << index;
        EXPECT_EQ(testing::outcome([&] { file.remove(index); }), "Read beyond end of file") << index;
    }
    EXPECT_EQ(fileBytes(dataPath()), before);
    EXPECT_TRUE(file.isOpen());
}

TEST_F(ScenarioFileTest, writing_a_record_changes_only_its_own_140_bytes) {
    const std::string before = testing::dataFileBytes(5 * kRecordSize + 9, 3);
    putFileBytes(dataPath(), before);
    file.open();
    // Record 3 takes bytes 420 to 559. The record after it and the 9 loose bytes must stay as they
    // were.
    file.write(3, sampleRecord(9));
    const std::string after = fileBytes(dataPath());
    std::string expected = before;
    expected.replace(3 * kRecordSize, kRecordSize, asString(encodeRecord(sampleRecord(9))));
    EXPECT_EQ(after, expected);
    EXPECT_EQ(file.read(3), sampleRecord(9));
}

TEST_F(ScenarioFileTest, truncating_keeps_exactly_the_records_asked_for) {
    const std::string before = testing::dataFileBytes(4 * kRecordSize + 50, 4);
    putFileBytes(dataPath(), before);
    file.open();
    // Drops the 50 loose bytes along with records 2 and 3, leaving 280 bytes.
    file.truncate(2);
    EXPECT_EQ(fileBytes(dataPath()), before.substr(0, 2 * kRecordSize));
    file.truncate(0);
    EXPECT_EQ(fileBytes(dataPath()), "");
}

TEST_F(ScenarioFileTest, finds_names_byte_for_byte_in_file_order) {
    // Names that differ only in case or by a blank at the end count as different, and one record
    // has an empty name.
    store({named("Steers"), named("steers"), named("Steers "), named("Steers", 5), named(""),
           named(std::string(30, 'z'))});
    EXPECT_EQ(file.find("Steers"), (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(file.find("steers"), (std::vector<std::size_t>{1}));
    EXPECT_EQ(file.find("Steers "), (std::vector<std::size_t>{2}));
    // An empty name finds only the record whose name is empty; it does not match everything.
    EXPECT_EQ(file.find(""), (std::vector<std::size_t>{4}));
    EXPECT_EQ(file.find(std::string(30, 'z')), (std::vector<std::size_t>{5}));
    // One character more than the field holds: it must not match the record of thirty z on its
    // first 30 bytes.
    EXPECT_TRUE(file.find(std::string(31, 'z')).empty());
    EXPECT_TRUE(file.find("Heifers").empty());
    EXPECT_EQ(file.read(file.find("Steers").back()), named("Steers", 5));
}

TEST_F(ScenarioFileTest, a_length_byte_above_30_lists_and_finds_the_whole_name_field) {
    std::string bytes = asString(encodeRecord(named(std::string(30, 'q'))));
    // The first byte of a record is the length of its name. 200 is more than the 30 bytes of the
    // field, so the name is read as those 30 bytes and nothing of the slots after them.
    bytes[0] = static_cast<char>(200);
    putFileBytes(dataPath(), bytes);
    file.open();
    EXPECT_EQ(file.names(), (std::vector<std::string>{std::string(30, 'q')}));
    EXPECT_EQ(file.find(std::string(30, 'q')), (std::vector<std::size_t>{0}));
}

// `index` counts from 0 and must be less than `records`. `trailingBytes` must stay below the
// record size, or the file would hold more whole records than `records` says. `what` becomes part
// of the test's name, so it may hold only letters, digits and underscores and must be unique.
struct DeleteCase {
    const char* what;
    std::size_t records;
    std::size_t trailingBytes;
    std::size_t index;
};

void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << "record " << c.index << " of " << c.records << " with " << c.trailingBytes << " bytes after them";
}

class DeletingRecords : public ScenarioFileTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeletingRecords, gives_the_same_bytes_as_moving_one_record_at_a_time) {
    const DeleteCase& c = GetParam();
    const std::string before = testing::dataFileBytes(c.records * kRecordSize + c.trailingBytes, 100 + c.index);
    putFileBytes(dataPath(), before);
    file.open();
    file.remove(c.index);
    const std::string after = fileBytes(dataPath());
    // The partial record goes too: 5 records and 37 bytes become 4 records, 560 bytes.
    EXPECT_EQ(after.size(), (c.records - 1) * kRecordSize);
    // EXPECT_EQ would print both strings on a failure, megabytes of them in the large cases.
    EXPECT_TRUE(after == deleteOneByOne(before, c.index)) << "bytes differ from the reference";
    EXPECT_EQ(file.recordCount(), c.records - 1);
}

// The large files have 20,000 records, 2.8 million bytes, so the amount to move ranges from nearly
// all of that down to the two records after 19997.
INSTANTIATE_TEST_SUITE_P(ScenarioFile, DeletingRecords,
                         ::testing::Values(DeleteCase{"only", 1, 0, 0}, DeleteCase{"only_with_partial_tail", 1, 139, 0},
                                           DeleteCase{"last", 5, 0, 4}, DeleteCase{"last_with_partial_tail", 5, 37, 4},
                                           DeleteCase{"first", 5, 0, 0}, DeleteCase{"middle", 5, 0, 2},
                                           DeleteCase{"middle_with_partial_tail", 5, 37, 2},
                                           DeleteCase{"first_of_several_megabytes", 20000, 0, 0},
                                           DeleteCase{"middle_of_several_megabytes", 20000, 70, 7489},
                                           DeleteCase{"near_the_end_of_several_megabytes", 20000, 0, 19997}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ScenarioFileTest, deleting_one_of_two_like_named_records_leaves_the_other_unchanged) {
    store({named("Fall"), named("Spring", 1), named("Fall", 2), named("Winter", 3)});
    file.remove(file.find("Fall").front());
    EXPECT_EQ(file.names(), (std::vector<std::string>{"Spring", "Fall", "Winter"}));
    EXPECT_EQ(file.read(1), named("Fall", 2));
    // The name is looked up again because removing a record moves those after it down by one: the
    // second Fall was at 2 and is now at 1.
    file.remove(file.find("Fall").front());
    EXPECT_EQ(file.names(), (std::vector<std::string>{"Spring", "Winter"}));
    EXPECT_EQ(file.read(1), named("Winter", 3));
}

TEST_F(ScenarioFileTest, random_bytes_list_read_and_delete_without_harm) {
    const std::string before = randomBytes(9 * kRecordSize + 100, 5);
    putFileBytes(dataPath(), before);
    file.open();
    const std::vector<std::string> names = file.names();
    ASSERT_EQ(names.size(), 9u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_LE(names[i].size(), kMaxNameLength);
        EXPECT_EQ(names[i], recordName(reinterpret_cast<const unsigned char*>(before.data()) + i * kRecordSize));
        // The first 32 bytes hold the name and its length, which encoding may write differently
        // when the stored length is above 30. The 27 slots of 4 bytes follow and fill the record
        // up to 140.
        EXPECT_EQ(asString(encodeRecord(file.read(i))).substr(32), recordAt(before, i).substr(32))
            << "slots of record " << i << " read as stored, not clamped";
        const std::vector<std::size_t> found = file.find(names[i]);
        // Another record could have the same name, so the test asks only that this one is among
        // those found.
        EXPECT_NE(std::find(found.begin(), found.end(), i), found.end()) << "record " << i;
        EXPECT_EQ(nameFromUtf8(nameToUtf8(names[i])), names[i]);
    }
    EXPECT_EQ(fileBytes(dataPath()), before) << "listing and reading wrote something";
    // Name lengths above 30 make it no data file: nothing writes into it. With every record
    // starting with a name length, the rest of the bytes still move exactly.
    EXPECT_EQ(testing::outcome([&] { file.remove(4); }), "Not a data file: " + dataPath());
    EXPECT_EQ(fileBytes(dataPath()), before);
    const std::string records = testing::dataFileBytes(9 * kRecordSize + 100, 5);
    putFileBytes(dataPath(), records);
    // The file was not opened again after its contents were replaced, so this also shows that
    // remove works from what the file holds now.
    file.remove(4);
    EXPECT_TRUE(fileBytes(dataPath()) == deleteOneByOne(records, 4));
}

}  // namespace
}  // namespace gainwise
