// What the storage tests share: a fresh folder per test, whole-file byte helpers, records
// to store, the record-by-record delete to compare with, and a child process to run a step
// in (as an ordinary user when the tests run as root, since root ignores permissions).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "model/inputs.h"
#include "storage/scenario_file.h"

namespace gainwise::testing {

inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void putFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Random bytes as a data file of any records holds them: every record, and the partial last one,
// starts with a name length of 0 to 30, the rest is anything.
inline std::string dataFileBytes(std::size_t size, unsigned seed) {
    std::string bytes = randomBytes(size, seed);
    for (std::size_t at = 0; at < size; at += kRecordSize)
        bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) % (kMaxNameLength + 1));
    return bytes;
}

// The names in a folder.
inline std::set<std::string> entriesOf(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

// The writers' lock file beside the data file: made by the first write, never removed.
inline const std::string kLockName = std::string(".") + kScenarioFileName + ".lock";

inline std::string recordAt(const std::string& fileBytes, std::size_t index) {
    return fileBytes.substr(index * kRecordSize, kRecordSize);
}

inline std::string asString(const RecordBytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A plausible scenario, different for every number.
inline ScenarioRecord sampleRecord(int number) {
    ScenarioRecord record;
    record.name = "Scenario " + std::to_string(number);
    for (const InputSpec& input : kInputs)
        record.slots[input.slot] = input.min + (number * 7 + input.slot) % (input.max - input.min + 1);
    return record;
}

// Deleting record k the way the data file defines it: every later whole record moves down one
// place, one at a time, then the file ends after n-1 records.
inline std::string deleteOneByOne(std::string bytes, std::size_t k) {
    const std::size_t n = bytes.size() / kRecordSize;
    for (std::size_t i = k + 1; i < n; ++i) bytes.replace((i - 1) * kRecordSize, kRecordSize, recordAt(bytes, i));
    bytes.resize((n - 1) * kRecordSize);
    return bytes;
}

// "ok", or the message of the Error the step threw.
inline std::string outcome(const std::function<void()>& step) {
    try {
        step();
        return "ok";
    } catch (const Error& error) {
        return error.what();
    }
}

inline bool runningAsRoot() { return ::geteuid() == 0; }
inline constexpr uid_t kNobody = 65534;

struct ChildReport {
    std::string skipReason;  // non-empty: the child could not be set up as asked
    std::string text;        // what the step returned
};

// Runs `step` in a forked child and returns what it wrote back. With `asOrdinaryUser` and
// root privileges, the child first drops to user and group 65534 for good.
inline ChildReport inChild(bool asOrdinaryUser, const std::function<std::string()>& step) {
    int channel[2];
    if (::pipe(channel) != 0) return {"no pipe for the child", ""};
    const pid_t pid = ::fork();
    if (pid < 0) return {"cannot fork a child", ""};
    if (pid == 0) {
        ::close(channel[0]);
        std::string report;
        if (asOrdinaryUser && runningAsRoot() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::geteuid() == 0 ||
             ::setuid(0) == 0)) {
            report = "S";
        } else {
            report = "R" + step();
        }
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t put = ::write(channel[1], report.data() + done, report.size() - done);
            if (put <= 0) break;
            done += static_cast<std::size_t>(put);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[256];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return {"", "child ended abnormally, status " + std::to_string(status)};
    if (report == "S") return {"cannot drop root privileges to user 65534 in a child process", ""};
    if (report.empty()) return {"", "child reported nothing"};
    return {"", report.substr(1)};
}

// A fresh folder per test, removed afterwards whatever the test did to its permissions.
class StorageTest : public ::testing::Test {
protected:
    // Made in the constructor, so that members of derived fixtures can use its paths.
    StorageTest() {
        char name[] = "/tmp/gainwise-storage-XXXXXX";
        if (!::mkdtemp(name)) {
            std::perror("cannot make a temporary folder");
            std::abort();
        }
        dir_ = name;
    }

    ~StorageTest() override {
        namespace fs = std::filesystem;
        std::error_code ignored;
        ::chmod(dir_.c_str(), 0700);
        for (auto it = fs::recursive_directory_iterator(dir_, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0700);
        fs::remove_all(dir_, ignored);
    }

    std::string in(const std::string& name) const { return dir_ + "/" + name; }
    std::string dataPath() const { return in(kScenarioFileName); }

    std::string dir_;
};

// A process that opens the data file, says so through a pipe, and then writes to it (a delete,
// an import): a crash test kills it at a moment of its choosing. Exits 0 when done, 2 on Error.
class WritingChild {
public:
    using Clock = std::chrono::steady_clock;

    WritingChild(const std::string& path, const std::function<void(ScenarioFile&)>& write) {
        int ready[2];
        if (::pipe(ready) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            ::close(ready[0]);
            try {
                ScenarioFile file(path);
                file.open();
                if (::write(ready[1], "r", 1) != 1) ::_exit(3);
                write(file);
            } catch (const Error&) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        while (::read(ready[0], &byte, 1) < 0 && errno == EINTR) {}
        started_ = Clock::now();
        ::close(ready[0]);
    }

    Clock::time_point started() const { return started_; }
    void kill() const { ::kill(pid_, SIGKILL); }
    int wait() const {  // the wait status
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        return status;
    }

private:
    pid_t pid_ = -1;
    Clock::time_point started_;
};

// The writers' and crash tests run for minutes instead of seconds with GAINWISE_LONG_STORAGE_TESTS=1.
inline bool longRun() {
    const char* flag = std::getenv("GAINWISE_LONG_STORAGE_TESTS");
    return flag && *flag && std::string(flag) != "0";
}

// The seed of a crash test's random choices: GAINWISE_CRASH_SEED repeats a run whose seed a
// failure printed; otherwise a new one.
inline std::uint64_t crashSeed() {
    const char* text = std::getenv("GAINWISE_CRASH_SEED");
    std::uint64_t value = 0;
    if (!text || std::from_chars(text, text + std::strlen(text), value).ec != std::errc())
        return std::random_device{}();
    return value;
}

// Sleeps the whole duration, through the signals of children that end meanwhile.
inline void sleepFor(std::chrono::steady_clock::duration duration) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
    if (nanoseconds <= 0) return;
    timespec left{static_cast<time_t>(nanoseconds / 1'000'000'000), static_cast<long>(nanoseconds % 1'000'000'000)};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

}  // namespace gainwise::testing
