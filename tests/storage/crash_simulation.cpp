/*
 * Records the file changes a program makes, then replays them into a model of a disk to work out
 * what a sudden cut could leave behind. RecordingFileSystem puts itself in front of the real
 * calls, passes them on and notes the changes that succeeded by inode and canonical path.
 * DiskModel starts from a FolderSnapshot, which must date from before the recorded calls, and
 * takes the notes in order through apply(), keeping synced state apart from pending changes.
 * forEachState() then combines kept and lost pending changes, with Variants supplying the possible
 * contents of each changed file.
 */
#include "crash_simulation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>

namespace gainwise::testing {
namespace {

// The unit in which a write reaches the disk here. A write of 5000 bytes at 4000, in a file long
// enough to hold it, gives three pieces: [4000, 4096), [4096, 8192) and [8192, 9000).
constexpr off_t kBlock = 4096;

// Returns 0 when fstat fails and then leaves `folder` as it was, so the caller must initialise it.
// The inode number, unlike the path, stays the same through a rename.
std::uint64_t inodeOf(int fd, bool* folder = nullptr) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return 0;
    if (folder) *folder = S_ISDIR(info.st_mode);
    return static_cast<std::uint64_t>(info.st_ino);
}

// Makes one change in memory as the file system would: a truncate may shrink the contents or
// lengthen them with zeros.
void applyChange(std::string& content, const FileCall& call) {
    if (call.kind == FileCall::Kind::Truncate) {
        content.resize(static_cast<std::size_t>(call.length), '\0');
        return;
    }
    const auto end = static_cast<std::size_t>(call.offset) + call.bytes.size();
    // A write that starts past the end leaves a gap of zeros: 3 bytes at offset 10 of a 4-byte
    // file make it 13 bytes long, with 4 to 9 zero. Without the resize, replace() would throw for
    // such an offset.
    if (content.size() < end) content.resize(end, '\0');
    content.replace(static_cast<std::size_t>(call.offset), call.bytes.size(), call.bytes);
}

// The bytes [from, to) of the file that one block of one unsynced write covers.
struct Piece {
    const FileCall* call;
    off_t from, to;
};

// Where a cut leaves a file's size: after the first `applied` unsynced changes and, where the
// next one grows the file, at a block boundary within its growth (`cut` bytes; negative: none),
// as writeback commits the size after each block it has written.
struct SizePoint {
    // As an example, {2, 8192} means that changes 0 and 1 are made in full and change 2 has grown
    // the file only as far as byte 8192.
    std::size_t applied;
    off_t cut;
};

// The pieces of the writes after the size point that lie within the first `size` bytes: each may
// or may not have reached the disk.
std::vector<Piece> piecesAfter(const std::vector<const FileCall*>& pending, SizePoint point, off_t size) {
    std::vector<Piece> pieces;
    // With a cut, the change at index `applied` has already given its bytes to the base, so the
    // optional pieces begin with the change after it.
    for (std::size_t e = point.applied + (point.cut >= 0 ? 1 : 0); e < pending.size(); ++e) {
        const FileCall& call = *pending[e];
        // Later truncates give no pieces: they alter the size, and the size point has already
        // fixed that.
        if (call.kind != FileCall::Kind::Write || call.bytes.empty()) continue;
        const off_t end = call.offset + static_cast<off_t>(call.bytes.size());
        for (off_t block = call.offset / kBlock * kBlock; block < end && block < size; block += kBlock)
            pieces.push_back({&call, std::max(block, call.offset), std::min({block + kBlock, end, size})});
    }
    return pieces;
}

// `kept` needs one entry per piece. Pieces are copied in the order of their writes, so where two
// kept pieces overlap the later write wins.
void keepPieces(std::string& content, const std::vector<Piece>& pieces, const std::vector<bool>& kept) {
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        if (!kept[p]) continue;
        const Piece& piece = pieces[p];
        // Piece bounds are offsets in the file, so the write's own offset is taken off to index
        // its bytes: piece [4096, 8192) of a write at 4000 comes from its bytes 96 to 4191.
        content.replace(static_cast<std::size_t>(piece.from), static_cast<std::size_t>(piece.to - piece.from),
                        piece.call->bytes, static_cast<std::size_t>(piece.from - piece.call->offset),
                        static_cast<std::size_t>(piece.to - piece.from));
    }
}

