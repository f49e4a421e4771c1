#include "storage/scenario_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace gainwise {
namespace {

// Listing, searching and deleting move whole records in blocks of about 1 MiB.
constexpr std::size_t kBlockRecords = 7490;
constexpr std::size_t kBlockBytes = kBlockRecords * kRecordSize;  // 1,048,600

// Past this index a record's offset does not fit in off_t.
constexpr std::size_t kIndexLimit =
    static_cast<std::size_t>(std::numeric_limits<off_t>::max()) / kRecordSize - 1;

constexpr int kNotOpen = 103;

std::string messageFor(int err, bool opening) {
    switch (err) {
    case ENOENT: return "File not found";
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return "Invalid filename";
    case EINVAL: if (opening) return "Invalid filename"; break;
    case EMFILE: case ENFILE: return "Too many open files";
    case EACCES: case EPERM: case EROFS: return "File access denied";
    case ENOSPC: case EDQUOT: return "Disk full";
    default: break;
    }
    return "I/O error " + std::to_string(err);
}

[[noreturn]] void fail(int err, bool opening = false) { throw Error(messageFor(err, opening)); }
[[noreturn]] void failReadPastEnd() { throw Error("Read beyond end of file"); }
[[noreturn]] void failDiskFull() { throw Error("Disk full"); }

off_t offsetOf(std::size_t index) { return static_cast<off_t>(index * kRecordSize); }

int openPath(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads up to `length` bytes at `offset`; fewer only at the end of the file.
std::size_t readAt(int fd, unsigned char* buffer, std::size_t length, off_t offset) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, buffer + done, length - done, offset + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Writes all `length` bytes at `offset`; a write that stops short is a full disk.
void writeAt(int fd, const unsigned char* buffer, std::size_t length, off_t offset) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t put = ::pwrite(fd, buffer + done, length - done, offset + static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR) continue;
            fail(errno);  // ENOSPC, EDQUOT: "Disk full"
        }
        if (put == 0) failDiskFull();
        done += static_cast<std::size_t>(put);
    }
}

std::unique_ptr<unsigned char[]> blockBuffer(std::size_t records) {
    return std::unique_ptr<unsigned char[]>(new unsigned char[std::min(records, kBlockRecords) * kRecordSize]);
}

// Calls onRecord(index, bytes) for the first `count` records, reading them in blocks. If the
// file has become shorter meanwhile, stops after the last whole record there is.
template <class OnRecord>
void scanRecords(int fd, std::size_t count, OnRecord&& onRecord) {
    if (count == 0) return;
    const auto buffer = blockBuffer(count);
    for (std::size_t first = 0; first < count; first += kBlockRecords) {
        const std::size_t wanted = std::min(kBlockRecords, count - first);
        const std::size_t got = readAt(fd, buffer.get(), wanted * kRecordSize, offsetOf(first)) / kRecordSize;
        for (std::size_t i = 0; i < got; ++i) onRecord(first + i, buffer.get() + i * kRecordSize);
        if (got < wanted) return;
    }
}

}  // namespace

ScenarioFile::ScenarioFile(std::string path) : path_(std::move(path)) {}

ScenarioFile::~ScenarioFile() { close(); }

void ScenarioFile::open() {
    close();
    int fd = openPath(path_, O_RDWR);
    if (fd < 0) {
        if (errno != ENOENT) fail(errno, true);
        // Only a file that does not exist is created; O_EXCL also refuses to create the
        // target of a symbolic link.
        fd = openPath(path_, O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            const int err = errno;
            if (err == ENOENT) throw Error("Invalid filename");  // a folder on the path is missing
            if (err != EEXIST) fail(err, true);
            // Another program created the file just now, or the name is a symbolic link that
            // leads nowhere ("File not found" then).
            fd = openPath(path_, O_RDWR);
            if (fd < 0) fail(errno, true);
        }
    }
    fd_ = fd;
}

void ScenarioFile::openForReading() {
    close();
    const int fd = openPath(path_, O_RDONLY);
    if (fd < 0) fail(errno, true);
    fd_ = fd;
}

