// The scenario data file: a bare sequence of 140-byte records, oldest first, no header.
// No Qt here; the files panel's commands call this class.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <time.h>

#include "storage/posix_file.h"
#include "storage/scenario_record.h"
#include "storage/writer_lock.h"

namespace gainwise {

inline constexpr const char* kScenarioFileName = "Gainwise.dat";

// Listing, searching, reading every record and deleting refuse a file of more records than
// this (140 MB) with kTooLargeMessage: a list of tens of millions of lines would freeze the
// window, and no one keeps that many scenarios on purpose. Counting and reading one record
// still work on such a file. A save or an import that would pass it is refused before anything
// is written (capMessage), so that the file's scenarios can always be listed and exported.
inline constexpr std::size_t kMaxScannedRecords = 1'000'000;
inline constexpr const char* kTooLargeMessage = "Data file too large (more than a million scenarios)";
// The message of every operation that finds no file at the path.
inline constexpr const char* kFileNotFoundMessage = "File not found";

// "The data file holds 999999 scenarios; 2 more would pass the limit of 1000000".
std::string capMessage(std::size_t held, std::size_t adding);

// Every failure throws gainwise::Error with the message the user sees (without the closing
// full stop): "File not found", "Invalid filename", "Too many open files", "File access
// denied", "Read beyond end of file", "Disk full" or "I/O error <errno>". Any operation but
// open(), close() and an import on a file that is not open throws "I/O error 103".
//
// Before each operation on the open file, the path is checked to still name the file that
// was opened. When another program has replaced the file (its delete or import renames a new
// file over it), the path is opened afresh, with the same access, and the operation goes on
// with the file the path names now. When the path names no file any more, the opening is
// closed and the operation throws "File not found": nothing is written to a file nobody can
// see. ESTALE (a file of a network file system gone on the server) reads as "File not found".
//
// One writer at a time: every operation that changes the file (write, append, appendAll,
// truncate, remove, importAll) holds the data file's WriterLock for the whole operation,
// including the record count that fixes where to write, and checks the path again under it.
// A writer that finds the lock held waits as setLockWait says (by default up to 10 s), then
// throws "Data file busy: <path>" having written nothing. Readers take no lock: every change
// leaves whole records, apart from a save's single record in flight at the end, which a reader
// ignores as a partial one.
//
// Only a regular file is used: a folder, a device, a named pipe or a socket at the path is
// refused with "File access denied" when opening, and never read from or written to.
//
// The record count is taken afresh by every operation (another program may write the file
// too). Bytes after the last whole record are ignored; a save writes over them.
//
// Every operation that changes the file has its data on the disk before it returns; a sync
// that fails is reported like the write. A write that stops short of the whole record(s) is
// "Disk full", whatever error the attempt to write the rest gives.
class ScenarioFile {
public:
    explicit ScenarioFile(std::string path = kScenarioFileName);
    ~ScenarioFile();
    ScenarioFile(const ScenarioFile&) = delete;
    ScenarioFile& operator=(const ScenarioFile&) = delete;

    // Opens the file for reading and writing; only when it does not exist, creates it empty
    // (mode 0666 less the umask). An existing file that cannot be opened is never replaced,
    // and a symbolic link that leads nowhere is not followed to create one. An earlier
    // opening is closed first, so after a failure no file is open.
    void open();
    // Opens an existing file without ever creating one ("File not found" when there is none),
    // for reading only: listing and exporting must not need write access or leave a file behind.
    void openForReading();
    void close() noexcept;
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // How a writer of this object waits for the lock (see LockWait); the window passes one that
    // shows a busy cursor and, past 2 s, a message with Cancel.
    void setLockWait(LockWait wait) { wait_ = std::move(wait); }

