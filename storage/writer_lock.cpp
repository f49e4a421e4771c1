#include "storage/writer_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "model/message_text.h"
#include "model/model.h"
#include "storage/posix_file.h"

namespace gainwise {
namespace {

// Errors that mean the lock file cannot be had here, as opposed to a fault of the system.
bool lockFileUnavailable(int err) {
    return err == EACCES || err == EPERM || err == EROFS || err == ELOOP || err == ENOENT || err == ENOTDIR ||
           err == EISDIR || err == ENXIO || err == ENOLCK || err == EOPNOTSUPP;
}

}  // namespace

LockWait waitAtMost(std::chrono::milliseconds limit) {
    return [limit](std::chrono::milliseconds waited) { return waited < limit; };
}

std::string busyMessage(const std::string& dataPath) { return "Data file busy: " + quotedPart(dataPath); }

std::string lockFilePath(const std::string& resolvedDataPath) {
    const std::size_t slash = resolvedDataPath.rfind('/');
    if (slash == std::string::npos) return "." + resolvedDataPath + ".lock";
    return resolvedDataPath.substr(0, slash + 1) + "." + resolvedDataPath.substr(slash + 1) + ".lock";
}

WriterLock::WriterLock(std::string dataPath, const std::string& resolvedDataPath, LockWait wait)
    : dataPath_(std::move(dataPath)), wait_(std::move(wait)), start_(std::chrono::steady_clock::now()) {
    // Read-only is enough for flock, so a lock file another user made can serve this one too.
    // O_NOFOLLOW: a link planted at the name never makes us create a file elsewhere;
    // O_NONBLOCK: a pipe planted there never holds the open.
    const std::string path = lockFilePath(resolvedDataPath);
    const int fd = openPath(path, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        if (lockFileUnavailable(errno)) return;  // the data file's lock alone
        throw Error(errno == EMFILE || errno == ENFILE ? "Too many open files" : "I/O error " + std::to_string(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        closeFile(fd);
        return;
    }
    try {
        take(fd);
    } catch (...) {
        closeFile(fd);
        throw;
    }
    lockFd_ = fd;
}

WriterLock::~WriterLock() {
    closeFile(lockFd_);  // closing the only descriptor of the opening releases it
}

void WriterLock::lockData(int dataFd) { take(dataFd); }

void WriterLock::unlockData(int dataFd) noexcept {
    if (dataFd >= 0) ::flock(dataFd, LOCK_UN);
}

void WriterLock::take(int fd) {
    using namespace std::chrono;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) {
            if (err == ENOLCK || err == EOPNOTSUPP) return;  // a file system without locks: nothing to wait for
            throw Error("I/O error " + std::to_string(err));
        }
        if (!wait_ || !wait_(duration_cast<milliseconds>(steady_clock::now() - start_)))
            throw Error(busyMessage(dataPath_));
        std::this_thread::sleep_for(kLockPoll);
    }
}

}  // namespace gainwise