// a * b, or the largest value when it would overflow.
std::size_t timesCapped(std::size_t a, std::size_t b) {
    // The division finds an overflow without causing one; `a` is tested for zero first because it
    // is the divisor.
    if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) return std::numeric_limits<std::size_t>::max();
    return a * b;
}

// The contents a cut may leave of one inode: at each size point, the contents up to it, and each
// piece of a later write within it kept or not.
class Variants {
public:
    // Builds the contents after each prefix of the changes first, and only then the size points,
    // since the points hold views into those strings.
    Variants(const std::string& synced, const std::vector<const FileCall*>& pending) {
        // after[e]: the contents with the first e changes made
        after.push_back(synced);
        for (const FileCall* change : pending) {
            after.push_back(after.back());
            applyChange(after.back(), *change);
        }
        for (std::size_t e = 0; e <= pending.size(); ++e) {
            if (e > 0) {
                const FileCall& change = *pending[e - 1];
                // Cuts are the block boundaries strictly past the old size and below the new one.
                // Appending 8000 bytes to a 5000-byte file gives cuts at 8192 and 12288, then the
                // full 13000 as a point of its own. Boundaries at or before the write's offset are
                // left out, as they would hold only the zeros of a gap and none of its data.
                const off_t before = static_cast<off_t>(after[e - 1].size());
                if (change.kind == FileCall::Kind::Write)
                    for (off_t block = (before / kBlock + 1) * kBlock; block < static_cast<off_t>(after[e].size());
                         block += kBlock)
                        if (block > change.offset) add({e - 1, block}, pending);
            }
            // The point without a cut. For e = 0 it is the synced contents, so even a file that
            // only had changes pending has at least one variant.
            add({e, -1}, pending);
        }
    }

    // A cut shows part of the growing change, so the base is taken from the contents with that
    // change made and then shortened. The base is a view, not a copy.
    void add(SizePoint point, const std::vector<const FileCall*>& pending) {
        const std::string& full = after[point.cut >= 0 ? point.applied + 1 : point.applied];
        const std::string_view base =
            point.cut >= 0 ? std::string_view(full).substr(0, static_cast<std::size_t>(point.cut)) : full;
        points.push_back({base, piecesAfter(pending, point, static_cast<off_t>(base.size())), std::nullopt});
    }

    // The number of contents, or more than `limit`.
    std::size_t count(std::size_t limit) const {
        // A point with p pieces stands for 2^p choices, so points with 0, 2 and 3 pieces add up to
        // 1 + 4 + 8 = 13. Stopping at 40 pieces keeps the shift and the sum in range. Choices are
        // counted, not distinct contents: two of them may give equal bytes.
        std::size_t total = 0;
        for (const Point& point : points)
            if (point.pieces.size() >= 40 || (total += std::size_t{1} << point.pieces.size()) > limit) return limit + 1;
        return total;
    }

    // Contents number `index` (of count()), kept in `storage` where pieces change them.
    FileView at(std::size_t index, std::deque<std::string>& storage) {
        // Skips whole points until the index falls within one, then reads its bits as the pieces
        // to keep. With points of 1, 4 and 8 choices, index 6 becomes 5, then 1, which is the
        // third point with only piece 0 kept. The shift has no guard here, so call this only after
        // count() has stayed within its limit.
        for (Point& point : points) {
            const std::size_t here = std::size_t{1} << point.pieces.size();
            if (index >= here) {
                index -= here;
                continue;
            }
            std::vector<bool> kept(point.pieces.size());
            for (std::size_t p = 0; p < kept.size(); ++p) kept[p] = (index >> p) & 1;
            return withPieces(point, kept, storage);
        }
        // Reached only when the index is not below count().
        return {};
    }

