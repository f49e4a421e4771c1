// The data file's commands on a file of 100,000 scenarios (14 MB), next to three baselines:
// reading the file once, copying it once, and copying it into a new file synced to the disk.
// A delete writes the file anew and syncs it (so that a crash leaves either the old file or
// the new one), and a save syncs its record. Goals: deleting the first record within 1.5x the
// synced copy, listing every name within 2x the read. Run with the default settings; each
// benchmark repeats 9 times and reports mean, median and spread (wall-clock time, since the
// work is mostly in the kernel and the disk).
//
// The writers' lock: a save holding it (two flocks and the lock file's opening) against the same
// save without it, both synced; goal within 1.1x. An import of 100,000 rows from CSV into a file
// of 900,000 records (parsing, the new 140 MB file, its sync and the rename); goal 3 s.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/inputs.h"
#include "storage/scenario_csv.h"
#include "storage/scenario_file.h"

namespace {

using gainwise::kRecordSize;
using gainwise::ScenarioFile;
using gainwise::ScenarioRecord;

constexpr std::size_t kRecords = 100'000;
constexpr std::size_t kBlock = 1 << 20;
const std::string kSearchedName = "Steers on wheat";  // every 10,000th record and the last

ScenarioRecord recordNumber(std::size_t i) {
    ScenarioRecord record;
    record.name = (i % 10'000 == 0 || i == kRecords - 1) ? kSearchedName : "Scenario " + std::to_string(i);
    for (const gainwise::InputSpec& input : gainwise::kInputs)
        record.slots[input.slot] =
            input.min + static_cast<std::int32_t>((i * 31 + input.slot) % (input.max - input.min + 1));
    return record;
}

// The folder with the data file, made once and removed when the program ends.
class DataFolder {
public:
    DataFolder() {
        char name[] = "/tmp/gainwise-bench-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        dir_ = name;
        std::string bytes;
        bytes.reserve(kRecords * kRecordSize);
        for (std::size_t i = 0; i < kRecords; ++i) {
            const gainwise::RecordBytes record = gainwise::encodeRecord(recordNumber(i));
            bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
        }
        const int fd = ::open(dataPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        ::fsync(fd);
        ::close(fd);
    }
    ~DataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string dataPath() const { return dir_ + "/Gainwise.dat"; }
    std::string copyPath() const { return dir_ + "/copy.dat"; }

private:
    std::string dir_;
};

const DataFolder& folder() {
    static const DataFolder made;
    return made;
}

void fileSizeCounters(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kRecords * kRecordSize));
}

void BM_ReadFileOnce(benchmark::State& state) {
    const int fd = ::open(folder().dataPath().c_str(), O_RDONLY | O_CLOEXEC);
    const auto buffer = std::make_unique<char[]>(kBlock);
    for (auto _ : state) {
        std::size_t total = 0;
        for (ssize_t got; (got = ::pread(fd, buffer.get(), kBlock, static_cast<off_t>(total))) > 0;)
            total += static_cast<std::size_t>(got);
        if (total != kRecords * kRecordSize) state.SkipWithError("short read");
        benchmark::DoNotOptimize(total);
    }
    ::close(fd);
    fileSizeCounters(state);
}

// Overwrites a copy of the same size in place, as deleting overwrites the data file.
void BM_CopyFileOnce(benchmark::State& state) {
    const int from = ::open(folder().dataPath().c_str(), O_RDONLY | O_CLOEXEC);
    const int to = ::open(folder().copyPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const auto buffer = std::make_unique<char[]>(kBlock);
    for (auto _ : state) {
        std::size_t total = 0;
        for (ssize_t got; (got = ::pread(from, buffer.get(), kBlock, static_cast<off_t>(total))) > 0;) {
            if (::pwrite(to, buffer.get(), static_cast<std::size_t>(got), static_cast<off_t>(total)) != got)
                state.SkipWithError("copy failed");
            total += static_cast<std::size_t>(got);
        }
        if (::ftruncate(to, static_cast<off_t>(total)) != 0) state.SkipWithError("truncate failed");
    }
    ::close(from);
    ::close(to);
    fileSizeCounters(state);
}

// What a delete must do at least: the whole file into a new file, on the disk.
void BM_CopyFileAndSync(benchmark::State& state) {
    const int from = ::open(folder().dataPath().c_str(), O_RDONLY | O_CLOEXEC);
    const auto buffer = std::make_unique<char[]>(kBlock);
    for (auto _ : state) {
        const int to = ::open(folder().copyPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::size_t total = 0;
        for (ssize_t got; (got = ::pread(from, buffer.get(), kBlock, static_cast<off_t>(total))) > 0;) {
            if (::pwrite(to, buffer.get(), static_cast<std::size_t>(got), static_cast<off_t>(total)) != got)
                state.SkipWithError("copy failed");
            total += static_cast<std::size_t>(got);
        }
        if (::fsync(to) != 0) state.SkipWithError("sync failed");
        ::close(to);
    }
    ::close(from);
    fileSizeCounters(state);
}

void BM_ListAllNames(benchmark::State& state) {
    ScenarioFile file(folder().dataPath());
    file.open();
    for (auto _ : state) {
        std::vector<std::string> names = file.names();
        if (names.size() != kRecords) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(names.data());
    }
    fileSizeCounters(state);
}

// What the window's list needs: every name as UTF-8.
void BM_ListAllNamesAsUtf8(benchmark::State& state) {
    ScenarioFile file(folder().dataPath());
    file.open();
    for (auto _ : state) {
        std::vector<std::string> names = file.names();
        for (std::string& name : names) name = gainwise::nameToUtf8(name);
        benchmark::DoNotOptimize(names.data());
    }
    fileSizeCounters(state);
}

void BM_FindLastOfNameAndRead(benchmark::State& state) {
    ScenarioFile file(folder().dataPath());
    file.open();
    for (auto _ : state) {
        const std::vector<std::size_t> found = file.find(kSearchedName);
        if (found.empty() || found.back() != kRecords - 1) state.SkipWithError("not found");
        benchmark::DoNotOptimize(file.read(found.back()));
    }
    fileSizeCounters(state);
}

// Deletes record 0; outside the timing the deleted record is saved again at the end, so the
// file keeps its 100,000 records. The file is a new one after each delete.
void BM_DeleteFirstRecord(benchmark::State& state) {
    ScenarioFile file(folder().dataPath());
    file.open();
    for (auto _ : state) {
        state.PauseTiming();
        const ScenarioRecord first = file.read(0);
        state.ResumeTiming();
        file.remove(0);
        state.PauseTiming();
        file.append(first);
        state.ResumeTiming();
    }
    if (file.recordCount() != kRecords) state.SkipWithError("wrong count");
    fileSizeCounters(state);
}

void BM_SaveOneMoreRecord(benchmark::State& state) {
    ScenarioFile file(folder().dataPath());
    file.open();
    const ScenarioRecord record = recordNumber(12345);
    for (auto _ : state) {
        file.append(record);
        state.PauseTiming();
        file.truncate(kRecords);
        state.ResumeTiming();
    }
}

// The same save without the lock: the check that the path still names the opening, the count,
// one record written at the end and synced.
void BM_SaveOneMoreRecordWithoutLock(benchmark::State& state) {
    const std::string path = folder().dataPath();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    const gainwise::RecordBytes bytes = gainwise::encodeRecord(recordNumber(12345));
    for (auto _ : state) {
        struct stat opened {
        }, named{};
        if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0 || opened.st_ino != named.st_ino)
            state.SkipWithError("not the file");
        const off_t at = opened.st_size / static_cast<off_t>(kRecordSize) * static_cast<off_t>(kRecordSize);
        if (::pwrite(fd, bytes.data(), bytes.size(), at) != static_cast<ssize_t>(bytes.size()) || ::fdatasync(fd) != 0)
            state.SkipWithError("write failed");
        state.PauseTiming();
        if (::ftruncate(fd, static_cast<off_t>(kRecords * kRecordSize)) != 0) state.SkipWithError("truncate failed");
        state.ResumeTiming();
    }
    ::close(fd);
}

// 100,000 CSV rows into a file of 900,000 records; outside the timing the file is cut back.
void BM_Import100000RowsInto900000Records(benchmark::State& state) {
    constexpr std::size_t kOld = 900'000, kNew = 100'000;
    const DataFolder& base = folder();
    const std::string path = base.copyPath() + ".large";
    {
        const int from = ::open(base.dataPath().c_str(), O_RDONLY | O_CLOEXEC);
        const int to = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const auto buffer = std::make_unique<char[]>(kRecords * kRecordSize);
        if (::pread(from, buffer.get(), kRecords * kRecordSize, 0) != static_cast<ssize_t>(kRecords * kRecordSize))
            std::abort();
        for (std::size_t copy = 0; copy < kOld / kRecords; ++copy)
            if (::write(to, buffer.get(), kRecords * kRecordSize) != static_cast<ssize_t>(kRecords * kRecordSize))
                std::abort();
        ::fsync(to);
        ::close(from);
        ::close(to);
    }
    std::vector<ScenarioRecord> rows;
    for (std::size_t i = 0; i < kNew; ++i) rows.push_back(recordNumber(i));
    const std::string csv = gainwise::scenariosToCsv(rows);
    for (auto _ : state) {
        const gainwise::ImportReport report = gainwise::importScenarios(csv, path);
        if (report.added != kNew) state.SkipWithError("not imported");
        state.PauseTiming();
        if (::truncate(path.c_str(), static_cast<off_t>(kOld * kRecordSize)) != 0) state.SkipWithError("cut failed");
        state.ResumeTiming();
    }
    ::unlink(path.c_str());
}

void configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ReadFileOnce)->Apply(configure);
BENCHMARK(BM_CopyFileOnce)->Apply(configure);
BENCHMARK(BM_CopyFileAndSync)->Apply(configure);
BENCHMARK(BM_ListAllNames)->Apply(configure);
BENCHMARK(BM_ListAllNamesAsUtf8)->Apply(configure);
BENCHMARK(BM_FindLastOfNameAndRead)->Apply(configure);
BENCHMARK(BM_DeleteFirstRecord)->Apply(configure);
BENCHMARK(BM_SaveOneMoreRecord)->Apply([](benchmark::internal::Benchmark* b) {
    configure(b);
    b->Unit(benchmark::kMicrosecond);
});
BENCHMARK(BM_SaveOneMoreRecordWithoutLock)->Apply([](benchmark::internal::Benchmark* b) {
    configure(b);
    b->Unit(benchmark::kMicrosecond);
});
BENCHMARK(BM_Import100000RowsInto900000Records)->Apply([](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
});

}  // namespace
