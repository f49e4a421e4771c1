// The scenario data file: a bare sequence of 140-byte records, oldest first, no header.
// No Qt here; the files panel's commands call this class.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/scenario_record.h"

namespace gainwise {

inline constexpr const char* kScenarioFileName = "Gainwise.dat";

// Listing, searching, reading every record and deleting refuse a file of more records than
// this (140 MB) with kTooLargeMessage: a list of tens of millions of lines would freeze the
// window, and no one keeps that many scenarios on purpose. Saving, counting and reading one
// record still work on such a file.
inline constexpr std::size_t kMaxScannedRecords = 1'000'000;
inline constexpr const char* kTooLargeMessage = "Data file too large (more than a million scenarios)";
// The message of every operation that finds no file at the path.
inline constexpr const char* kFileNotFoundMessage = "File not found";

// Every failure throws gainwise::Error with the message the user sees (without the closing
// full stop): "File not found", "Invalid filename", "Too many open files", "File access
// denied", "Read beyond end of file", "Disk full" or "I/O error <errno>". Any operation but
// open() and close() on a file that is not open throws "I/O error 103".
//
// Before each operation on the open file, the path is checked to still name the file that
// was opened. When the file has been removed or replaced by another program, it is closed
// and the operation throws "File not found": nothing is written to a file nobody can see.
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

    std::size_t recordCount();               // file size / 140, rounded down
    ScenarioRecord read(std::size_t index);  // the whole record; past the end: "Read beyond end of file"
    // Writes the whole record at `index`; an index past the end leaves zero bytes between.
    void write(std::size_t index, const ScenarioRecord& record);
    std::size_t append(const ScenarioRecord& record);  // writes at index recordCount(); returns it
    // Writes all the records after the last whole one in a single write; returns the index of
    // the first. An empty list writes nothing.
    std::size_t appendAll(std::span<const ScenarioRecord> records);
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
    // sees "File not found" at its next operation. A temporary file left by a killed process is
    // never read and never in the way. Where the folder refuses a new file or the rename, the
    // records are moved in place and synced instead, which a crash can leave half done.
    void remove(std::size_t index);

    // Every whole record, in file order.
    std::vector<ScenarioRecord> records();
    // Every whole record's name, raw bytes, in file order (duplicates included).
    std::vector<std::string> names();
    // Indices of the records whose raw name equals `name` exactly (length and bytes), in file
    // order. `name` is compared as given; a name longer than 30 bytes matches nothing.
    std::vector<std::size_t> find(std::string_view name);

private:
    std::size_t verifiedSize();                                 // checks the opening (see above); returns the file size
    std::size_t scannableCount();                               // the record count, refusing a file too large to scan
    bool replaceWithout(std::size_t index, std::size_t count);  // false: the folder refused
    void removeInPlace(std::size_t index, std::size_t count);

    std::string path_;
    int fd_ = -1;
};

}  // namespace gainwise
