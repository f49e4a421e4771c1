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
    case ENOENT:
    case ESTALE: return kFileNotFoundMessage;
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

// Writes all `length` bytes at `offset` (negative: where the descriptor stands). A write that stops short is a full disk, whatever
// the error of the next attempt says (a file-size limit gives EFBIG there, for instance); only
// a write that could put down nothing at all reports its own error.
void writeAt(int fd, const unsigned char* buffer, std::size_t length, off_t offset) {
    std::size_t done = 0;
    while (done < length) {
        // A negative offset: where the descriptor stands (a pipe or a terminal has no offsets).
        const ssize_t put = offset < 0 ? ::write(fd, buffer + done, length - done)
                                       : ::pwrite(fd, buffer + done, length - done, offset + static_cast<off_t>(done));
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

// The path with every symbolic link followed: the file a delete or an import replaces, beside
// which its temporary file and the lock file lie.
std::string resolvedPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) fail(errno == ENOTDIR ? ENOENT : errno);
    return resolved.get();
}

// A data file's records each start with a name length of 0 to 30; a text, an image or any other
// file almost surely has a record starting with a larger byte.
void checkNameLengths(const unsigned char* bytes, std::size_t length, const std::string& path) {
    for (std::size_t at = 0; at < length; at += kRecordSize)
        if (bytes[at] > kMaxNameLength) throw Error("Not a data file: " + path);
}

// Where the folder keeps us from making or renaming a file there, a delete moves the records
// in place instead.
bool folderRefuses(int err) { return err == EACCES || err == EPERM || err == EROFS || err == EBUSY; }

}  // namespace

std::string capMessage(std::size_t held, std::size_t adding) {
    return "The data file holds " + std::to_string(held) + (held == 1 ? " scenario; " : " scenarios; ") +
           std::to_string(adding) + " more would pass the limit of " + std::to_string(kMaxScannedRecords);
}

namespace {

// Where a name leads: the path with every symbolic link followed, also when the last link
// leads to a name with no file yet.
std::string followedLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        char target[4096];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0) return path;
        const std::string link(target, static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        path = link.starts_with('/') || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    fail(ELOOP, true);
}

}  // namespace

void writeWholeFile(const std::string& path, std::string_view bytes, const StopRequest& stop) {
    const bool standardOutput = path == "/dev/stdout" || path.starts_with("/dev/fd/") || path.starts_with("/proc/");
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (standardOutput || (exists && !S_ISREG(info.st_mode))) {
        if (exists && S_ISDIR(info.st_mode)) fail(EISDIR, true);
        OwnedFile out;
        out.fd = openPath(path, O_WRONLY | O_TRUNC);
        if (out.fd < 0) fail(errno, true);
        writeAt(out.fd, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), -1);
        return;
    }
    const std::string target = followedLinks(path);
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    OwnedFile temp;
    std::string tempPath = folder + (folder == "/" ? "." : "/.") + base + ".tmp-XXXXXX";
    temp.fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (temp.fd < 0) fail(errno == ENOENT ? ENOTDIR : errno, true);
    temp.unlinkPath = tempPath;
    writeAt(temp.fd, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0);
    mode_t mode;
    if (exists) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(temp.fd, mode) != 0) fail(errno);
    syncAll(temp.fd);
    if (stop && stop()) throw Stopped("Stopped");
    if (::rename(tempPath.c_str(), target.c_str()) != 0) fail(errno, true);
    temp.unlinkPath.clear();
    OwnedFile folderFd;
    folderFd.fd = openPath(folder, O_RDONLY | O_DIRECTORY);
    if (folderFd.fd >= 0) syncAll(folderFd.fd);
}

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