    // Draws the size point first, each equally likely, so a point with few pieces comes up as
    // often as one with thousands of combinations.
    FileView random(std::mt19937_64& random, std::deque<std::string>& storage) {
        Point& point = points[std::uniform_int_distribution<std::size_t>(0, points.size() - 1)(random)];
        std::bernoulli_distribution coin(0.5);
        std::vector<bool> kept(point.pieces.size());
        for (std::size_t p = 0; p < kept.size(); ++p) kept[p] = coin(random);
        return withPieces(point, kept, storage);
    }

private:
    struct Point {
        std::string_view base;
        std::vector<Piece> pieces;
        std::optional<std::size_t> baseHash;  // worked out once, when first needed
    };

    // With no piece kept the base itself is returned, uncopied, and its hash is reused for later
    // calls. Otherwise the changed copy goes into `storage`, a deque so that adding more contents
    // does not move the strings that earlier views point to. The view lasts only as long as
    // `storage` keeps it.
    static FileView withPieces(Point& point, const std::vector<bool>& kept, std::deque<std::string>& storage) {
        if (std::find(kept.begin(), kept.end(), true) == kept.end()) {
            if (!point.baseHash) point.baseHash = std::hash<std::string_view>{}(point.base);
            return {point.base, *point.baseHash};
        }
        std::string& content = storage.emplace_back(point.base);
        keepPieces(content, point.pieces, kept);
        // The standard gives a string and a string_view of equal characters the same hash, so
        // hashes from both return paths can be compared.
        return {content, std::hash<std::string>{}(content)};
    }

    // Must not change once points exist, since each Point::base views one of these strings. A
    // copied Variants would still view the strings of the one it came from.
    std::deque<std::string> after;
    std::vector<Point> points;
};

}  // namespace

std::string describe(const FileCall& call) {
    using Kind = FileCall::Kind;
    switch (call.kind) {
    case Kind::Open: return "open " + call.path;
    case Kind::Create: return "create " + call.path;
    case Kind::Write:
        return "write " + std::to_string(call.bytes.size()) + " bytes at " + std::to_string(call.offset) + " of file " +
               std::to_string(call.file);
    case Kind::Truncate: return "truncate file " + std::to_string(call.file) + " to " + std::to_string(call.length);
    case Kind::Sync: return "sync file " + std::to_string(call.file);
    case Kind::SyncFolder: return "sync folder " + call.path;
    case Kind::Rename: return "rename " + call.path + " to " + call.to;
    case Kind::Unlink: return "unlink " + call.path;
    case Kind::Close: return "close file " + std::to_string(call.file);
    }
    return "?";
}

// Resolves the folder but not the last component, so it also works for a name that does not exist
// yet or has just been removed, and a symbolic link keeps its own name. If the folder cannot be
// resolved, the path comes back as given.
std::string canonicalPath(const std::string& path) {
    const std::string folder = folderOf(path), base = baseNameOf(path);
    // realpath() with a null buffer allocates its result with malloc, hence the free() as deleter.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
    if (!resolved) return path;
    const std::string canonicalFolder = resolved.get();
    return canonicalFolder == "/" ? "/" + base : canonicalFolder + "/" + base;
}

// ---- recording -------------------------------------------------------------------------------

RecordingFileSystem::RecordingFileSystem() { resume(); }

RecordingFileSystem::~RecordingFileSystem() { pause(); }

// A non-null before_ also means that this object is installed, so a second pause(), or the
// destructor after a pause(), does nothing.
void RecordingFileSystem::pause() {
    if (before_) installFileSystem(std::exchange(before_, nullptr));
}

// Without the test, a second resume() would overwrite before_, the file system that pause() has to
// put back.
void RecordingFileSystem::resume() {
    if (!before_) before_ = installFileSystem(this);
}

// Ties the descriptor to its inode and path, which write, sync and close look up later. A
// descriptor not entered here has its later changes passed on but not recorded.
void RecordingFileSystem::opened(int fd, const std::string& path, bool created) {
    bool folder = false;
    const std::uint64_t file = inodeOf(fd, &folder);
    std::string canonical = canonicalPath(path);
    if (folder) {
        // A folder's own path is resolved in full, because DiskModel compares it with the folder
        // part of canonical file paths when the folder is synced.
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
        if (resolved) canonical = resolved.get();
    }
    open_[fd] = {file, folder, canonical};
    calls_.push_back({created ? FileCall::Kind::Create : FileCall::Kind::Open, canonical, {}, file, 0, 0, {}});
}

