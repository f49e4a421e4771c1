/*
 * Reads, writes, syncs and replaces files through POSIX calls, turning most failures into short
 * messages thrown as Error. Calls that change a file go through the object behind fileSystem(),
 * while stat, read and permission calls go straight to the system. An export runs through
 * writeWholeFileFrom: it finds the real target, has a ReplacementFile make a temporary file, feeds
 * the pieces to writeAt, sets the mode, then syncs, renames and syncs the folder. The installed
 * calls and the interruption callback are process-wide state that these functions share.
 */
#include "storage/posix_file.h"

#include "model/message_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace gainwise {

// ---- the seam ------------------------------------------------------------------------------

int FileSystemCalls::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int FileSystemCalls::mkostemp(char* pathTemplate, int flags) { return ::mkostemp(pathTemplate, flags); }
ssize_t FileSystemCalls::write(int fd, const void* bytes, std::size_t length) { return ::write(fd, bytes, length); }
ssize_t FileSystemCalls::pwrite(int fd, const void* bytes, std::size_t length, off_t offset) {
    return ::pwrite(fd, bytes, length, offset);
}
int FileSystemCalls::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int FileSystemCalls::fsync(int fd) { return ::fsync(fd); }
int FileSystemCalls::fdatasync(int fd) { return ::fdatasync(fd); }
int FileSystemCalls::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileSystemCalls::unlink(const char* path) { return ::unlink(path); }
int FileSystemCalls::close(int fd) { return ::close(fd); }

namespace {

FileSystemCalls systemCalls;
// Never null, because installFileSystem swaps nullptr for &systemCalls; fileSystem() relies on
// that when it dereferences the pointer unchecked.
FileSystemCalls* installedCalls = &systemCalls;

// A function-local static is built on first use, so a caller running during static initialisation
// still finds a valid, empty request.
StopRequest& interruption() {
    static StopRequest request;
    return request;
}

// After EINTR: true to try the call again; throws Stopped when the process was told to stop.
bool tryAgainAfter(int err) {
    // Returning false makes no call that could change errno, so callers go on to report the
    // original error from it.
    if (err != EINTR) return false;
    stopIfInterrupted();
    return true;
}

}  // namespace

FileSystemCalls& fileSystem() { return *installedCalls; }

// The returned pointer can be passed back later to restore the earlier calls, including when it is
// &systemCalls.
FileSystemCalls* installFileSystem(FileSystemCalls* calls) {
    return std::exchange(installedCalls, calls ? calls : &systemCalls);
}

// ---- stopping ------------------------------------------------------------------------------

void setInterruption(StopRequest interrupted) { interruption() = std::move(interrupted); }

void stopIfInterrupted() {
    // The emptiness test comes first because calling an empty std::function throws
    // std::bad_function_call.
    if (interruption() && interruption()()) throw Stopped("Stopped");
}

// ---- errors --------------------------------------------------------------------------------

std::string fileMessage(int err, bool opening) {
    switch (err) {
    case ENOENT:
    case ESTALE: return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return "Invalid filename";
    case EINVAL:
        // Without `opening`, EINVAL falls to the numbered message: on Linux, fileMessage(EINVAL)
        // gives "I/O error 22".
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

void throwFileError(int err, bool opening) { throw Error(fileMessage(err, opening)); }

// ---- descriptors ---------------------------------------------------------------------------

OwnedFile::~OwnedFile() { reset(-1); }

// Drops the old descriptor and any file due for removal before taking the new one. It also clears
// the removal path, so removeOnClose must be called after reset, as create() does.
void OwnedFile::reset(int fd) {
    if (fd_ >= 0) closeFile(fd_);
    if (!unlinkPath_.empty()) fileSystem().unlink(unlinkPath_.c_str());
    unlinkPath_.clear();
    fd_ = fd;
}

int openPath(const std::string& path, int flags, mode_t mode) {
    for (;;) {
        // O_CLOEXEC keeps the descriptor out of programs started with exec; O_NOCTTY keeps an
        // opened terminal from becoming the controlling one.
        const int fd = fileSystem().open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || !tryAgainAfter(errno)) return fd;
    }
}

int openRegularFile(const std::string& path, int flags, mode_t mode) {
    struct stat info {};
    // A failed stat is not an error yet: with O_CREAT the name may not exist, and otherwise the
    // open below reports the reason.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = EACCES;
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting for a pipe's other end; the check after opening
    // covers a swap in between.
    const int fd = openPath(path, flags | O_NONBLOCK, mode);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0) {
        // Closing may overwrite errno, so the fstat error is saved around it; the next branch sets
        // EACCES after closing for the same reason.
        const int err = errno;
        closeFile(fd);
        errno = err;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        closeFile(fd);
        errno = EACCES;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The result of close is ignored and EINTR is not retried: Linux has already freed the number by
// then, and another thread may have been given it.
void closeFile(int fd) noexcept {
    if (fd >= 0) fileSystem().close(fd);
}

std::size_t readAt(int fd, unsigned char* buffer, std::size_t length, off_t offset) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, buffer + done, length - done, offset + static_cast<off_t>(done));
        if (got < 0) {
            if (tryAgainAfter(errno)) continue;
            throwFileError(errno);
        }
        // Zero means end of file. Asked for 100 bytes with 60 left, the loop gets 60, then 0, and
        // returns 60.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Continues after partial writes: if 10 bytes at offset 100 put down only 6, the next call writes
// the remaining 4 at 106.
void writeAt(int fd, const unsigned char* buffer, std::size_t length, off_t offset) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t put =
            offset < 0 ? fileSystem().write(fd, buffer + done, length - done)
                       : fileSystem().pwrite(fd, buffer + done, length - done, offset + static_cast<off_t>(done));
        if (put < 0) {
            if (tryAgainAfter(errno)) continue;
            if (done > 0) throw Error(fileMessage(ENOSPC));
            throwFileError(errno);  // ENOSPC, EDQUOT: "Disk full"
        }
        // A write that takes nothing without an error counts as a full disk; trying again could
        // loop forever.
        if (put == 0) throw Error(fileMessage(ENOSPC));
        done += static_cast<std::size_t>(put);
    }
}

