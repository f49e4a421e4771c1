// One writer at a time for a data file, across the window and any number of gainwise-cli
// processes. No Qt here.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace gainwise {

// How often a writer that finds the lock held tries again.
inline constexpr std::chrono::milliseconds kLockPoll{50};
// How long a writer waits when nobody says otherwise (gainwise-cli's --wait default too).
inline constexpr std::chrono::seconds kDefaultLockWait{10};

// Called about every 50 ms while another writer holds the lock, with the time waited so far;
// returns false to give up. The window shows a busy cursor from the first call and, past 2 s,
// a message with Cancel; the command line waits up to --wait seconds.
using LockWait = std::function<bool(std::chrono::milliseconds waited)>;

// Gives up once `limit` has passed (zero: at the first call).
LockWait waitAtMost(std::chrono::milliseconds limit);

// "Data file busy: <path>", the message of a writer that gave up waiting.
std::string busyMessage(const std::string& dataPath);

// The lock file of a data file: ".<name>.lock" beside the file a symbolic link leads to, where
// a delete puts its temporary file too. It is empty, made with mode 0666 less the umask, and
// never removed. `resolvedDataPath` is the data file's path with every link followed.
std::string lockFilePath(const std::string& resolvedDataPath);

// The exclusive lock of one data file, held from construction until destruction: flock on the
// lock file, then flock on the data file's own opening (lockData). flock locks belong to an
// opening, not to the process, so no other descriptor's close ever drops them, and two openings
// in one process exclude each other as two processes do.
//
// Where the lock file cannot be made or opened (a folder that refuses new files), only the data
// file's lock is taken: without a writable folder no writer can replace the data file, so that
// lock alone keeps every writer out. Every writer takes the data file's lock, so a writer of
// either kind excludes writers of the other.
//
// Waiting: each lock is tried without blocking; while it is held, `wait` is called about every
// 50 ms with the total time waited, and when it returns false the constructor (or lockData)
// throws gainwise::Error with busyMessage(dataPath).
class WriterLock {
public:
    // `dataPath` as the user named it (for the message); `resolvedDataPath` with links followed.
    WriterLock(std::string dataPath, const std::string& resolvedDataPath, LockWait wait);
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    // Takes flock(LOCK_EX) on the data file's descriptor, waiting as above. The lock lasts until
    // unlockData(fd) or until every descriptor of that opening is closed.
    void lockData(int dataFd);
    static void unlockData(int dataFd) noexcept;

    bool hasLockFile() const { return lockFd_ >= 0; }

private:
    void take(int fd);

    std::string dataPath_;
    LockWait wait_;
    std::chrono::steady_clock::time_point start_;
    int lockFd_ = -1;
};

}  // namespace gainwise