int RecordingFileSystem::open(const char* path, int flags, mode_t mode) {
    struct stat before {};
    // Has to be asked before the open, since afterwards the file exists either way and a creation
    // would look like a plain open.
    const bool existed = ::lstat(path, &before) == 0;
    const int fd = FileSystemCalls::open(path, flags, mode);
    if (fd >= 0) opened(fd, path, (flags & O_CREAT) && !existed);
    return fd;
}

int RecordingFileSystem::mkostemp(char* pathTemplate, int flags) {
    const int fd = FileSystemCalls::mkostemp(pathTemplate, flags);
    // mkostemp() has by now replaced the template's ending with the real name, so the path is read
    // only after the call.
    if (fd >= 0) opened(fd, pathTemplate, true);
    return fd;
}

ssize_t RecordingFileSystem::write(int fd, const void* bytes, std::size_t length) {
    // Read before the write moves the position. A descriptor that cannot seek gives -1, and its
    // writes are not recorded.
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const ssize_t put = FileSystemCalls::write(fd, bytes, length);
    const auto known = open_.find(fd);
    // Records the `put` bytes that were written, not the `length` asked for, so a short write is
    // replayed as short.
    if (put > 0 && at >= 0 && known != open_.end())
        calls_.push_back({FileCall::Kind::Write,
                          {},
                          {},
                          known->second.file,
                          at,
                          0,
                          std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(put))});
    return put;
}

ssize_t RecordingFileSystem::pwrite(int fd, const void* bytes, std::size_t length, off_t offset) {
    const ssize_t put = FileSystemCalls::pwrite(fd, bytes, length, offset);
    const auto known = open_.find(fd);
    if (put > 0 && known != open_.end())
        calls_.push_back({FileCall::Kind::Write,
                          {},
                          {},
                          known->second.file,
                          offset,
                          0,
                          std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(put))});
    return put;
}

int RecordingFileSystem::ftruncate(int fd, off_t length) {
    const int result = FileSystemCalls::ftruncate(fd, length);
    const auto known = open_.find(fd);
    if (result == 0 && known != open_.end())
        calls_.push_back({FileCall::Kind::Truncate, {}, {}, known->second.file, 0, length, {}});
    return result;
}

// A file sync is noted by inode and settles contents; a folder sync is noted by path and settles
// names. The model needs both before a new file is sure to survive.
void RecordingFileSystem::sync(int fd) {
    const auto known = open_.find(fd);
    if (known == open_.end()) return;
    if (known->second.folder)
        calls_.push_back({FileCall::Kind::SyncFolder, known->second.path, {}, 0, 0, 0, {}});
    else
        calls_.push_back({FileCall::Kind::Sync, {}, {}, known->second.file, 0, 0, {}});
}

int RecordingFileSystem::fsync(int fd) {
    const int result = FileSystemCalls::fsync(fd);
    // Noted only on success, since the model takes a recorded sync as proof that the earlier
    // changes are on disk.
    if (result == 0) sync(fd);
    return result;
}

int RecordingFileSystem::fdatasync(int fd) {
    const int result = FileSystemCalls::fdatasync(fd);
    // Counts as a full sync: fdatasync() may leave out times, but it does flush the size needed to
    // read the data back.
    if (result == 0) sync(fd);
    return result;
}

int RecordingFileSystem::rename(const char* from, const char* to) {
    // Both paths are resolved before the call, so the errno of a failed rename is not disturbed by
    // realpath().
    const std::string source = canonicalPath(from), target = canonicalPath(to);
    const int result = FileSystemCalls::rename(from, to);
    if (result == 0) calls_.push_back({FileCall::Kind::Rename, source, target, 0, 0, 0, {}});
    return result;
}

int RecordingFileSystem::unlink(const char* path) {
    const std::string canonical = canonicalPath(path);
    const int result = FileSystemCalls::unlink(path);
    if (result == 0) calls_.push_back({FileCall::Kind::Unlink, canonical, {}, 0, 0, 0, {}});
    return result;
}