// Unlike tryAgainAfter, the two syncs and truncateAt retry EINTR without asking the interruption,
// so a stop request does not cut them short.
void syncData(int fd) {
    while (fileSystem().fdatasync(fd) != 0)
        if (errno != EINTR) throwFileError(errno);
}

void syncAll(int fd) {
    while (fileSystem().fsync(fd) != 0)
        if (errno != EINTR) throwFileError(errno);
}

// A shorter length cuts the file; a longer one extends it with zero bytes.
void truncateAt(int fd, off_t length) {
    while (fileSystem().ftruncate(fd, length) != 0)
        if (errno != EINTR) throwFileError(errno);
}

std::string resolvedPath(const std::string& path) {
    // Given nullptr, realpath allocates the result with malloc, so it has to be released with
    // free.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    // ENOTDIR is turned into ENOENT so that the user reads "File not found" instead of "Invalid
    // filename".
    if (!resolved) throwFileError(errno == ENOTDIR ? ENOENT : errno);
    return resolved.get();
}

std::string followedLinks(std::string path) {
    // The bound ends a circle of links, which would otherwise never stop.
    for (int hops = 0; hops < 40; ++hops) {
        char target[4096];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        // readlink fails on a name that is not a link or does not exist, which is how the walk
        // normally ends.
        if (length < 0) return path;
        const std::string link(target, static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        // A relative link counts from the folder holding it: /a/b pointing to c gives /a/c, while
        // one pointing to /x replaces the whole path.
        path = link.starts_with('/') || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    throwFileError(ELOOP, true);
}

// "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A path ending in a slash gives an empty name.
std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t newFileMode() {
    // The umask can only be read by setting it, so the next call puts the old value back. A mask
    // of 022 gives 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// For these errors create() and commit() return false instead of throwing, which leaves the choice
// of a fallback to their caller.
bool folderRefuses(int err) { return err == EACCES || err == EPERM || err == EROFS || err == EBUSY; }

// ---- replacing a file whole ------------------------------------------------------------------

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)), folder_(folderOf(target_)) {}

bool ReplacementFile::create() {
    folderFd_.reset(openPath(folder_, O_RDONLY | O_DIRECTORY));
    if (folderFd_.get() < 0) {
        // On a fresh object reset() makes no system call, so errno still holds the error from
        // openPath.
        if (folderRefuses(errno)) return false;
        throwFileError(errno);
    }
    // For /tmp/x.dat this is /tmp/.x.dat.tmp-XXXXXX; the root folder gets no second slash.
    // mkostemp overwrites the X's in place, so the string holds the real name afterwards.
    std::string pathTemplate = folder_ + (folder_ == "/" ? "." : "/.") + baseNameOf(target_) + ".tmp-XXXXXX";
    int fd;
    do fd = fileSystem().mkostemp(pathTemplate.data(), O_CLOEXEC);
    while (fd < 0 && tryAgainAfter(errno));
    if (fd < 0) {
        if (folderRefuses(errno)) return false;
        throwFileError(errno == ENOENT ? ENOTDIR : errno, true);
    }
    file_.reset(fd);
    path_ = pathTemplate;
    file_.removeOnClose(path_);
    return true;
}

void ReplacementFile::takeOwnerAndMode(uid_t owner, gid_t group, mode_t mode) {
    // An unprivileged process usually may not give a file away, so the second try sets only the
    // group; -1 leaves the owner alone.
    if (::fchown(fd(), owner, group) != 0) (void)::fchown(fd(), static_cast<uid_t>(-1), group);
    takeMode(mode);
}

void ReplacementFile::takeMode(mode_t mode) {
    // Callers pass a whole st_mode; the mask drops the file type bits, so 0100644 becomes 0644.
    if (::fchmod(fd(), mode & 07777) != 0) throwFileError(errno);
}

bool ReplacementFile::commit(const std::function<void()>& beforeRename) {
    // Syncing before the rename keeps the target's name from leading to contents that have not
    // reached the disk.
    syncAll(fd());
    if (beforeRename) beforeRename();
    if (fileSystem().rename(path_.c_str(), target_.c_str()) != 0) {
        if (folderRefuses(errno)) return false;
        throwFileError(errno, true);
    }
    // The temporary name is gone after the rename, so its removal is called off. On a false return
    // or a throw it stays due and the destructor carries it out.
    file_.keep();
    return true;
}

void removeLeftReplacements(const std::string& target) {
    const std::string folder = folderOf(target), prefix = "." + baseNameOf(target) + ".tmp-";
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return;
    // Names are gathered first and removed after the scan, since deleting entries during readdir
    // can affect what it returns.
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) left.emplace_back(name);
    }
    for (const std::string& name : left) fileSystem().unlink((folder + "/" + name).c_str());
}

