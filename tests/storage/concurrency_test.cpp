// Many writers on one data file at once, as processes: importers adding scenarios of unique
// names from CSV, a deleter removing scenarios the way the window does (a find, then a remove of
// what it found, through one opening kept from the start), and a saver appending through one
// opening kept from the start. Afterwards every scenario reported written and not reported
// deleted is in the file exactly once, untorn, and every reported delete removed one scenario.
//
// The short form runs for 6 s. GAINWISE_LONG_STORAGE_TESTS=1 runs for 120 s with larger
// imports; GAINWISE_CONCURRENCY_SECONDS sets another length.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/scenario_csv.h"
#include "storage/scenario_file.h"
#include "storage_fixtures.h"

namespace gainwise {
namespace {

using Clock = std::chrono::steady_clock;
using testing::longRun;
using namespace std::chrono_literals;

long secondsToRun() {
    if (const char* text = std::getenv("GAINWISE_CONCURRENCY_SECONDS")) {
        long value = 0;
        if (std::from_chars(text, text + std::strlen(text), value).ec == std::errc() && value > 0) return value;
    }
    return longRun() ? 120 : 6;
}

// A scenario whose slots follow from its name, so that a torn or mixed record shows.
ScenarioRecord scenarioNamed(const std::string& name) {
    ScenarioRecord record = testing::sampleRecord(static_cast<int>(std::hash<std::string>{}(name) % 100'003));
    record.name = name;
    return record;
}

// A writer process. `work(report)` runs until the deadline; report(line) records one line in
// the writer's report file, after the change it names has been made.
class Writer {
public:
    Writer(const std::string& reportPath, Clock::time_point deadline,
           const std::function<void(const std::function<void(const std::string&)>&, Clock::time_point)>& work) {
        pid_ = ::fork();
        if (pid_ < 0) std::abort();
        if (pid_ != 0) return;
        std::ofstream report(reportPath, std::ios::trunc);
        const auto line = [&](const std::string& text) { report << text << '\n' << std::flush; };
        try {
            work(line, deadline);
        } catch (const std::exception& error) {
            line(std::string("E ") + error.what());
        }
        report.close();
        ::_exit(0);
    }
    bool endedWell() const {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
};

class Concurrency : public testing::StorageTest {};

TEST_F(Concurrency, importers_a_deleter_and_a_saver_at_once_lose_nothing_and_duplicate_nothing) {
    const bool large = longRun();
    const int importers = 3;
    constexpr int kBaseRecords = 3000;

    // The file starts with scenarios for the deleter to remove, oldest first.
    {
        std::vector<ScenarioRecord> base;
        for (int n = 0; n < kBaseRecords; ++n) base.push_back(scenarioNamed("base " + std::to_string(n)));
        ScenarioFile file(dataPath());
        file.open();
        file.appendAll(base);
    }

    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(secondsToRun());
    std::vector<Writer> writers;
    std::vector<std::string> reports;
    for (int i = 0; i < importers; ++i) {
        reports.push_back(in("import-" + std::to_string(i) + ".txt"));
        writers.emplace_back(reports.back(), deadline, [&, i](const auto& report, Clock::time_point until) {
            std::mt19937 random(static_cast<unsigned>(i) * 7919u + 1);
            ImportOptions options;
            options.wait = waitAtMost(60s);
            for (int batch = 0; Clock::now() < until; ++batch) {
                const int rows = std::uniform_int_distribution<int>(1, large ? 5000 : 300)(random);
                std::vector<ScenarioRecord> records;
                for (int row = 0; row < rows; ++row)
                    records.push_back(scenarioNamed("i" + std::to_string(i) + " " + std::to_string(batch) + " " +
                                                    std::to_string(row)));
                const ImportReport done = importScenarios(scenariosToCsv(records), dataPath(), options);
                if (!done.problems.empty() || done.added != records.size()) {
                    report("E import of " + std::to_string(rows) + " rows added " + std::to_string(done.added));
                    return;
                }
                for (const ScenarioRecord& record : records) report("A " + record.name);
            }
        });
    }
    reports.push_back(in("delete.txt"));
    writers.emplace_back(reports.back(), deadline, [&](const auto& report, Clock::time_point until) {
        ScenarioFile file(dataPath());  // opened once, as the window's FILES does
        file.open();
        file.setLockWait(waitAtMost(60s));
        for (int n = 0; n < kBaseRecords && Clock::now() < until; ++n) {
            const std::string name = "base " + std::to_string(n);
            const std::vector<std::size_t> found = file.find(name);
            if (found.size() != 1) {
                report("E " + name + " found " + std::to_string(found.size()) + " times");
                return;
            }
            if (file.remove(found.front())) report("D " + name);
        }
    });
    reports.push_back(in("save.txt"));
    writers.emplace_back(reports.back(), deadline, [&](const auto& report, Clock::time_point until) {
        ScenarioFile file(dataPath());
        file.open();
        file.setLockWait(waitAtMost(60s));
        for (int n = 0; Clock::now() < until; ++n) {
            const ScenarioRecord record = scenarioNamed("save " + std::to_string(n));
            file.append(record);
            report("S " + record.name);
        }
    });
    for (const Writer& writer : writers) EXPECT_TRUE(writer.endedWell());

    // What the writers say they did.
    std::map<std::string, int> expected;  // name -> times it should be in the file
    for (int n = 0; n < kBaseRecords; ++n) expected["base " + std::to_string(n)] = 1;
    std::size_t added = 0, deleted = 0, saved = 0;
    for (const std::string& path : reports) {
        std::ifstream report(path);
        for (std::string line; std::getline(report, line);) {
            ASSERT_GE(line.size(), 2u);
            const std::string name = line.substr(2);
            switch (line[0]) {
            case 'A': ++expected[name], ++added; break;
            case 'S': ++expected[name], ++saved; break;
            case 'D': --expected[name], ++deleted; break;
            default: FAIL() << path << ": " << line;
            }
        }
    }

    const std::string bytes = testing::fileBytes(dataPath());
    ASSERT_EQ(bytes.size() % kRecordSize, 0u) << "a torn record at the end";
    std::map<std::string, int> found;
    for (std::size_t at = 0; at < bytes.size(); at += kRecordSize) {
        const ScenarioRecord record = decodeRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at));
        ASSERT_TRUE(record == scenarioNamed(record.name)) << "record " << at / kRecordSize << " is torn or mixed";
        ++found[record.name];
    }
    std::erase_if(expected, [](const auto& entry) { return entry.second == 0; });
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [name, times] : expected) EXPECT_EQ(found[name], times) << name;
    EXPECT_GT(added, 0u);
    EXPECT_GT(deleted, 0u);
    EXPECT_GT(saved, 0u);
    std::cout << "concurrency test: " << secondsToRun() << " s, " << added << " scenarios imported, " << saved
              << " saved, " << deleted << " deleted; " << bytes.size() / kRecordSize << " in the file\n";
}

}  // namespace
}  // namespace gainwise