int RecordingFileSystem::close(int fd) {
    const auto known = open_.find(fd);
    if (known != open_.end()) {
        // The entry goes before the descriptor is closed, because the system may give the same
        // number to the next file opened.
        calls_.push_back({FileCall::Kind::Close, {}, {}, known->second.file, 0, 0, {}});
        open_.erase(known);
    }
    return FileSystemCalls::close(fd);
}

// Takes the regular files directly in the folder, not those in subfolders; a folder that cannot be
// opened gives an empty snapshot. Paths are canonical so that they match those in the recorded
// calls, and `files` and `inodes` get the same keys, which DiskModel's constructor relies on.
FolderSnapshot snapshotOf(const std::string& folder) {
    FolderSnapshot snapshot;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return snapshot;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = canonicalPath(folder + "/" + name);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        std::ifstream in(path, std::ios::binary);
        snapshot.files[path] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        snapshot.inodes[path] = static_cast<std::uint64_t>(info.st_ino);
    }
    return snapshot;
}

// ---- the disk model ------------------------------------------------------------------------------

struct DiskModel::Inode {
    // The contents that are sure to survive a cut. They say nothing of whether a name for them
    // survives.
    std::string synced;
    std::vector<const FileCall*> pending;  // writes and truncates since the last sync
};

// Takes everything in the snapshot as already on disk. Two names of one inode share a single
// entry, so a write through one shows under both.
DiskModel::DiskModel(const FolderSnapshot& start) {
    for (const auto& [path, file] : start.inodes) {
        syncedNames_[path] = file;
        inodes_[file].synced = start.files.at(path);
    }
    names_ = syncedNames_;
}

DiskModel::~DiskModel() = default;

// Calls must come in the order they were recorded. The model keeps their addresses, so they must
// neither move nor be destroyed while it is in use. names_ follows the running program's view,
// while syncedNames_ with pendingNames_ describes what the disk may hold.
void DiskModel::apply(const FileCall& call) {
    using Kind = FileCall::Kind;
    switch (call.kind) {
    case Kind::Open:
    case Kind::Close: break;
    case Kind::Create:
        inodes_.try_emplace(call.file);
        names_[call.path] = call.file;
        pendingNames_.push_back(&call);
        break;
    case Kind::Write:
    case Kind::Truncate: inodes_[call.file].pending.push_back(&call); break;
    case Kind::Sync: {
        // Folds the pending changes into the synced contents in call order. The file's name stays
        // pending until its folder is synced.
        Inode& inode = inodes_[call.file];
        for (const FileCall* change : inode.pending) applyChange(inode.synced, *change);
        inode.pending.clear();
        break;
    }
    case Kind::Rename:
        if (const auto source = names_.find(call.path); source != names_.end()) {
            // The inode that had the target name stays in inodes_, since a cut that loses the
            // rename brings its contents back under that name.
            names_[call.to] = source->second;
            names_.erase(source);
        }
        pendingNames_.push_back(&call);
        break;
    case Kind::Unlink:
        names_.erase(call.path);
        pendingNames_.push_back(&call);
        break;
    case Kind::SyncFolder: {
        const auto inFolder = [&](const std::string& path) { return folderOf(path) == call.path; };
        // The folder's synced names are dropped and taken afresh from names_, so that names
        // removed or renamed away disappear as well as new ones appearing.
        std::erase_if(syncedNames_, [&](const auto& entry) { return inFolder(entry.first); });
        for (const auto& entry : names_)
            if (inFolder(entry.first)) syncedNames_.insert(entry);
        // A rename between two folders stays pending, as the sync of one folder settles only its
        // own side.
        std::erase_if(pendingNames_, [&](const FileCall* change) {
            return inFolder(change->path) && (change->kind != Kind::Rename || inFolder(change->to));
        });
        break;
    }
    }
}

