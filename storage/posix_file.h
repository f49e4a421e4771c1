// Files through POSIX calls: descriptors, reading and writing at offsets, syncing, replacing a
// file whole through a hidden temporary file, and the small files the programs read whole (a risk
// setup, a market plan). The calls that change files or make them durable go through one narrow
// seam (FileSystemCalls), so that a test can record them and rebuild what a power cut at any of
// them could leave on the disk. No Qt here.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "model/model.h"

namespace gainwise {

// ---- the seam ------------------------------------------------------------------------------

// Every call by which storage creates, writes, truncates, syncs, renames, removes or closes a
// file: the calls a power cut can undo. Reading and stat calls go to the system directly. Each
// has the C library's contract (returns -1 and sets errno). The default forwards to the system.
class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual int mkostemp(char* pathTemplate, int flags);
    virtual ssize_t write(int fd, const void* bytes, std::size_t length);
    virtual ssize_t pwrite(int fd, const void* bytes, std::size_t length, off_t offset);
    virtual int ftruncate(int fd, off_t length);
    virtual int fsync(int fd);
    virtual int fdatasync(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    virtual int close(int fd);
};

// The calls in use: the system's unless a test installed others.
FileSystemCalls& fileSystem();
// Installs `calls` (nullptr: the system's again) and returns what was installed before. For
// tests; not for use while another thread is in storage.
FileSystemCalls* installFileSystem(FileSystemCalls* calls);

// ---- stopping ------------------------------------------------------------------------------

// What a long write asks between its steps; true: stop, leaving the file as it was.
using StopRequest = std::function<bool()>;

// Thrown when a StopRequest stopped a write: nothing was written.
class Stopped : public Error {
public:
    using Error::Error;
};

// The process's interruption (Ctrl+C, SIGTERM), asked whenever a call that waits is interrupted by
// a signal (EINTR): when it says true, the call is not tried again and Stopped is thrown. Unset,
// an interrupted call is always tried again. gainwise-cli sets it; the window never does.
void setInterruption(StopRequest interrupted);
// Throws Stopped when the interruption says so (the call was interrupted: EINTR).
void stopIfInterrupted();

// ---- errors --------------------------------------------------------------------------------

// The message the user sees for a failed file call: "File not found", "Invalid filename", "Too
// many open files", "File access denied", "Disk full" or "I/O error <errno>". `opening`: the call
// named a file (EINVAL then means a bad name).
std::string fileMessage(int err, bool opening = false);
[[noreturn]] void throwFileError(int err, bool opening = false);

// ---- descriptors ---------------------------------------------------------------------------

// A descriptor closed when it goes out of scope; a named temporary file is also removed, unless
// it was kept (release()).
class OwnedFile {
public:
    OwnedFile() = default;
    explicit OwnedFile(int fd) : fd_(fd) {}
    ~OwnedFile();
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;

    int get() const { return fd_; }
    void reset(int fd);
    void removeOnClose(std::string path) { unlinkPath_ = std::move(path); }
    void keep() { unlinkPath_.clear(); }
    int release() {
        keep();
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
    std::string unlinkPath_;
};

// open() through the seam, with O_CLOEXEC and O_NOCTTY, tried again when a signal interrupts it
// (see setInterruption).
int openPath(const std::string& path, int flags, mode_t mode = 0);
// Opens only where the path names a regular file (or, with O_CREAT, makes one): a folder, a
// device, a pipe or a socket there gives EACCES before anything could be read from or written to
// it, and no open waits for a pipe's other end.
int openRegularFile(const std::string& path, int flags, mode_t mode = 0);
void closeFile(int fd) noexcept;

// Reads up to `length` bytes at `offset`; fewer only at the end of the file.
std::size_t readAt(int fd, unsigned char* buffer, std::size_t length, off_t offset);
// Writes all `length` bytes at `offset` (negative: where the descriptor stands, for a pipe or a
// terminal). A write that stops short is "Disk full", whatever the next attempt's error says (a
// file-size limit gives EFBIG there, for instance); only a write that could put down nothing at
// all reports its own error.
void writeAt(int fd, const unsigned char* buffer, std::size_t length, off_t offset);
// A command has not completed until its data is on the disk: a failed sync is a failed write.
void syncData(int fd);
void syncAll(int fd);
void truncateAt(int fd, off_t length);

// The path with every symbolic link followed (the file must exist).
std::string resolvedPath(const std::string& path);
// Where a name leads: the path with every symbolic link followed, also when the last link leads
// to a name with no file yet.
std::string followedLinks(std::string path);
// The folder of a path ("." for a bare name) and the name within it.
std::string folderOf(const std::string& path);
std::string baseNameOf(const std::string& path);

// The mode of a new file: 0666 less the umask.
mode_t newFileMode();

// Where the folder keeps us from making or renaming a file there.
bool folderRefuses(int err);

// ---- replacing a file whole ------------------------------------------------------------------

// A new file beside `target` (a path with links followed) under a hidden name with a random part,
// ".<name>.tmp-XXXXXX", that no user saves and no two processes pick alike; it is renamed over
// the target once whole and synced, or removed when this object goes before that.
class ReplacementFile {
public:
    explicit ReplacementFile(std::string target);