void syncFolderOf(const std::string& path) {
    const OwnedFile folder(openPath(folderOf(path), O_RDONLY | O_DIRECTORY));
    if (folder.get() >= 0) syncAll(folder.get());
}

void writeWholeFile(const std::string& path, std::string_view bytes, const StopRequest& stop) {
    writeWholeFileFrom(
        path, [&](const ByteSink& sink) { sink(bytes); }, stop);
}

void writeWholeFileFrom(const std::string& path, const std::function<void(const ByteSink&)>& produce,
                        const StopRequest& stop) {
    const auto sinkTo = [](int fd, bool atOffsets) {
        // The sink counts its own offset: pieces of 5 and 3 bytes land at 0 and 5. A copy of the
        // sink would count separately, so `produce` should use the one it is given.
        return [fd, atOffsets, offset = off_t{0}](std::string_view bytes) mutable {
            writeAt(fd, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), atOffsets ? offset : -1);
            offset += static_cast<off_t>(bytes.size());
        };
    };
    // These names can lead to a descriptor that is already open, so they are written directly even
    // when it stands for a regular file.
    const bool standardOutput = path == "/dev/stdout" || path.starts_with("/dev/fd/") || path.starts_with("/proc/");
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (standardOutput || (exists && !S_ISREG(info.st_mode))) {
        if (exists && S_ISDIR(info.st_mode)) throwFileError(EISDIR, true);
        const OwnedFile out(openPath(path, O_WRONLY | O_TRUNC));
        if (out.get() < 0) throwFileError(errno, true);
        produce(sinkTo(out.get(), false));
        return;
    }
    const std::string target = followedLinks(path);
    // A file this user may not write is refused, as cp refuses it, though the folder would let a
    // new one take its place.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
        throwFileError(EACCES, true);
    ReplacementFile replacement(target);
    if (!replacement.create()) throwFileError(EACCES, true);
    produce(sinkTo(replacement.fd(), true));
    // mkostemp creates the file with mode 0600, so other users cannot open it until its contents
    // are complete.
    replacement.takeMode(exists ? info.st_mode : newFileMode());
    const auto stopHere = [&] {
        if (stop && stop()) throw Stopped("Stopped");
    };
    if (!replacement.commit(stopHere)) throwFileError(EACCES, true);
    replacement.syncFolder();
}

// ---- small files read whole ------------------------------------------------------------------

namespace {

// Uses the largest unit that divides evenly, so nothing is rounded: 2048 gives "2 KiB", 1536 gives
// "1536 bytes" and 0 gives "0 MiB".
std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = std::size_t{1} << 20, kKiB = std::size_t{1} << 10;
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace

std::string readWholeFile(const std::string& path, std::size_t maxBytes) {
    const auto cannot = [&](int err) { return Error("Cannot read " + quotedPart(path) + ": " + std::strerror(err)); };
    const auto tooLarge = [&] {
        return Error(quotedPart(path) + " is larger than " + sizeText(maxBytes) + "; it was not read");
    };
    const OwnedFile file(openPath(path, O_RDONLY | O_NONBLOCK));
    if (file.get() < 0) throw cannot(errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) throw cannot(errno);
    if (S_ISDIR(status.st_mode)) throw cannot(EISDIR);
    if (S_ISREG(status.st_mode) && static_cast<unsigned long long>(status.st_size) > maxBytes) throw tooLarge();
    // Opened without blocking, so that a pipe with no writer yet does not hang the open; reads block.
    const int flags = ::fcntl(file.get(), F_GETFL);
    // A failed F_GETFL returns -1, which must not be written back as a set of flags.
    if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);

    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && tryAgainAfter(errno)) continue;
        if (got < 0) throw cannot(errno);
        if (got == 0) return text;
        // Each append has passed this test, so text.size() never exceeds maxBytes and the
        // subtraction cannot wrap. With a bound of 100 and 90 held, 20 more bytes are refused. It
        // also catches a regular file that grew after fstat.
        if (static_cast<std::size_t>(got) > maxBytes - text.size()) throw tooLarge();
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    // Inode numbers repeat across file systems, so the device must match too. Hard links to one
    // file count as the same; if either path is missing the answer is false, even for equal
    // strings.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace gainwise