    std::size_t recordCount();               // file size / 140, rounded down
    ScenarioRecord read(std::size_t index);  // the whole record; past the end: "Read beyond end of file"
    // Writes the whole record at `index`; an index past the end leaves zero bytes between.
    void write(std::size_t index, const ScenarioRecord& record);
    // Writes at index recordCount() and returns it; refused with capMessage when the file holds
    // kMaxScannedRecords records or more.
    std::size_t append(const ScenarioRecord& record);
    // Writes all the records after the last whole one in a single write; returns the index of
    // the first. An empty list writes nothing. Refused with capMessage as append is.
    std::size_t appendAll(std::span<const ScenarioRecord> records);
    // All or none, also when the process is killed: a new file holding the old file's whole
    // records and then these replaces the data file as remove() does (mode, owner, sync, rename,
    // folder sync); returns the index of the first. Refused before anything is written with
    // capMessage when the file would pass kMaxScannedRecords, with "Not a data file: <path>"
    // when some record's first byte (the name length), whole or partial, is above 30, with
    // "File access denied" where the folder refuses a new file or the rename, and on a file
    // opened for reading only with "I/O error 9". `stop` is asked between blocks and just
    // before the rename; when it says true, Stopped is thrown and the file is as it was.
    //
    // Unlike the other operations, an import needs no open file: it opens the path's file for
    // writing, or, where there is none, makes it whole under the writers' lock (a new file with
    // these records, renamed into place), so that a refused, stopped or busy import leaves no
    // file behind. Where no lock file can be made, the file is made empty first, as open() does.
    std::size_t importAll(std::span<const ScenarioRecord> records, const StopRequest& stop = {});
    // The same for `count` records that `encode` puts down a block at a time, 140 bytes each
    // (encodeRecord), wherever the caller keeps them.
    using EncodeBlock = std::function<void(std::size_t first, std::size_t n, unsigned char* out)>;
    std::size_t importRecords(std::size_t count, const EncodeBlock& encode, const StopRequest& stop = {});
    void truncate(std::size_t records);  // the file keeps exactly this many records' bytes

    // Removes record k of n: records k+1..n-1 move down one place unchanged, and the file ends
    // after n-1 records (any trailing partial record goes too). k >= n: "Read beyond end of
    // file"; a file opened for reading only: "I/O error 9".
    //
    // The new contents go to a hidden temporary file beside the data file (beside a symbolic
    // link's target, never replacing the link), which takes the old file's mode bits, and its
    // owner and group where allowed, is synced, and is renamed over the data file; then the
    // folder is synced. So at every moment the path names either the whole old file or the
    // whole new one. This object goes on with the new file; any other opening of the old one
    // opens the path afresh at its next operation. A temporary file left by a killed process
    // is never read and never in the way. Where the folder refuses a new file or the rename,
    // the records are moved in place and synced instead, which a crash can leave half done (and
    // a reader may then see a record twice while they move).
    //
    // When `index` came from this object's last find() and the file has changed since (another
    // writer got in between), the record removed is the one of the same rank among the records
    // of that name now, found under the lock; when there is none any more, nothing is removed
    // and false is returned. So the window's find-then-remove never removes another scenario.
    bool remove(std::size_t index);

    // Every whole record, in file order.
    std::vector<ScenarioRecord> records();
    // The same one at a time, read a block at a time: for an export that need not hold them all.
    void forEachRecord(const std::function<void(const ScenarioRecord&)>& onRecord);
    // Every whole record's name, raw bytes, in file order (duplicates included).
    std::vector<std::string> names();
    // Indices of the records whose raw name equals `name` exactly (length and bytes), in file
    // order. `name` is compared as given; a name longer than 30 bytes matches nothing.
    std::vector<std::size_t> find(std::string_view name);

private:
    void followPath();             // checks the opening and opens the path afresh when it was replaced
    bool namesPath() const;        // the path still names the opened file
    std::size_t verifiedSize();    // followPath(), then the file size
    std::size_t scannableCount();  // the record count, refusing a file too large to scan
    // Runs `write` holding the writer's lock, the opening checked under it.
    template <class Write>
    auto locked(Write&& write);
    // Writes a new file with `fill`, syncs it and renames it over the data file (see remove());
    // `beforeRename` may still throw. False, with nothing changed: the folder refused.
    bool replaceWith(const std::function<void(int tempFd)>& fill, const std::function<void()>& beforeRename = {});
    // Nothing when a file is there after all, or when no lock file can be had.
    std::optional<std::size_t> importIntoNewFile(std::size_t newCount, const EncodeBlock& encode,
                                                 const StopRequest& stop);
    static void writeNewRecords(int to, std::size_t at, std::size_t count, const EncodeBlock& encode,
                                const StopRequest& stop);
    void removeInPlace(std::size_t index, std::size_t count);

    // What the last find() saw, so that remove() can tell whether its index still holds.
    struct FileState {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
    };
    FileState currentState() const;
    std::string foundName_;
    std::vector<std::size_t> foundIndices_;
    FileState foundIn_;

    std::string path_;
    int fd_ = -1;
    LockWait wait_ = waitAtMost(kDefaultLockWait);
};

}  // namespace gainwise