void ScenarioFile::followPath() {
    if (fd_ < 0) fail(kNotOpen);
    if (namesPath()) return;
    struct stat named {};
    if (::stat(path_.c_str(), &named) != 0) {
        const int err = errno;
        close();
        fail(err == ENOTDIR ? ENOENT : err, true);
    }
    // Another program replaced the file: go on with the one the path names now.
    const int fd = openRegularFile(path_, ::fcntl(fd_, F_GETFL) & O_ACCMODE);
    if (fd < 0) {
        const int err = errno;
        close();
        fail(err, true);
    }
    ::close(fd_);
    fd_ = fd;
}

bool ScenarioFile::namesPath() const {
    struct stat opened {
    }, named{};
    return ::fstat(fd_, &opened) == 0 && opened.st_nlink > 0 && ::stat(path_.c_str(), &named) == 0 &&
           sameFile(named, opened);
}

std::size_t ScenarioFile::verifiedSize() {
    followPath();
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0) fail(errno);
    return opened.st_size > 0 ? static_cast<std::size_t>(opened.st_size) : 0;
}

ScenarioFile::FileState ScenarioFile::currentState() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return {};
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

template <class Write>
auto ScenarioFile::locked(Write&& write) {
    followPath();
    WriterLock lock(path_, resolvedPath(path_), wait_);
    for (;;) {
        followPath();
        lock.lockData(fd_);
        // The data file's lock alone does not keep a writer that holds the lock file from
        // replacing the file while we waited for it: then take the new file's lock.
        if (namesPath()) break;
        WriterLock::unlockData(fd_);
    }
    // After a replacement fd_ is the new file, which holds no lock; the old opening is closed.
    struct Unlock {
        const int& fd;
        ~Unlock() { WriterLock::unlockData(fd); }
    } unlock{fd_};
    return write();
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
    locked([&] {
        verifiedSize();
        if (index > kIndexLimit) fail(EFBIG);
        const RecordBytes bytes = encodeRecord(record);
        writeAt(fd_, bytes.data(), kRecordSize, offsetOf(index));
        syncData(fd_);
    });
}

std::size_t ScenarioFile::append(const ScenarioRecord& record) {
    return appendAll(std::span<const ScenarioRecord>(&record, 1));
}

std::size_t ScenarioFile::appendAll(std::span<const ScenarioRecord> records) {
    return locked([&] {
        const std::size_t index = recordCount();
        if (records.empty()) return index;
        if (index > kMaxScannedRecords || records.size() > kMaxScannedRecords - index)
            throw Error(capMessage(index, records.size()));
        std::vector<unsigned char> bytes(records.size() * kRecordSize);
        for (std::size_t i = 0; i < records.size(); ++i) encodeRecord(records[i], bytes.data() + i * kRecordSize);
        writeAt(fd_, bytes.data(), bytes.size(), offsetOf(index));
        syncData(fd_);
        return index;
    });
}