    // Makes the file; false, with nothing made, where the folder refuses new files. Other
    // failures throw the file error.
    bool create();
    int fd() const { return file_.get(); }
    const std::string& path() const { return path_; }

    // The target's owner and group where this process may set them (a change of owner clears the
    // set-ID bits, so the mode comes after), then its mode bits.
    void takeOwnerAndMode(uid_t owner, gid_t group, mode_t mode);
    void takeMode(mode_t mode);
    // Syncs the new file and renames it over the target. False, with the target untouched, where
    // the folder refuses the rename. `beforeRename` runs after the sync and may still throw. After
    // the rename the descriptor stays open for the caller (releaseFd()).
    bool commit(const std::function<void()>& beforeRename = {});
    int releaseFd() { return file_.release(); }
    // Syncs the folder, so that the rename outlasts a power cut.
    void syncFolder() { syncAll(folderFd_.get()); }

private:
    std::string target_, folder_, path_;
    OwnedFile folderFd_, file_;
};

// Removes every file that a ReplacementFile of `target` would have made (".<name>.tmp-" and six
// characters beside it): for a caller that knows none can be in use, as the data file's writer
// under the writers' lock knows that the ones it finds were left by a process that was killed.
void removeLeftReplacements(const std::string& target);

// Syncs the folder of `path`, so that a file made there outlasts a power cut. A folder that cannot
// be opened for reading is passed over.
void syncFolderOf(const std::string& path);

// Receives the pieces of a file being written, in order.
using ByteSink = std::function<void(std::string_view bytes)>;

// Writes `bytes` as the whole of the file at `path`, for an export. A regular file or a name
// with no file (symbolic links followed) gets a hidden temporary file in its folder, synced and
// renamed over it, with the old file's mode (or 0666 less the umask): a failure leaves the
// previous file whole. A regular file this user may not write (0444) is refused with "File
// access denied", as cp refuses it. Anything else, such as a named pipe, a terminal or
// /dev/stdout, is written directly. Throws gainwise::Error with the file's message. `stop` is asked just before
// the rename; when it says true, the temporary file goes, Stopped is thrown and the file is as
// it was.
void writeWholeFile(const std::string& path, std::string_view bytes, const StopRequest& stop = {});
// The same with the bytes made piece by piece: `produce` hands each piece to the sink it is given,
// and may throw (a replaced file is then as it was).
void writeWholeFileFrom(const std::string& path, const std::function<void(const ByteSink&)>& produce,
                        const StopRequest& stop = {});

// ---- small files read whole ------------------------------------------------------------------

// The size bound of a setup or a plan: a file larger than this is refused unread.
inline constexpr std::size_t kMaxSetupBytes = std::size_t{1} << 20;

// The whole of the file at `path` (named in messages as quotedPart names outside text). Throws
// gainwise::Error "Cannot read <path>: <reason>" when it
// cannot be opened or read, and "<path> is larger than <bound>; it was not read" when it holds
// more than `maxBytes` bytes: a regular file is refused by its size before any of it is read,
// anything else (a pipe, a device) once more than `maxBytes` bytes have come.
std::string readWholeFile(const std::string& path, std::size_t maxBytes);

// Whether both paths name one existing file (symbolic links followed).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace gainwise
