// What a power cut can leave of a folder, rebuilt from the file-system calls storage made: a
// recording file system behind storage's seam (FileSystemCalls), and the crash states a POSIX
// file system allows after any one of the recorded calls.
//
// The model of the disk, as ext4 with its default data=ordered behaves, and no kinder:
//   - what a sync (fsync, fdatasync) of a file covered stays;
//   - data written to a file and not yet synced is kept, lost, or kept in part, each 4 KiB block
//     of each write on its own;
//   - a file's size is one of the sizes it had since its last sync, or a block boundary within
//     the growth of one write, and the data written before that size was reached is all there
//     (writeback commits the size after the data it covers);
//   - a create, a rename or an unlink that no sync of its folder followed may be undone, each on
//     its own (applied in order, one whose source is gone is passed over).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "storage/posix_file.h"

namespace gainwise::testing {

struct FileCall {
    enum class Kind { Open, Create, Write, Truncate, Sync, SyncFolder, Rename, Unlink, Close };
    Kind kind;
    std::string path;        // Open, Create, SyncFolder, Unlink; Rename's source (canonical paths)
    std::string to;          // Rename's target
    std::uint64_t file = 0;  // the inode: Open, Create, Write, Truncate, Sync, Close
    off_t offset = 0;        // Write
    off_t length = 0;        // Truncate
    std::string bytes;       // Write
};

std::string describe(const FileCall& call);

// Passes every call to the system and records those that succeed. Installed for its lifetime.
class RecordingFileSystem : public FileSystemCalls {
public:
    RecordingFileSystem();
    ~RecordingFileSystem() override;
    RecordingFileSystem(const RecordingFileSystem&) = delete;
    RecordingFileSystem& operator=(const RecordingFileSystem&) = delete;

    // Stops recording (the system's calls again) and starts again, keeping what it knows of the
    // descriptors open meanwhile.
    void pause();
    void resume();

    const std::vector<FileCall>& calls() const { return calls_; }

    int open(const char* path, int flags, mode_t mode) override;
    int mkostemp(char* pathTemplate, int flags) override;
    ssize_t write(int fd, const void* bytes, std::size_t length) override;
    ssize_t pwrite(int fd, const void* bytes, std::size_t length, off_t offset) override;
    int ftruncate(int fd, off_t length) override;
    int fsync(int fd) override;
    int fdatasync(int fd) override;
    int rename(const char* from, const char* to) override;
    int unlink(const char* path) override;
    int close(int fd) override;

private:
    struct Opened {
        std::uint64_t file;
        bool folder;
        std::string path;
    };
    void opened(int fd, const std::string& path, bool created);
    void sync(int fd);

    std::vector<FileCall> calls_;
    std::map<int, Opened> open_;
    FileSystemCalls* before_ = nullptr;
};

// The path with its folder's links followed, as the recording names files.
std::string canonicalPath(const std::string& path);

// A folder's files (canonical path -> contents).
using FolderFiles = std::map<std::string, std::string>;
// One file of a crash state: its contents (valid during the visit only) and their hash.
struct FileView {
    std::string_view bytes;
    std::size_t hash;
};
// A crash state: what the disk holds, path -> contents.
using CrashState = std::map<std::string, FileView>;

// The files of a folder as they stand, with their inodes, for the start of a recording (taken as
// synced: the folder was set up before).
struct FolderSnapshot {
    FolderFiles files;
    std::map<std::string, std::uint64_t> inodes;
};
FolderSnapshot snapshotOf(const std::string& folder);

// The disk under a recording, one call at a time: what is synced, and what a power cut may keep
// or lose of the rest.
class DiskModel {
public:
    explicit DiskModel(const FolderSnapshot& start);
    ~DiskModel();
    DiskModel(const DiskModel&) = delete;
    DiskModel& operator=(const DiskModel&) = delete;

    // The next recorded call has been made; `call` must outlive the model.
    void apply(const FileCall& call);

    // Calls `visit` with every state a power cut now could leave, when there are at most
    // `exhaustiveLimit`, or else with `samples` drawn at random (some may repeat). Returns whether
    // the enumeration was exhaustive.
    bool forEachState(std::size_t exhaustiveLimit, std::size_t samples, std::mt19937_64& random,
                      const std::function<void(const CrashState&)>& visit);

private:
    struct Inode;
    std::map<std::uint64_t, Inode> inodes_;
    std::map<std::string, std::uint64_t> names_, syncedNames_;
    std::vector<const FileCall*> pendingNames_;  // creates, renames and unlinks since their folder's sync
};

}  // namespace gainwise::testing
