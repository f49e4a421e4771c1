#include "storage/scenario_file.h"

#include "model/message_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace gainwise {
namespace {

// Listing, searching and deleting move whole records in blocks of about 1 MiB (1,048,600 bytes).
constexpr std::size_t kBlockRecords = 7490;

// Past this index a record's offset does not fit in off_t.
constexpr std::size_t kIndexLimit = static_cast<std::size_t>(std::numeric_limits<off_t>::max()) / kRecordSize - 1;

constexpr int kNotOpen = 103;

[[noreturn]] void fail(int err, bool opening = false) { throwFileError(err, opening); }
[[noreturn]] void failReadPastEnd() { throw Error("Read beyond end of file"); }
[[noreturn]] void failTooLarge() { throw Error(kTooLargeMessage); }

off_t offsetOf(std::size_t index) { return static_cast<off_t>(index * kRecordSize); }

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

// A data file's records each start with a name length of 0 to 30; a text, an image or any other
// file almost surely has a record starting with a larger byte.
void checkNameLengths(const unsigned char* bytes, std::size_t length, const std::string& path) {
    for (std::size_t at = 0; at < length; at += kRecordSize)
        if (bytes[at] > kMaxNameLength) throw Error("Not a data file: " + quotedPart(path));
}

// Refuses, before anything is written, a file of `size` bytes that is not a data file: one whose
// records, whole or the partial last one, do not all start with a name length of 0 to 30.
void checkDataFile(int fd, std::size_t size, const std::string& path) {
    const std::size_t count = size / kRecordSize;
    if (count > 0) {
        const auto buffer = blockBuffer(count);
        for (std::size_t first = 0; first < count; first += kBlockRecords) {
            const std::size_t bytes = std::min(kBlockRecords, count - first) * kRecordSize;
            checkNameLengths(buffer.get(), readAt(fd, buffer.get(), bytes, offsetOf(first)), path);
        }
    }
    unsigned char lead;
    if (size % kRecordSize != 0) checkNameLengths(&lead, readAt(fd, &lead, 1, offsetOf(count)), path);
}

}  // namespace

std::string capMessage(std::size_t held, std::size_t adding) {
    return "The data file holds " + std::to_string(held) + (held == 1 ? " scenario; " : " scenarios; ") +
           std::to_string(adding) + " more would pass the limit of " + std::to_string(kMaxScannedRecords);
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
        } else {
            // The new name on the disk before any SAVE into the file can say it is done: else a
            // power cut could take the file, and the saved records with it.
            OwnedFile made(fd);
            syncFolderOf(path_);
            fd = made.release();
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
    closeFile(fd_);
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
    closeFile(fd_);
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
    const std::string target = resolvedPath(path_);
    WriterLock lock(path_, target, wait_);
    for (;;) {
        followPath();
        lock.lockData(fd_);
        // The data file's lock alone does not keep a writer that holds the lock file from
        // replacing the file while we waited for it: then take the new file's lock.
        if (namesPath()) break;
        WriterLock::unlockData(fd_);
    }
    // Only the holder of both locks makes a temporary file beside the data file, so any found now
    // was left by a writer that was killed or lost its power.
    if (lock.hasLockFile()) removeLeftReplacements(target);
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
        checkDataFile(fd_, verifiedSize(), path_);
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
        const std::size_t size = verifiedSize(), index = size / kRecordSize;
        if (records.empty()) return index;
        if (index > kMaxScannedRecords || records.size() > kMaxScannedRecords - index)
            throw Error(capMessage(index, records.size()));
        checkDataFile(fd_, size, path_);
        std::vector<unsigned char> bytes(records.size() * kRecordSize);
        for (std::size_t i = 0; i < records.size(); ++i) encodeRecord(records[i], bytes.data() + i * kRecordSize);
        writeAt(fd_, bytes.data(), bytes.size(), offsetOf(index));
        syncData(fd_);
        return index;
    });
}

std::size_t ScenarioFile::importAll(std::span<const ScenarioRecord> records, const StopRequest& stop) {
    return importRecords(
        records.size(),
        [&](std::size_t first, std::size_t n, unsigned char* out) {
            for (std::size_t k = 0; k < n; ++k) encodeRecord(records[first + k], out + k * kRecordSize);
        },
        stop);
}

void ScenarioFile::writeNewRecords(int to, std::size_t at, std::size_t count, const EncodeBlock& encode,
                                   const StopRequest& stop) {
    const auto buffer = blockBuffer(std::max<std::size_t>(count, 1));
    for (std::size_t i = 0; i < count; i += kBlockRecords) {
        if (stop && stop()) throw Stopped("Stopped");
        const std::size_t n = std::min(kBlockRecords, count - i);
        encode(i, n, buffer.get());
        writeAt(to, buffer.get(), n * kRecordSize, offsetOf(at + i));
    }
}

