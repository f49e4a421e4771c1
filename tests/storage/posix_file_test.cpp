// Whole small files read with a bound, and the same-file check.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "storage/posix_file.h"
#include "storage_fixtures.h"

namespace gainwise {
namespace {

using PosixFileTest = testing::StorageTest;

// Writes `bytes` copies of 'x' and hands the path back, so a call can stand inside the expression
// under test. The stream is a temporary: it ends with the statement, which flushes and closes the
// file before anything reads it.
std::string written(const std::string& path, std::size_t bytes) {
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    return path;
}

// Gives the text of the Error the action throws, so one EXPECT_EQ checks both that it failed and
// with which message. An exception of another type is not caught here and fails the test.
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

TEST_F(PosixFileTest, readWholeFile_reads_up_to_its_bound_and_refuses_more_by_size_or_by_what_came) {
    const std::string atBound = written(in("at.json"), 1024);
    // The bound is inclusive: 1024 bytes pass a bound of 1024, and 1025 do not.
    EXPECT_EQ(readWholeFile(atBound, 1024).size(), 1024u);
    EXPECT_EQ(readWholeFile(written(in("empty.json"), 0), 1024), "");

    const std::string over = written(in("over.json"), 1025);
    EXPECT_EQ(messageOf([&] { readWholeFile(over, 1024); }), over + " is larger than 1 KiB; it was not read");
    // A device that never ends is cut off at the bound instead of filling the memory.
    EXPECT_EQ(messageOf([&] { readWholeFile("/dev/zero", kMaxSetupBytes); }),
              "/dev/zero is larger than 1 MiB; it was not read");
}

TEST_F(PosixFileTest, readWholeFile_names_the_file_and_the_reason_when_it_cannot) {
    const std::string missing = in("missing.json");
    EXPECT_EQ(messageOf([&] { readWholeFile(missing, 10); }), "Cannot read " + missing + ": No such file or directory");
    EXPECT_EQ(messageOf([&] { readWholeFile(dir_, 10); }), "Cannot read " + dir_ + ": Is a directory");
}

TEST_F(PosixFileTest, sameFile_follows_links_and_is_false_for_a_missing_file) {
    const std::string file = written(in("a.dat"), 3);
    const std::string link = in("link.dat");
    std::filesystem::create_symlink(file, link);
    EXPECT_TRUE(sameFile(file, link));
    // Both files hold the same three bytes, so equal contents alone do not make two paths one
    // file.
    EXPECT_FALSE(sameFile(file, written(in("b.dat"), 3)));
    EXPECT_FALSE(sameFile(file, in("missing.dat")));
}

}  // namespace
}  // namespace gainwise