std::size_t ScenarioFile::importAll(std::span<const ScenarioRecord> records, const StopRequest& stop) {
    const auto stopHere = [&] {
        if (stop && stop()) throw Stopped("Stopped");
    };
    // A user who may not write the data file must not replace it through the folder.
    if (fd_ >= 0 && (::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_RDONLY) fail(EBADF);
    return locked([&] {
        const std::size_t size = verifiedSize();
        const std::size_t count = size / kRecordSize;
        if (count > kMaxScannedRecords || records.size() > kMaxScannedRecords - count)
            throw Error(capMessage(count, records.size()));
        const bool replaced = replaceWith(
            [&](int temp) {
                // The old whole records, each checked to be a record, and the trailing partial
                // one checked too but not copied.
                const auto buffer = blockBuffer(std::max<std::size_t>({count, records.size(), 1}));
                for (std::size_t i = 0; i < count; i += kBlockRecords) {
                    stopHere();
                    const std::size_t bytes = std::min(kBlockRecords, count - i) * kRecordSize;
                    if (readAt(fd_, buffer.get(), bytes, offsetOf(i)) < bytes) failReadPastEnd();
                    checkNameLengths(buffer.get(), bytes, path_);
                    writeAt(temp, buffer.get(), bytes, offsetOf(i));
                }
                const std::size_t tail = readAt(fd_, buffer.get(), kRecordSize - 1, offsetOf(count));
                checkNameLengths(buffer.get(), tail, path_);
                for (std::size_t i = 0; i < records.size(); i += kBlockRecords) {
                    stopHere();
                    const std::size_t n = std::min(kBlockRecords, records.size() - i);
                    for (std::size_t k = 0; k < n; ++k) encodeRecord(records[i + k], buffer.get() + k * kRecordSize);
                    writeAt(temp, buffer.get(), n * kRecordSize, offsetOf(count + i));
                }
            },
            stopHere);
        if (!replaced) fail(EACCES);
        return count;
    });
}

void ScenarioFile::truncate(std::size_t records) {
    locked([&] {
        verifiedSize();
        if (records > kIndexLimit) fail(EFBIG);
        cutAt(fd_, records);
        syncData(fd_);
    });
}

bool ScenarioFile::remove(std::size_t index) {
    // The rank of `index` among the last find()'s matches, when it came from there.
    const auto found = std::find(foundIndices_.begin(), foundIndices_.end(), index);
    const std::size_t rank = static_cast<std::size_t>(found - foundIndices_.begin());
    const bool fromFind = found != foundIndices_.end();
    const FileState foundIn = foundIn_;
    // A file opened for reading only is not changed, whichever way the delete would go.
    if (fd_ >= 0 && (::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_RDONLY) fail(EBADF);
    return locked([&] {
        const std::size_t count = recordCount();
        if (count > kMaxScannedRecords) failTooLarge();
        std::size_t doomed = index;
        const FileState now = currentState();
        if (fromFind &&
            (now.device != foundIn.device || now.inode != foundIn.inode || now.size != foundIn.size ||
             now.modified.tv_sec != foundIn.modified.tv_sec || now.modified.tv_nsec != foundIn.modified.tv_nsec)) {
            const std::vector<std::size_t> matches = find(std::string(foundName_));
            if (rank >= matches.size()) return false;
            doomed = matches[rank];
        }
        if (doomed >= count) failReadPastEnd();
        const bool replaced = replaceWith([&](int temp) {
            const auto buffer = blockBuffer(count);
            copyRecords(fd_, 0, doomed, temp, 0, buffer.get());
            copyRecords(fd_, doomed + 1, count, temp, doomed, buffer.get());
        });
        if (!replaced) removeInPlace(doomed, count);
        foundIndices_.clear();
        return true;
    });
}

bool ScenarioFile::replaceWith(const std::function<void(int tempFd)>& fill, const std::function<void()>& beforeRename) {
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0) fail(errno);

    // Through a symbolic link the link's target is replaced, so the new file is made beside
    // the target, in the same file system.
    const std::string target = resolvedPath(path_);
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

    fill(temp.fd);

    // The new file keeps the old one's owner and group where this process may set them (a
    // change of owner clears the set-ID bits, so the mode comes after), and its mode bits.
    if (::fchown(temp.fd, opened.st_uid, opened.st_gid) != 0)
        (void)::fchown(temp.fd, static_cast<uid_t>(-1), opened.st_gid);
    if (::fchmod(temp.fd, opened.st_mode & 07777) != 0) fail(errno);
    syncAll(temp.fd);
    if (beforeRename) beforeRename();

    // A program that takes no lock may have replaced or removed the file meanwhile: leave its
    // file alone.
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
    foundIndices_.clear();
    if (name.size() > kMaxNameLength) return result;
    const FileState state = currentState();
    scanRecords(fd_, count, [&](std::size_t index, const unsigned char* bytes) {
        if (recordName(bytes) == name) result.push_back(index);
    });
    foundName_ = name;
    foundIndices_ = result;
    foundIn_ = state;
    return result;
}

}  // namespace gainwise