std::size_t ScenarioFile::importRecords(std::size_t newCount, const EncodeBlock& encode, const StopRequest& stop) {
    const auto stopHere = [&] {
        if (stop && stop()) throw Stopped("Stopped");
    };
    if (fd_ < 0) {
        const int fd = openRegularFile(path_, O_RDWR);
        if (fd < 0 && errno != ENOENT) fail(errno, true);
        if (fd < 0) {
            if (const std::optional<std::size_t> made = importIntoNewFile(newCount, encode, stop)) return *made;
            open();  // another writer made the file meanwhile, or no lock file can be had here
        } else {
            fd_ = fd;
        }
    }
    // A user who may not write the data file must not replace it through the folder.
    if ((::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_RDONLY) fail(EBADF);
    return locked([&] {
        const std::size_t size = verifiedSize();
        const std::size_t count = size / kRecordSize;
        if (count > kMaxScannedRecords || newCount > kMaxScannedRecords - count)
            throw Error(capMessage(count, newCount));
        const bool replaced = replaceWith(
            [&](int temp) {
                // The old whole records, each checked to be a record, and the trailing partial
                // one checked too but not copied.
                const auto buffer = blockBuffer(std::max<std::size_t>(count, 1));
                for (std::size_t i = 0; i < count; i += kBlockRecords) {
                    stopHere();
                    const std::size_t bytes = std::min(kBlockRecords, count - i) * kRecordSize;
                    if (readAt(fd_, buffer.get(), bytes, offsetOf(i)) < bytes) failReadPastEnd();
                    checkNameLengths(buffer.get(), bytes, path_);
                    writeAt(temp, buffer.get(), bytes, offsetOf(i));
                }
                const std::size_t tail = readAt(fd_, buffer.get(), kRecordSize - 1, offsetOf(count));
                checkNameLengths(buffer.get(), tail, path_);
                writeNewRecords(temp, count, newCount, encode, stop);
            },
            stopHere);
        if (!replaced) fail(EACCES);
        return count;
    });
}

std::optional<std::size_t> ScenarioFile::importIntoNewFile(std::size_t newCount, const EncodeBlock& encode,
                                                           const StopRequest& stop) {
    const std::string target = followedLinks(path_);
    const WriterLock lock(path_, target, wait_);
    struct stat existing {};
    // Without a lock file the folder takes no new file anyway; a file made meanwhile is imported
    // into as any other.
    if (!lock.hasLockFile() || ::lstat(target.c_str(), &existing) == 0) return std::nullopt;
    removeLeftReplacements(target);
    if (newCount > kMaxScannedRecords) throw Error(capMessage(0, newCount));
    ReplacementFile replacement(target);
    if (!replacement.create()) fail(EACCES);
    writeNewRecords(replacement.fd(), 0, newCount, encode, stop);
    replacement.takeMode(newFileMode());
    if (!replacement.commit([&] {
            if (stop && stop()) throw Stopped("Stopped");
        }))
        fail(EACCES);
    close();
    fd_ = replacement.releaseFd();
    replacement.syncFolder();
    return 0;
}

void ScenarioFile::truncate(std::size_t records) {
    locked([&] {
        checkDataFile(fd_, verifiedSize(), path_);
        if (records > kIndexLimit) fail(EFBIG);
        truncateAt(fd_, offsetOf(records));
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
        const std::size_t size = verifiedSize(), count = size / kRecordSize;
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
        checkDataFile(fd_, size, path_);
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
    const auto stillOurs = [&] {
        struct stat named {};
        return ::stat(target.c_str(), &named) == 0 && sameFile(named, opened);
    };
    if (!stillOurs()) {
        close();
        fail(ENOENT);
    }

    ReplacementFile replacement(target);
    if (!replacement.create()) return false;
    fill(replacement.fd());
    replacement.takeOwnerAndMode(opened.st_uid, opened.st_gid, opened.st_mode);
    const bool renamed = replacement.commit([&] {
        if (beforeRename) beforeRename();
        // A program that takes no lock may have replaced or removed the file meanwhile: leave its
        // file alone.
        if (!stillOurs()) {
            close();
            fail(ENOENT);
        }
    });
    if (!renamed) return false;
    // The new file is the data file now: go on with it, so that the next command's check
    // that the path still names the opened file holds.
    close();
    fd_ = replacement.releaseFd();
    replacement.syncFolder();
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
    truncateAt(fd_, offsetOf(count - 1));
    syncData(fd_);
}

std::vector<ScenarioRecord> ScenarioFile::records() {
    const std::size_t count = scannableCount();
    std::vector<ScenarioRecord> result;
    result.reserve(count);
    scanRecords(fd_, count, [&](std::size_t, const unsigned char* bytes) { result.push_back(decodeRecord(bytes)); });
    return result;
}

void ScenarioFile::forEachRecord(const std::function<void(const ScenarioRecord&)>& onRecord) {
    const std::size_t count = scannableCount();
    scanRecords(fd_, count, [&](std::size_t, const unsigned char* bytes) { onRecord(decodeRecord(bytes)); });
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