// Returns true when every combination was visited and false when only a sample was. The views
// passed to `visit` may point into storage that is cleared before the next state, so `visit` must
// copy whatever it wants to keep.
bool DiskModel::forEachState(std::size_t exhaustiveLimit, std::size_t samples, std::mt19937_64& random,
                             const std::function<void(const CrashState&)>& visit) {
    using Kind = FileCall::Kind;
    // Entry i here, in `variants`, and in the `contents` passed to `state` belongs to the same
    // inode.
    std::vector<std::uint64_t> changing;  // inodes with unsynced changes, and their variants
    std::deque<Variants> variants;        // never moved: their points view their own strings
    for (const auto& [file, inode] : inodes_)
        if (!inode.pending.empty()) {
            changing.push_back(file);
            variants.emplace_back(inode.synced, inode.pending);
        }
    std::map<std::uint64_t, std::size_t> syncedHashes;  // of the files without unsynced changes
    const auto state = [&](const std::vector<bool>& keptNames, const std::vector<FileView>& contents) {
        // Replays the kept name changes over the synced names in call order. If a temporary file's
        // creation is lost but its rename onto the data file is kept, the rename finds no source
        // and does nothing, so the data file keeps its old contents.
        std::map<std::string, std::uint64_t> names = syncedNames_;
        for (std::size_t i = 0; i < pendingNames_.size(); ++i) {
            if (!keptNames[i]) continue;
            const FileCall& change = *pendingNames_[i];
            if (change.kind == Kind::Create) {
                names[change.path] = change.file;
            } else if (change.kind == Kind::Unlink) {
                names.erase(change.path);
            } else if (const auto source = names.find(change.path); source != names.end()) {
                names[change.to] = source->second;
                names.erase(source);
            }
        }
        CrashState files;
        // Only inodes that still have a name appear in the state; contents without a name could
        // not be found after a restart.
        for (const auto& [path, file] : names) {
            const auto at = std::find(changing.begin(), changing.end(), file);
            if (at != changing.end()) {
                files[path] = contents[static_cast<std::size_t>(at - changing.begin())];
                continue;
            }
            const std::string& synced = inodes_.at(file).synced;
            // The hash of an unchanged file is worked out once and reused in all later states of
            // this call.
            auto [hash, fresh] = syncedHashes.try_emplace(file, 0);
            if (fresh) hash->second = std::hash<std::string>{}(synced);
            files[path] = {synced, hash->second};
        }
        visit(files);
    };

    // Every state, where there are few enough.
    std::size_t total = pendingNames_.size() < 40 ? std::size_t{1} << pendingNames_.size() : exhaustiveLimit + 1;
    std::vector<std::size_t> counts;
    for (const Variants& inode : variants) {
        // count() stops at one above the limit and timesCapped() does not wrap round, so a product
        // that is too large cannot pass as a small one.
        counts.push_back(inode.count(exhaustiveLimit));
        total = timesCapped(total, counts.back());
    }
    std::deque<std::string> storage;
    // With nothing pending the total is 1, and the single state visited is the synced one.
    if (total <= exhaustiveLimit) {
        for (std::size_t index = 0; index < total; ++index) {
            storage.clear();
            // The index is read as a number of mixed base: one bit per name change, then one digit
            // per changed file. With 2 name changes and files of 3 and 5 variants there are 60
            // states; index 29 keeps the first name change only, leaves 7, and so picks variant 1
            // of the first file and variant 2 of the second.
            std::size_t rest = index;
            std::vector<bool> keptNames;
            for (std::size_t i = 0; i < pendingNames_.size(); ++i, rest >>= 1) keptNames.push_back(rest & 1);
            std::vector<FileView> contents;
            for (std::size_t c = 0; c < variants.size(); ++c) {
                contents.push_back(variants[c].at(rest % counts[c], storage));
                rest /= counts[c];
            }
            state(keptNames, contents);
        }
        return true;
    }

    // Otherwise a sample: each name change, size and piece kept or not at random.
    std::bernoulli_distribution coin(0.5);
    // Samples are independent, so a state may come up more than once. The choices are drawn from
    // the caller's generator, so the same seed and calls give the same sample again.
    for (std::size_t n = 0; n < samples; ++n) {
        storage.clear();
        std::vector<bool> keptNames;
        for (std::size_t i = 0; i < pendingNames_.size(); ++i) keptNames.push_back(coin(random));
        std::vector<FileView> contents;
        for (Variants& inode : variants) contents.push_back(inode.random(random, storage));
        state(keptNames, contents);
    }
    return false;
}

}  // namespace gainwise::testing
