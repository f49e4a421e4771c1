#include "storage/scenario_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace gainwise {
namespace {

// Listing, searching and deleting move whole records in blocks of about 1 MiB (1,048,600 bytes).
constexpr std::size_t kBlockRecords = 7490;

// Past this index a record's offset does not fit in off_t.
constexpr std::size_t kIndexLimit = static_cast<std::size_t>(std::numeric_limits<off_t>::max()) / kRecordSize - 1;

constexpr int kNotOpen = 103;

std::string messageFor(int err, bool opening) {
    switch (err) {
    case ENOENT: return kFileNotFoundMessage;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return "Invalid filename";
    case EINVAL:
        if (opening) return "Invalid filename";
        break;
    case EMFILE:
    case ENFILE: return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return "File access denied";
    case ENOSPC:
    case EDQUOT: return "Disk full";
    default: break;
    }
    return "I/O error " + std::to_string(err);
}

[[noreturn]] void fail(int err, bool opening = false) { throw Error(messageFor(err, opening)); }
[[noreturn]] void failReadPastEnd() { throw Error("Read beyond end of file"); }
[[noreturn]] void failDiskFull() { throw Error("Disk full"); }
[[noreturn]] void failTooLarge() { throw Error(kTooLargeMessage); }

off_t offsetOf(std::size_t index) { return static_cast<off_t>(index * kRecordSize); }

int openPath(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens the data file only where the path names a regular file (or, with O_CREAT, makes one).
// A folder, a device, a pipe or a socket there is refused with EACCES before anything could be
// read from or written to it; the check after opening covers a swap in between, and
// O_NONBLOCK keeps such an open from waiting for a pipe's other end.
int openRegularFile(const std::string& path, int flags, mode_t mode = 0) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = EACCES;
        return -1;
    }
    const int fd = openPath(path, flags | O_NONBLOCK, mode);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A descriptor closed when it goes out of scope; a named temporary file is also removed,
// unless it was kept.
struct OwnedFile {
    int fd = -1;
    std::string unlinkPath;
    OwnedFile() = default;
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;
    ~OwnedFile() {
        if (fd >= 0) ::close(fd);
        if (!unlinkPath.empty()) ::unlink(unlinkPath.c_str());
    }
    int release() {
        unlinkPath.clear();
        return std::exchange(fd, -1);
    }
};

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

// Writes all `length` bytes at `offset`. A write that stops short is a full disk, whatever
// the error of the next attempt says (a file-size limit gives EFBIG there, for instance); only
// a write that could put down nothing at all reports its own error.
void writeAt(int fd, const unsigned char* buffer, std::size_t length, off_t offset) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t put = ::pwrite(fd, buffer + done, length - done, offset + static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR) continue;
            if (done > 0) failDiskFull();
            fail(errno);  // ENOSPC, EDQUOT: "Disk full"
        }
        if (put == 0) failDiskFull();
        done += static_cast<std::size_t>(put);
    }
}

// A command has not completed until its data is on the disk: a failed sync is a failed write.
void syncData(int fd) {
    while (::fdatasync(fd) != 0)
        if (errno != EINTR) fail(errno);
}

void syncAll(int fd) {
    while (::fsync(fd) != 0)
        if (errno != EINTR) fail(errno);
}

void cutAt(int fd, std::size_t records) {
    while (::ftruncate(fd, offsetOf(records)) != 0)
        if (errno != EINTR) fail(errno);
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

// Copies records [first, end) of `from` to `to`, starting at record `at` there.
void copyRecords(int from, std::size_t first, std::size_t end, int to, std::size_t at, unsigned char* buffer) {
    for (std::size_t i = first; i < end; i += kBlockRecords) {
        const std::size_t bytes = std::min(kBlockRecords, end - i) * kRecordSize;
        if (readAt(from, buffer, bytes, offsetOf(i)) < bytes) failReadPastEnd();
        writeAt(to, buffer, bytes, offsetOf(at + (i - first)));
    }
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Where the folder keeps us from making or renaming a file there, a delete moves the records
// in place instead.
bool folderRefuses(int err) { return err == EACCES || err == EPERM || err == EROFS || err == EBUSY; }

}  // namespace

ScenarioFile::ScenarioFile(std::string path) : path_(std::move(path)) {}

ScenarioFile::~ScenarioFile() { close(); }

void ScenarioFile::open() {
    close();
    int fd = openRegularFile(path_, O_RDWR);
    if (fd < 0) {
        if (errno != ENOENT) fail(errno, true);
        // Only a file that does not exist is created; O_EXCL also refuses to create the
        // target of a symbolic link.
        fd = openRegularFile(path_, O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            const int err = errno;
            if (err == ENOENT) throw Error("Invalid filename");  // a folder on the path is missing
            if (err != EEXIST) fail(err, true);
            // Another program created the file just now, or the name is a symbolic link that
            // leads nowhere ("File not found" then).
            fd = openRegularFile(path_, O_RDWR);
            if (fd < 0) fail(errno, true);
        }
    }
    fd_ = fd;
}

void ScenarioFile::openForReading() {
    close();
    const int fd = openRegularFile(path_, O_RDONLY);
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
    if (!sameFile(named, opened)) {
        close();
        fail(ENOENT);
    }
    return opened.st_size > 0 ? static_cast<std::size_t>(opened.st_size) : 0;
}

std::size_t ScenarioFile::recordCount() { return verifiedSize() / kRecordSize; }

std::size_t ScenarioFile::scannableCount() {
    const std::size_t count = recordCount();
    if (count > kMaxScannedRecords) failTooLarge();
    return count;
}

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
    syncData(fd_);
}