void ScenarioFile::close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::size_t ScenarioFile::verifiedSize() {
    if (fd_ < 0) fail(kNotOpen);
    struct stat opened, named;
    if (::fstat(fd_, &opened) != 0) fail(errno);
    if (opened.st_nlink == 0) {
        close();
        fail(ENOENT);
    }
    if (::stat(path_.c_str(), &named) != 0) {
        const int err = errno;
        close();
        fail(err == ENOTDIR ? ENOENT : err, true);
    }
    if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
        close();
        fail(ENOENT);
    }
    return opened.st_size > 0 ? static_cast<std::size_t>(opened.st_size) : 0;
}

std::size_t ScenarioFile::recordCount() { return verifiedSize() / kRecordSize; }

ScenarioRecord ScenarioFile::read(std::size_t index) {
    const std::size_t count = recordCount();
    if (index >= count) failReadPastEnd();
    RecordBytes bytes;
    if (readAt(fd_, bytes.data(), kRecordSize, offsetOf(index)) < kRecordSize) failReadPastEnd();
    return decodeRecord(bytes);
}

void ScenarioFile::write(std::size_t index, const ScenarioRecord& record) {
    verifiedSize();
    if (index > kIndexLimit) fail(EFBIG);
    const RecordBytes bytes = encodeRecord(record);
    writeAt(fd_, bytes.data(), kRecordSize, offsetOf(index));
}

std::size_t ScenarioFile::append(const ScenarioRecord& record) {
    const std::size_t index = recordCount();
    const RecordBytes bytes = encodeRecord(record);
    writeAt(fd_, bytes.data(), kRecordSize, offsetOf(index));
    return index;
}

std::size_t ScenarioFile::appendAll(std::span<const ScenarioRecord> records) {
    const std::size_t index = recordCount();
    if (records.empty()) return index;
    if (records.size() > kIndexLimit - index) fail(EFBIG);
    std::vector<unsigned char> bytes(records.size() * kRecordSize);
    for (std::size_t i = 0; i < records.size(); ++i) encodeRecord(records[i], bytes.data() + i * kRecordSize);
    writeAt(fd_, bytes.data(), bytes.size(), offsetOf(index));
    return index;
}

void ScenarioFile::truncate(std::size_t records) {
    verifiedSize();
    if (records > kIndexLimit) fail(EFBIG);
    while (::ftruncate(fd_, offsetOf(records)) != 0)
        if (errno != EINTR) fail(errno);
}

void ScenarioFile::remove(std::size_t index) {
    const std::size_t count = recordCount();
    if (index >= count) failReadPastEnd();
    // Each block is read whole before it is written one record lower, so a record is never
    // overwritten before it has been read: the same bytes as moving one record at a time.
    const std::size_t moving = count - 1 - index;
    if (moving > 0) {
        const auto buffer = blockBuffer(moving);
        for (std::size_t from = index + 1; from < count; from += kBlockRecords) {
            const std::size_t bytes = std::min(kBlockRecords, count - from) * kRecordSize;
            if (readAt(fd_, buffer.get(), bytes, offsetOf(from)) < bytes) failReadPastEnd();
            writeAt(fd_, buffer.get(), bytes, offsetOf(from - 1));
        }
    }
    while (::ftruncate(fd_, offsetOf(count - 1)) != 0)
        if (errno != EINTR) fail(errno);
}

std::vector<ScenarioRecord> ScenarioFile::records() {
    const std::size_t count = recordCount();
    std::vector<ScenarioRecord> result;
    result.reserve(count);
    scanRecords(fd_, count, [&](std::size_t, const unsigned char* bytes) { result.push_back(decodeRecord(bytes)); });
    return result;
}

std::vector<std::string> ScenarioFile::names() {
    const std::size_t count = recordCount();
    std::vector<std::string> result;
    result.reserve(count);
    scanRecords(fd_, count, [&](std::size_t, const unsigned char* bytes) {
        result.emplace_back(recordName(bytes));
    });
    return result;
}

std::vector<std::size_t> ScenarioFile::find(std::string_view name) {
    const std::size_t count = recordCount();
    std::vector<std::size_t> result;
    if (name.size() > kMaxNameLength) return result;
    scanRecords(fd_, count, [&](std::size_t index, const unsigned char* bytes) {
        if (recordName(bytes) == name) result.push_back(index);
    });
    return result;
}

}  // namespace gainwise
