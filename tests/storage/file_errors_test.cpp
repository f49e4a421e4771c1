// How the data file fails: the messages the user sees, and that a failure never replaces,
// creates or changes a file it should not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "storage/scenario_file.h"
#include "storage_fixtures.h"

namespace gainwise {
namespace {

using testing::asString;
using testing::entriesOf;
using testing::fileBytes;
using testing::inChild;
using testing::kLockName;
using testing::outcome;
using testing::putFileBytes;
using testing::randomBytes;
using testing::sampleRecord;

// Uses lstat, which does not follow a link, so the name itself is judged: a link to a file, to a
// folder or to nothing gives true, and a missing name gives false.
bool isSymlink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A dangling link counts as existing here, because lstat looks at the name and not at what it
// leads to. With stat, a link left behind at the path would pass for an empty place.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

class FileErrors : public testing::StorageTest {};

struct OpenCase {
    const char* what;
    // Called in the test process before the folder is listed, so what it makes counts as already
    // there and not as something the opening created.
    std::function<std::string(const std::string& dir)> pathIn;  // makes what the case needs
    bool noFreeDescriptor;
    const char* message;
};

TEST_F(FileErrors, opening_reports_why_it_failed_and_creates_nothing) {
    const OpenCase cases[] = {
        {"a folder on the path is missing", [](const std::string& d) { return d + "/missing/Gainwise.dat"; }, false,
         "Invalid filename"},
        {"a file stands where a folder should",
         [](const std::string& d) {
             // A regular file used as a folder makes the path lookup fail with ENOTDIR, a
             // different error from the ENOENT of the missing folder above; the user sees the same
             // message for both.
             putFileBytes(d + "/plain", "x");
             return d + "/plain/Gainwise.dat";
         },
         false, "Invalid filename"},
        {"the name is too long", [](const std::string& d) { return d + "/" + std::string(300, 'x'); }, false,
         "Invalid filename"},
        {"symbolic links in a loop",
         [](const std::string& d) {
             ::symlink("loop-b", (d + "/loop-a").c_str());
             ::symlink("loop-a", (d + "/loop-b").c_str());
             return d + "/loop-a";
         },
         false, "Invalid filename"},
        {"the name is empty", [](const std::string&) { return std::string(); }, false, "Invalid filename"},
        {"a link that leads nowhere",
         [](const std::string& d) {
             ::symlink((d + "/target.dat").c_str(), (d + "/dangling").c_str());
             // Only the last name is missing here, and its folder exists. A creating open that
             // followed the link would make target.dat and succeed, which the two checks after the
             // loop rule out.
             return d + "/dangling";
         },
         false, "File not found"},
        {"no descriptor is free", [](const std::string& d) { return d + "/Gainwise.dat"; }, true,
         "Too many open files"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.pathIn(dir_);
        // Taken after pathIn and before the child runs: the comparison at the end of the round
        // then shows only what the opening itself added or removed.
        const std::set<std::string> before = entriesOf(dir_);
        const testing::ChildReport report = inChild(false, [&] {
            ScenarioFile file(path);
            const std::string result = outcome([&] {
                if (!c.noFreeDescriptor) return file.open();
                // No descriptor for the opening only: the sanitizers' checks on the error it
                // throws need one, and so does their first check of a call through the file
                // system's seam, made here on a file that is not there.
                try {
                    ScenarioFile(path + ".missing").openForReading();
                } catch (const Error&) {}
                rlimit limit{};
                // Only the soft limit drops to 0; the hard limit is kept, because a process
                // without privileges could not raise it again afterwards. Descriptors already open
                // go on working, but a new one fails with EMFILE.
                const rlimit none{0, ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_max : 0};
                if (::setrlimit(RLIMIT_NOFILE, &none) != 0) throw Error("setrlimit failed");
                try {
                    file.open();
                } catch (...) {
                    ::setrlimit(RLIMIT_NOFILE, &limit);
                    // The limit is put back before the error travels on, since outcome handles it
                    // outside this block. The line after the block does the same for an opening
                    // that succeeds.
                    throw;
                }
                ::setrlimit(RLIMIT_NOFILE, &limit);
            });
            // A failed opening must leave the object closed. If it does not, the added words make
            // the text differ from the expected message, so one comparison checks both.
            return result + (file.isOpen() ? " (left open)" : "");
        });
        // No change of user is asked for here, so a child that could not run is a failure and not
        // a reason to skip.
        ASSERT_EQ(report.skipReason, "");
        EXPECT_EQ(report.text, c.message);
        EXPECT_EQ(entriesOf(dir_), before);
    }
    EXPECT_FALSE(exists(dir_ + "/target.dat")) << "the dangling link was followed";
    EXPECT_TRUE(isSymlink(dir_ + "/dangling"));
}

TEST_F(FileErrors, a_link_to_an_existing_file_is_used_like_the_file) {
    putFileBytes(in("target.dat"), asString(encodeRecord(sampleRecord(1))));
    // The relative text is resolved from the folder that holds the link, not from the current
    // directory, so it leads to the file made just above.
    ASSERT_EQ(::symlink("target.dat", dataPath().c_str()), 0);
    ScenarioFile file(dataPath());
    file.open();
    file.append(sampleRecord(2));
    EXPECT_EQ(file.names(), (std::vector<std::string>{"Scenario 1", "Scenario 2"}));
    // The second record went into the target, and the link was neither replaced by a file nor
    // written as one.
    EXPECT_EQ(fileBytes(in("target.dat")).size(), 2 * kRecordSize);
    EXPECT_TRUE(isSymlink(dataPath()));
}

struct AccessCase {
    const char* what;
    mode_t folderMode;
    // When false, fileMode is not used and the opening must not leave a file behind.
    bool fileExists;
    mode_t fileMode;
    const char* message;
};

// Root may read and write anything, so these run as user 65534 in a child process when the
// tests run as root.
TEST_F(FileErrors, refused_access_is_reported_and_an_existing_file_stays_as_it_was) {
    const AccessCase cases[] = {
        {"folder not writable and no file", 0555, false, 0, "File access denied"},
        {"file without read permission", 0777, true, 0200, "File access denied"},
        {"read-only file", 0777, true, 0444, "File access denied"},
        {"file without any permission", 0777, true, 0000, "File access denied"},
        {"writable file in a folder that is not writable", 0555, true, 0600, "ok"},
    };
    // Two whole records and 5 bytes more: an opening that trimmed the unfinished tail or filled it
    // up would show in the final comparison of bytes.
    const std::string stored = randomBytes(2 * kRecordSize + 5, 6);
    for (const AccessCase& c : cases) {
        // Each round first opens the folder to its owner again, because the round before may have
        // left it at 0555, where an ordinary user can neither unlink the old file nor make the new
        // one.
        SCOPED_TRACE(c.what);
        ::chmod(dir_.c_str(), 0700);
        ::unlink(dataPath().c_str());
        struct stat before {};
        if (c.fileExists) {
            putFileBytes(dataPath(), stored);
            // As root the file is given to the user the child runs as, so that the owner bits of
            // fileMode are the ones tested. Without root the test's own user already owns it.
            if (testing::runningAsRoot()) {
                ASSERT_EQ(::chown(dataPath().c_str(), testing::kNobody, testing::kNobody), 0);
            }
            // The mode is set after the bytes are written, and the stat follows it: a file at 0444
            // or 0000 could not be filled by an ordinary user, and the recorded mode must be the
            // case's own.
            ASSERT_EQ(::chmod(dataPath().c_str(), c.fileMode), 0);
            ASSERT_EQ(::stat(dataPath().c_str(), &before), 0);
        }
        // Last of the preparations, since a folder at 0555 would refuse the file that had to be
        // made in it.
        ASSERT_EQ(::chmod(dir_.c_str(), c.folderMode), 0);

        const testing::ChildReport report = inChild(true, [&] {
            ScenarioFile file(dataPath());
            return outcome([&] { file.open(); }) +
                   (file.isOpen() && c.message != std::string("ok") ? " (left open)" : "");
        });
        // Skipping returns from the whole test, so the cases that follow are not tried either.
        if (!report.skipReason.empty()) GTEST_SKIP() << "permissions cannot be tested as root: " << report.skipReason;
        EXPECT_EQ(report.text, c.message);

        ::chmod(dir_.c_str(), 0700);
        struct stat after {};
        // There is no earlier state to compare with, so the round ends once the path is seen to be
        // still empty.
        if (!c.fileExists) {
            EXPECT_FALSE(exists(dataPath()));
            continue;
        }
        ASSERT_EQ(::stat(dataPath().c_str(), &after), 0);
        // Equal bytes alone would not show a copy renamed over the file; the inode number does.
        // The mode is compared before the test changes it to 0600, which it needs to read files
        // such as the one at 0200.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        ::chmod(dataPath().c_str(), 0600);
        EXPECT_TRUE(fileBytes(dataPath()) == stored) << "the file's bytes changed";
    }
}

struct NotAFileCase {
    const char* what;
    std::function<bool(const std::string& path)> make;  // false: this system cannot make it
};

// Opening a pipe for reading would wait for a writer, and a device or a pipe takes writes that
// land nowhere: none of these is ever used as the data file, by either kind of opening.
TEST_F(FileErrors, a_folder_device_pipe_or_socket_at_the_path_is_refused_and_gets_nothing_written) {
    const NotAFileCase cases[] = {
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; }},
        {"a link to a folder", [&](const std::string& p) { return ::symlink(dir_.c_str(), p.c_str()) == 0; }},
        {"a link to /dev/null", [](const std::string& p) { return ::symlink("/dev/null", p.c_str()) == 0; }},
        {"a link to /dev/full",
         [](const std::string& p) { return exists("/dev/full") && ::symlink("/dev/full", p.c_str()) == 0; }},
        {"a named pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0666) == 0; }},
        {"a socket",
         [](const std::string& p) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // The name must leave room for a closing zero. The copy below writes none and relies
             // on the zeros that the initialization put into the address.
             if (p.size() >= sizeof address.sun_path) return false;
             p.copy(address.sun_path, p.size());
             const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             // The bind is what makes the socket's name in the folder; creating the socket alone
             // leaves nothing on disk.
             const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             if (fd >= 0) ::close(fd);  // the socket file stays
             return bound;
         }},
    };
    for (const NotAFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // Unlike unlink, this also removes the empty folder of the first case, and it takes a link
        // away without touching its target. The error code argument keeps a failure from throwing.
        std::filesystem::remove(dataPath(), ignored);
        if (!c.make(dataPath())) {
            ADD_FAILURE() << "cannot make " << c.what << " here";
            continue;
        }
        // A reader kept on a pipe would see anything written into it.
        struct stat made {};
        // Without O_NONBLOCK this open would itself wait for a writer. Having a reader also lets
        // an open for writing succeed at once, so a stray write would really go through and be
        // seen below. For the other kinds the value stays -1.
        const int pipeReader = ::lstat(dataPath().c_str(), &made) == 0 && S_ISFIFO(made.st_mode)
                                   ? ::open(dataPath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                                   : -1;
        const std::set<std::string> before = entriesOf(dir_);

        const testing::ChildReport report = inChild(false, [&] {
            ::alarm(10);  // a hang ends the child instead of the test
            ScenarioFile file(dataPath());
            std::string result = outcome([&] { file.open(); }) + (file.isOpen() ? " (left open)" : "");
            // The append runs on the same object right after the refused opening, so it shows that
            // the refusal left nothing to write to: error 103, the same as for a file never
            // opened.
            result += ", " + outcome([&] { file.append(sampleRecord(1)); });
            result += ", " + outcome([&] { file.openForReading(); }) + (file.isOpen() ? " (left open)" : "");
            return result;
        });
        ASSERT_EQ(report.skipReason, "");
        EXPECT_EQ(report.text, "File access denied, I/O error 103, File access denied");

        EXPECT_EQ(entriesOf(dir_), before);
        if (pipeReader >= 0) {
            char byte;
            // An empty pipe gives 0 when no writer has it open and -1 when one still does. Both
            // mean that nothing was written; only a result of 1 is a byte that got through.
            EXPECT_LE(::read(pipeReader, &byte, 1), 0) << "something was written to it";
            ::close(pipeReader);
        }
    }
}

// The process ignores SIGXFSZ, so that a write past the file-size limit fails with EFBIG.
struct SizeLimitCase {
    const char* what;
    std::size_t storedRecords;
    // In bytes, and applied to the child before it opens the file. It may lie below the size
    // already stored, as in the delete case: existing bytes stay, but none can be written past it.
    rlim_t limit;
    std::function<void(ScenarioFile&)> command;
    const char* message;
};

TEST_F(FileErrors, a_write_stopped_part_way_is_a_full_disk_whatever_the_next_attempt_says) {
    // With R for the record size: the first save starts at R under a limit of R + 100, so 100
    // bytes fit and the next attempt fails. The second starts at its limit, so nothing fits and
    // the system's own error, 27, is shown. The delete must write 3 records where 2R + 10 bytes
    // fit, and the import 4 where 3R + 10 fit. Progress before the failure is what turns the
    // message into "Disk full".
    const SizeLimitCase cases[] = {
        {"a save that writes part of its record", 1, kRecordSize + 100,
         [](ScenarioFile& f) { f.append(sampleRecord(9)); }, "Disk full"},
        {"a save at the limit that writes nothing", 1, kRecordSize, [](ScenarioFile& f) { f.append(sampleRecord(9)); },
         "I/O error 27"},
        {"a write of one record past the limit", 2, kRecordSize + 1,
         [](ScenarioFile& f) { f.write(1, sampleRecord(9)); }, "Disk full"},
        {"several records of which two fit", 1, 3 * kRecordSize,
         [](ScenarioFile& f) {
             const std::vector<ScenarioRecord> more{sampleRecord(7), sampleRecord(8), sampleRecord(9)};
             f.appendAll(more);
         },
         "Disk full"},
        {"a delete whose new file cannot be written whole", 4, 2 * kRecordSize + 10,
         [](ScenarioFile& f) { f.remove(0); }, "Disk full"},
        {"an import whose new file cannot be written whole", 2, 3 * kRecordSize + 10,
         [](ScenarioFile& f) {
             const std::vector<ScenarioRecord> more{sampleRecord(7), sampleRecord(8)};
             f.importAll(more);
         },
         "Disk full"},
    };
    for (const SizeLimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string stored;
        for (std::size_t i = 0; i < c.storedRecords; ++i)
            stored += asString(encodeRecord(sampleRecord(static_cast<int>(i))));
        putFileBytes(dataPath(), stored);

        // The limit and the ignored signal belong to the child alone; the checks after it, and the
        // next round's file, are made without them.
        const testing::ChildReport report = inChild(false, [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Reading the limits first keeps the hard one as it was; only the soft one changes,
            // which needs no privilege.
            limit.rlim_cur = c.limit;
            // This text matches none of the expected messages, so a limit that could not be set
            // fails the case instead of passing unnoticed.
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
            ScenarioFile file(dataPath());
            file.open();
            return outcome([&] { c.command(file); });
        });
        ASSERT_EQ(report.skipReason, "");
        EXPECT_EQ(report.text, c.message);

        // Whatever was written part-way lies after the records, where every command ignores it.
        const std::string after = fileBytes(dataPath());
        EXPECT_EQ(after.substr(0, stored.size()), stored);
        // The file may have grown up to the limit, but where it was larger from the start, as with
        // 4 stored records under a limit of 2R + 10, it may only keep its size.
        EXPECT_LE(after.size(), std::max<std::size_t>(c.limit, stored.size()));
        ScenarioFile file(dataPath());
        file.open();
        // The division drops an unfinished record: R + 100 bytes make one name. The reopened file
        // must list exactly the whole records it holds.
        EXPECT_EQ(file.names().size(), after.size() / kRecordSize);
        EXPECT_EQ(entriesOf(dir_), (std::set<std::string>{kScenarioFileName, kLockName}))
            << "a temporary file was left";
    }
}

// Sparse files: only their size costs nothing to make.
void makeSparseFile(const std::string& path, off_t size) {
    // Truncating on open drops the bytes of an earlier round, and ftruncate then stretches the
    // empty file with a hole that reads as zeros. A failed assertion leaves only this helper, not
    // the test that called it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// A list of 23 million lines, or a search through 3 GB, would keep the window frozen for
// long: such a file is refused, while a file at the limit still lists. Saves and imports never
// take a file past the limit, so that its scenarios can always be listed and exported.
TEST_F(FileErrors, a_file_of_more_than_a_million_records_is_refused_by_whole_file_commands_only) {
    const std::string tooLarge = kTooLargeMessage;
    const std::vector<std::pair<const char*, std::function<void(ScenarioFile&)>>> wholeFile = {
        {"names", [](ScenarioFile& f) { f.names(); }},
        {"find", [](ScenarioFile& f) { f.find("Scenario 1"); }},
        {"records", [](ScenarioFile& f) { f.records(); }},
        {"remove", [](ScenarioFile& f) { f.remove(0); }},
    };
    const std::vector<ScenarioRecord> two{sampleRecord(5), sampleRecord(6)};
    // The first size is beyond a signed 32-bit offset, which ends at 2147483647; the second is the
    // smallest that must be refused, one whole record over the limit.
    for (const off_t size : {off_t{3'000'000'000}, static_cast<off_t>((kMaxScannedRecords + 1) * kRecordSize)}) {
        SCOPED_TRACE(size);
        makeSparseFile(dataPath(), size);
        ScenarioFile file(dataPath());
        file.open();
        // std::ref hands over the open object itself; bind_front would otherwise try to keep a
        // copy of it.
        for (const auto& [name, command] : wholeFile)
            EXPECT_EQ(outcome(std::bind_front(command, std::ref(file))), tooLarge) << name;
        // Rounds down: bytes after the last whole record are not counted, and the messages must
        // give this number.
        const std::size_t count = static_cast<std::size_t>(size) / kRecordSize;
        EXPECT_EQ(outcome([&] { file.append(sampleRecord(5)); }), capMessage(count, 1));
        EXPECT_EQ(outcome([&] { file.importAll(two); }), capMessage(count, 2));
        // The refusal comes before anything is written, so neither the append nor the import
        // lengthened the file, and the remove did not shorten it.
        EXPECT_EQ(std::filesystem::file_size(dataPath()), static_cast<std::uintmax_t>(size));
        EXPECT_EQ(entriesOf(dir_), (std::set<std::string>{kScenarioFileName, kLockName}));
        // Counting and reading one record need no scan.
        EXPECT_EQ(file.recordCount(), count);
        // The last record lies in the hole and is all zeros, which must decode to the same values
        // as a record that was never filled in.
        EXPECT_EQ(file.read(count - 1), ScenarioRecord{});
    }

    // One short of the limit: one more record fits, two do not, and nothing of the two is written.
    makeSparseFile(dataPath(), static_cast<off_t>((kMaxScannedRecords - 1) * kRecordSize + kRecordSize - 1));
    // The tail is one byte short of a record and must not count: the messages below say 999999,
    // and a size rounded up would already be at the limit.
    ScenarioFile file(dataPath());
    file.open();
    EXPECT_EQ(outcome([&] { file.importAll(two); }),
              "The data file holds 999999 scenarios; 2 more would pass the limit of 1000000");
    EXPECT_EQ(outcome([&] { file.appendAll(two); }), capMessage(kMaxScannedRecords - 1, 2));
    // The tail is still there as well: a refused group is not saved in part, and the file is not
    // tidied up on the way.
    EXPECT_EQ(std::filesystem::file_size(dataPath()), (kMaxScannedRecords - 1) * kRecordSize + kRecordSize - 1);
    // The result is the new record's index, counted from 0, so it equals the number of records
    // before the save: 999999.
    EXPECT_EQ(file.append(sampleRecord(5)), kMaxScannedRecords - 1);
    EXPECT_EQ(file.names().size(), kMaxScannedRecords);
    // One fewer than the names listed: the record just saved has a name of its own, so this search
    // passes over it.
    EXPECT_EQ(file.find("").size(), kMaxScannedRecords - 1);
    EXPECT_EQ(outcome([&] { file.append(sampleRecord(6)); }),
              "The data file holds 1000000 scenarios; 1 more would pass the limit of 1000000");
}

// An export's target is replaced whole or not at all: a stop before the rename leaves it as it
// was and no temporary file behind.
TEST_F(FileErrors, a_whole_file_write_stopped_before_the_rename_leaves_the_old_file) {
    putFileBytes(in("out.csv"), "previous");
    // The function is asked before the rename whether to stop. True ends the write with the error
    // "Stopped", after the temporary file is cleared away; false, below, lets the rename go ahead.
    EXPECT_EQ(outcome([&] { writeWholeFile(in("out.csv"), "new contents", [] { return true; }); }), "Stopped");
    EXPECT_EQ(fileBytes(in("out.csv")), "previous");
    EXPECT_EQ(entriesOf(dir_), std::set<std::string>{"out.csv"});
    writeWholeFile(in("out.csv"), "new contents", [] { return false; });
    EXPECT_EQ(fileBytes(in("out.csv")), "new contents");
    EXPECT_EQ(entriesOf(dir_), std::set<std::string>{"out.csv"});
}

using Operation = std::pair<const char*, std::function<void(ScenarioFile&)>>;

// Built once and shared by the two tests that follow. Those that take an index use 0, so a file
// with a single record is enough for them. Each needs an open file, and several change it, so a
// caller that expects changes must prepare the file anew for each one.
const std::vector<Operation>& everyOperation() {
    static const std::vector<Operation> operations = {
        {"recordCount", [](ScenarioFile& f) { f.recordCount(); }},
        {"read", [](ScenarioFile& f) { f.read(0); }},
        {"write", [](ScenarioFile& f) { f.write(0, sampleRecord(7)); }},
        {"append", [](ScenarioFile& f) { f.append(sampleRecord(7)); }},
        {"truncate", [](ScenarioFile& f) { f.truncate(0); }},
        {"remove", [](ScenarioFile& f) { f.remove(0); }},
        {"names", [](ScenarioFile& f) { f.names(); }},
        {"find", [](ScenarioFile& f) { f.find("Scenario 1"); }},
    };
    return operations;
}

TEST_F(FileErrors, every_operation_on_a_file_that_is_not_open_fails_with_error_103) {
    const std::string stored = asString(encodeRecord(sampleRecord(1)));
    putFileBytes(dataPath(), stored);
    const std::string aside = in("aside.dat");
    // bringAbout leaves the object not open, and undo makes the path name the original file again.
    // Each pair is run around every operation, so a state has to be repeatable.
    const struct {
        const char* what;
        std::function<void(ScenarioFile&)> bringAbout;
        std::function<void()> undo;
    } states[] = {
        {"never opened", [](ScenarioFile&) {}, [] {}},
        {"closed",
         [](ScenarioFile& f) {
             f.open();
             f.close();
         },
         [] {}},
        {"opened again after the name came to mean a folder",
         [&](ScenarioFile& f) {
             // The object holds a working descriptor when its name turns into a folder. The second
             // open must give that descriptor up even though it fails; otherwise the operation
             // would quietly go on with the file now called aside.dat.
             f.open();
             ASSERT_EQ(::rename(dataPath().c_str(), aside.c_str()), 0);
             ASSERT_EQ(::mkdir(dataPath().c_str(), 0755), 0);
             EXPECT_EQ(outcome([&] { f.open(); }), "File access denied");
         },
         [&] {
             ::rmdir(dataPath().c_str());
             ::rename(aside.c_str(), dataPath().c_str());
         }},
    };
    for (const auto& state : states) {
        for (const auto& [name, operation] : everyOperation()) {
            SCOPED_TRACE(std::string(state.what) + ", " + name);
            ScenarioFile file(dataPath());
            state.bringAbout(file);
            EXPECT_FALSE(file.isOpen());
            EXPECT_EQ(outcome(std::bind_front(operation, std::ref(file))), "I/O error 103");
            // Must come before the next round, whose own opening needs the file back under its
            // name, and before the checks after the loops.
            state.undo();
        }
    }
    // The file is not rewritten between rounds, so one write, truncate or remove that got through
    // in any of them would show here.
    EXPECT_EQ(fileBytes(dataPath()), stored);
    // No lock file either: the states that open the file do not make one, and an operation on a
    // closed object fails before it would.
    EXPECT_EQ(entriesOf(dir_), std::set<std::string>{kScenarioFileName});
}

struct GoneCase {
    const char* what;
    // Runs after the object has opened the file and before the operation, so the object still
    // holds the old file when the name changes its meaning.
    std::function<void(const std::string& path, const std::string& dir)> act;
    bool pathNamesAFileAfterwards;
};

// On Linux the descriptor of a removed file still works: a save would land in a file nobody
// can see and seem to succeed. A file replaced by another program's delete or import is the data
// file now: the operation goes on with it, and the old one is never written.
TEST_F(FileErrors, a_file_removed_is_not_found_and_a_file_replaced_is_opened_afresh) {
    // The second case keeps another name for the old file, so its link count does not fall to 0: a
    // check of the descriptor's link count would miss it, while looking up the path again finds it
    // gone.
    const GoneCase cases[] = {
        {"removed", [](const std::string& p, const std::string&) { ::unlink(p.c_str()); }, false},
        {"removed but still linked elsewhere",
         [](const std::string& p, const std::string& d) {
             ::link(p.c_str(), (d + "/kept.dat").c_str());
             ::unlink(p.c_str());
         },
         false},
        {"replaced by another file",
         [](const std::string& p, const std::string& d) {
             putFileBytes(d + "/new.dat", asString(encodeRecord(sampleRecord(50))));
             ::rename((d + "/new.dat").c_str(), p.c_str());
         },
         true},
        {"replaced by a link to another file",
         [](const std::string& p, const std::string& d) {
             // Here the path leads to the new file only through a link, so the object has to
             // compare what the link leads to with the file it holds.
             putFileBytes(d + "/new.dat", asString(encodeRecord(sampleRecord(50))));
             ::unlink(p.c_str());
             ::symlink("new.dat", p.c_str());
         },
         true},
    };
    const std::string stored = randomBytes(3 * kRecordSize, 8);
    const std::string replacement = asString(encodeRecord(sampleRecord(50)));
    for (const GoneCase& c : cases) {
        for (const auto& [name, operation] : everyOperation()) {
            SCOPED_TRACE(std::string(c.what) + ", " + name);
            putFileBytes(dataPath(), stored);
            ScenarioFile file(dataPath());
            file.open();
            // Keeps the old file readable after its name is gone, so that a write through the
            // object's own stale descriptor can still be found.
            const int watch = ::open(dataPath().c_str(), O_RDONLY | O_CLOEXEC);  // the old file
            ASSERT_GE(watch, 0);
            c.act(dataPath(), dir_);

            // What the operation does to a fresh opening of the replacement.
            putFileBytes(in("expected.dat"), replacement);
            // The expected result is worked out by running the same operation on an identical
            // file, instead of being listed for each one. After truncate, for instance, both files
            // must be empty; after append, both must hold the same two records.
            ScenarioFile fresh(in("expected.dat"));
            fresh.open();
            const std::string freshOutcome = outcome(std::bind_front(operation, std::ref(fresh)));

            if (c.pathNamesAFileAfterwards) {
                EXPECT_EQ(outcome(std::bind_front(operation, std::ref(file))), freshOutcome);
                EXPECT_TRUE(file.isOpen());
                EXPECT_EQ(fileBytes(dataPath()), fileBytes(in("expected.dat"))) << "not done to the new file";
            } else {
                // Even operations that write, such as append, must not make the file again. The
                // object closes itself, so later calls do not reach the removed file.
                EXPECT_EQ(outcome(std::bind_front(operation, std::ref(file))), "File not found");
                EXPECT_FALSE(file.isOpen());
                EXPECT_FALSE(exists(dataPath()));
            }

            struct stat old {};
            ASSERT_EQ(::fstat(watch, &old), 0);
            // One byte more than was stored: if a record had been appended to the old file, the
            // read would return that extra byte and the comparison would fail. A shortened file
            // gives fewer bytes and fails too.
            std::string oldBytes(stored.size() + 1, '\0');
            oldBytes.resize(static_cast<std::size_t>(::pread(watch, oldBytes.data(), oldBytes.size(), 0)));
            ::close(watch);
            EXPECT_TRUE(oldBytes == stored) << "the old file changed";

            // The data path may now be a link to new.dat. It has to go as well, or the next round
            // would write its records through the link instead of making a plain file. Names a
            // case did not make are simply not found.
            for (const char* leftover : {"kept.dat", "new.dat", "expected.dat", kScenarioFileName})
                ::unlink(in(leftover).c_str());
        }
    }
}

}  // namespace
}  // namespace gainwise