std::size_t ScenarioFile::append(const ScenarioRecord& record) {
    const std::size_t index = recordCount();
    const RecordBytes bytes = encodeRecord(record);
    writeAt(fd_, bytes.data(), kRecordSize, offsetOf(index));
    syncData(fd_);
    return index;
}

std::size_t ScenarioFile::appendAll(std::span<const ScenarioRecord> records) {
    const std::size_t index = recordCount();
    if (records.empty()) return index;
    if (records.size() > kIndexLimit - index) fail(EFBIG);
    std::vector<unsigned char> bytes(records.size() * kRecordSize);
    for (std::size_t i = 0; i < records.size(); ++i) encodeRecord(records[i], bytes.data() + i * kRecordSize);
    writeAt(fd_, bytes.data(), bytes.size(), offsetOf(index));
    syncData(fd_);
    return index;
}

void ScenarioFile::truncate(std::size_t records) {
    verifiedSize();
    if (records > kIndexLimit) fail(EFBIG);
    cutAt(fd_, records);
    syncData(fd_);
}

void ScenarioFile::remove(std::size_t index) {
    const std::size_t count = recordCount();
    if (index >= count) failReadPastEnd();
    if (count > kMaxScannedRecords) failTooLarge();
    // A file opened for reading only is not changed, whichever way the delete would go.
    if ((::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_RDONLY) fail(EBADF);
    if (!replaceWithout(index, count)) removeInPlace(index, count);
}

bool ScenarioFile::replaceWithout(std::size_t index, std::size_t count) {
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0) fail(errno);

    // Through a symbolic link the link's target is replaced, so the new file is made beside
    // the target, in the same file system.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path_.c_str(), nullptr), &std::free);
    if (!resolved) fail(errno);
    const std::string target = resolved.get();
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
    const std::string base = target.substr(slash + 1);

    const auto stillOurs = [&] {
        struct stat named {};
        return ::stat(target.c_str(), &named) == 0 && sameFile(named, opened);
    };
    if (!stillOurs()) {
        close();
        fail(ENOENT);
    }

    OwnedFile folderFd;
    folderFd.fd = openPath(folder, O_RDONLY | O_DIRECTORY);
    if (folderFd.fd < 0) {
        if (folderRefuses(errno)) return false;
        fail(errno);
    }

    // A hidden name with a random part that mkostemp makes unique: no user saves it, two
    // running copies never pick the same one, and nothing ever reads it as the data file.
    OwnedFile temp;
    std::string tempPath = folder + (folder == "/" ? "." : "/.") + base + ".tmp-XXXXXX";
    temp.fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (temp.fd < 0) {
        if (folderRefuses(errno)) return false;
        fail(errno);
    }
    temp.unlinkPath = tempPath;

    const auto buffer = blockBuffer(count);
    copyRecords(fd_, 0, index, temp.fd, 0, buffer.get());
    copyRecords(fd_, index + 1, count, temp.fd, index, buffer.get());

    // The new file keeps the old one's owner and group where this process may set them (a
    // change of owner clears the set-ID bits, so the mode comes after), and its mode bits.
    if (::fchown(temp.fd, opened.st_uid, opened.st_gid) != 0)
        (void)::fchown(temp.fd, static_cast<uid_t>(-1), opened.st_gid);
    if (::fchmod(temp.fd, opened.st_mode & 07777) != 0) fail(errno);
    syncAll(temp.fd);

    // Another program may have replaced or removed the file meanwhile: leave its file alone.
    if (!stillOurs()) {
        close();
        fail(ENOENT);
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        if (folderRefuses(errno)) return false;
        fail(errno);
    }
    // The new file is the data file now: go on with it, so that the next command's check
    // that the path still names the opened file holds.
    close();
    fd_ = temp.release();
    syncAll(folderFd.fd);
    return true;
}

void ScenarioFile::removeInPlace(std::size_t index, std::size_t count) {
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
    cutAt(fd_, count - 1);
    syncData(fd_);
}

std::vector<ScenarioRecord> ScenarioFile::records() {
    const std::size_t count = scannableCount();
    std::vector<ScenarioRecord> result;
    result.reserve(count);
    scanRecords(fd_, count, [&](std::size_t, const unsigned char* bytes) { result.push_back(decodeRecord(bytes)); });
    return result;
}

std::vector<std::string> ScenarioFile::names() {
    const std::size_t count = scannableCount();
    std::vector<std::string> result;
    result.reserve(count);
    scanRecords(fd_, count, [&](std::size_t, const unsigned char* bytes) { result.emplace_back(recordName(bytes)); });
    return result;
}

std::vector<std::size_t> ScenarioFile::find(std::string_view name) {
    const std::size_t count = scannableCount();
    std::vector<std::size_t> result;
    if (name.size() > kMaxNameLength) return result;
    scanRecords(fd_, count, [&](std::size_t index, const unsigned char* bytes) {
        if (recordName(bytes) == name) result.push_back(index);
    });
    return result;
}

}  // namespace gainwise
