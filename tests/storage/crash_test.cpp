// Kills a process in the middle of deleting one record of 100,000 (SIGKILL, at random moments
// spread over the whole delete) and checks after each kill that the data file holds every
// record, or every record but the deleted one, each once and in order.
//
// GAINWISE_CRASH_KILLS sets the number of kills (40 by default, a few seconds) for a longer
// run; GAINWISE_CRASH_SEED repeats a run whose seed a failure printed.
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
#include <set>
#include <string>
#include <vector>

#include "storage/scenario_file.h"
#include "storage_fixtures.h"

namespace gainwise {
namespace {

using Clock = std::chrono::steady_clock;
using testing::sleepFor;

constexpr std::size_t kRecords = 100'000;

std::uint64_t fromEnvironment(const char* name, std::uint64_t otherwise) {
    const char* text = std::getenv(name);
    std::uint64_t value = 0;
    if (!text || std::from_chars(text, text + std::strlen(text), value).ec != std::errc()) return otherwise;
    return value;
}

class CrashTest : public testing::StorageTest {
protected:
    CrashTest() {
        original.reserve(kRecords * kRecordSize);
        for (std::size_t i = 0; i < kRecords; ++i)
            original += testing::asString(encodeRecord(testing::sampleRecord(static_cast<int>(i))));
    }

    // The file is written and read through plain descriptors, and compared a block at a time:
    // after each fork the first write to a page of this process copies it, and a fresh 14 MB
    // buffer per kill would cost more than the deletes themselves.
    void restore() {
        const int fd = ::open(dataPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        for (std::size_t done = 0; done < original.size();) {
            const ssize_t put = ::write(fd, original.data() + done, original.size() - done);
            ASSERT_GT(put, 0);
            done += static_cast<std::size_t>(put);
        }
        // On the disk, so that no delete pays for writing it out.
        ASSERT_EQ(::fdatasync(fd), 0);
        ::close(fd);
    }

    // Whether the `length` bytes at `offset` of the file are `expected`.
    bool holds(int fd, std::size_t offset, const char* expected, std::size_t length) {
        while (length > 0) {
            const std::size_t wanted = std::min(length, sizeof block);
            const ssize_t got = ::pread(fd, block, wanted, static_cast<off_t>(offset));
            if (got <= 0 || std::memcmp(block, expected, static_cast<std::size_t>(got)) != 0) return false;
            offset += static_cast<std::size_t>(got);
            expected += got;
            length -= static_cast<std::size_t>(got);
        }
        return true;
    }

    enum class Found { oldFile, newFile, neither };

    Found whatTheFileHolds(std::size_t deleted) {
        const int fd = ::open(dataPath().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return Found::neither;
        struct stat info {};
        ::fstat(fd, &info);
        const auto size = static_cast<std::size_t>(info.st_size);
        const std::size_t cut = deleted * kRecordSize, rest = original.size() - cut - kRecordSize;
        Found found = Found::neither;
        if (size == original.size() && holds(fd, 0, original.data(), size))
            found = Found::oldFile;
        else if (size == original.size() - kRecordSize && holds(fd, 0, original.data(), cut) &&
                 holds(fd, cut, original.data() + cut + kRecordSize, rest))
            found = Found::newFile;
        ::close(fd);
        return found;
    }

    // Every entry of the folder but the data file and its lock file.
    std::set<std::string> leftovers() const {
        std::set<std::string> names = testing::entriesOf(dir_);
        names.erase(kScenarioFileName);
        names.erase(testing::kLockName);
        return names;
    }

    std::string original;
    char block[1 << 16];
};

TEST_F(CrashTest, a_delete_killed_at_any_moment_leaves_the_whole_old_file_or_the_whole_new_one) {
    const std::uint64_t kills = fromEnvironment("GAINWISE_CRASH_KILLS", 40);
    const std::uint64_t seed = fromEnvironment("GAINWISE_CRASH_SEED", std::random_device{}());
    SCOPED_TRACE(::testing::Message() << "GAINWISE_CRASH_SEED=" << seed);
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::size_t> anyRecord(0, kRecords - 1);
    std::set<std::string> earlierLeftovers;  // what the last kill left behind

    // How long a whole delete takes, from the child's start to its end: measured before the
    // kills and again every tenth kill, since the disk's pace drifts over a long run. Each of
    // these deletes also sweeps the leftovers of the kill before.
    std::vector<Clock::duration> lengths;
    const auto measureADelete = [&] {
        restore();
        const std::size_t index = anyRecord(random);
        const testing::WritingChild child(dataPath(), [index](ScenarioFile& file) { file.remove(index); });
        const int status = child.wait();
        lengths.push_back(Clock::now() - child.started());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "an uninterrupted delete failed, status " << status;
        EXPECT_TRUE(whatTheFileHolds(index) == Found::newFile);
        // The lock's holder knows every temporary file it finds to be a killed writer's.
        EXPECT_TRUE(leftovers().empty()) << "a killed delete's temporary file was not swept, or a new one left";
    };
    const auto typicalLength = [&] {
        std::vector<Clock::duration> recent(lengths.end() - 3, lengths.end());
        std::sort(recent.begin(), recent.end());
        return recent[1];
    };
    for (int run = 0; run < 3; ++run) measureADelete();
    ASSERT_FALSE(HasFailure());

    std::size_t oldFiles = 0, newFiles = 0, finishedFirst = 0, leftoverFiles = 0;
    for (std::uint64_t kill = 0; kill < kills; ++kill) {
        if (kill > 0 && kill % 10 == 0) measureADelete();
        restore();
        const std::size_t index = anyRecord(random);
        // A little past the typical end as well, so that kills also land after the rename.
        const Clock::duration delay(
            std::uniform_int_distribution<Clock::rep>(0, typicalLength().count() * 6 / 5)(random));
        SCOPED_TRACE(::testing::Message()
                     << "kill " << kill << ": record " << index << " after "
                     << std::chrono::duration_cast<std::chrono::microseconds>(delay).count() << " us");
        const testing::WritingChild child(dataPath(), [index](ScenarioFile& file) { file.remove(index); });
        sleepFor(child.started() + delay - Clock::now());
        child.kill();
        const int status = child.wait();
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the delete failed before it was killed";
            ++finishedFirst;
        }

        const Found found = whatTheFileHolds(index);
        ASSERT_TRUE(found != Found::neither) << "the data file is neither the old one nor the new one";
        ++(found == Found::oldFile ? oldFiles : newFiles);

        // A killed delete may leave its temporary file: hidden, and in nobody's way. The next
        // delete runs beside it; then it goes, so that a long run does not fill the disk.
        for (const std::string& name : earlierLeftovers) std::filesystem::remove(in(name));
        earlierLeftovers = leftovers();
        leftoverFiles += earlierLeftovers.size();
        for (const std::string& name : earlierLeftovers) EXPECT_EQ(name.front(), '.') << name << " is not hidden";
    }
    measureADelete();

    const auto [shortest, longest] = std::minmax_element(lengths.begin(), lengths.end());
    const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    std::cout << "crash test: " << kills << " kills over deletes of " << ms(*shortest) << " to " << ms(*longest)
              << " ms (seed " << seed << "): " << oldFiles << " left the old file, " << newFiles << " the new one ("
              << finishedFirst << " of them finished before the kill); " << leftoverFiles << " temporary files left\n";
}

}  // namespace
}  // namespace gainwise
