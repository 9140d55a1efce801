// TXCopy: the breadth-first scan of a source folder and the block copy of a file or tree.
#include "copyengine/XCopy.h"

#include "copyengine/BlockChunks.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/Files.h"
#include "platform/Folder.h"
#include "platform/MessageBox.h"
#include "platform/WinPath.h"

namespace {

// Every file, hidden and system ones included, and no folder.
constexpr uint32_t FilesMask = platform::faReadOnly | platform::faHidden | platform::faSysFile |
                               platform::faArchive;

std::function<void()>& messagePump() {
    static std::function<void()> pump;
    return pump;
}

void processMessages() {
    if (auto& pump = messagePump())
        pump();
}

bool isDotEntry(const std::string& name) { return name == "." || name == ".."; }

// The Windows error number of the common failures, so the report reads as it does there.
int inOutErrorCode(const std::error_code& ec) {
    if (ec == std::errc::no_such_file_or_directory)
        return 2;
    if (ec == std::errc::not_a_directory)
        return 3;
    if (ec == std::errc::too_many_files_open)
        return 4;
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return 5;
    return ec.value();
}

[[noreturn]] void raiseInOutError(const std::error_code& ec) {
    int code = inOutErrorCode(ec);
    throw EInOutError("I/O error " + std::to_string(code), code);
}

// The size of a file, measured by opening it for reading: a file that is there but cannot be
// read fails here, with its I/O error, before any target is made.
int64_t measureFile(const std::string& path) {
    auto file = platform::File::openRead(path);
    if (!file)
        raiseInOutError(file.error());
    auto size = file->size();
    if (!size)
        raiseInOutError(size.error());
    return static_cast<int64_t>(*size);
}

// Creates every missing folder of path, the outermost first. Failures are not reported on
// purpose: they show as the create error of the first file to be written there.
void forceFolder(std::string path) {
    path = platform::winpath::excludeTrailingBackslash(path);
    if (path.size() < 3 || path.back() == ':' || path.back() == '\\' ||
        platform::directoryExists(path))
        return;
    forceFolder(platform::winpath::extractFilePath(path));
    platform::createDirectory(path);
}

} // namespace

void SetApplicationMessagePump(std::function<void()> pump) { messagePump() = std::move(pump); }

bool HasAttribute(const std::string& path, uint16_t mask) {
    auto attributes = platform::getFileAttributes(path);
    if (!attributes)
        return true;
    return (*attributes & mask) == mask;
}

TXCopy::TXCopy(XCopyVariant variant) : variant_(variant) {}

int64_t TXCopy::FolderCount() const {
    return FFolders ? static_cast<int64_t>(FFolders->size()) : 0;
}

void TXCopy::AddFolderSize(std::string folder) {
    std::vector<platform::FolderEntry> entries;
    if (platform::listFolder(folder, FilesMask, true, entries))
        return;  // a folder that cannot be listed holds nothing to measure
    for (const auto& entry : entries)
        if (!isDotEntry(entry.name) && !(entry.attributes & platform::faDirectory))
            FTotalSize += static_cast<int64_t>(entry.size);
}

int64_t TXCopy::ScanSource(std::string src) {
    if (!platform::directoryExists(src)) {
        if (variant_ == XCopyVariant::Setup)
            return -1;
        return platform::fileExists(src) ? measureFile(src) : 0;
    }
    src = platform::winpath::includeTrailingBackslash(src);
    FFolders = std::make_unique<TFolderList>();
    FFolderIndex = 0;
    FTotalSize = 0;
    FRelPath.clear();
    // A source folder that cannot be opened (it vanished, access is refused) counts as empty.
    if (auto root = platform::Folder::open(src))
        ScanFolder(*root);
    return FTotalSize;
}

void TFolderList::add(int32_t parent, std::string name, std::string diskName) {
    entries_.push_back({parent, depthOf(parent) + 1, std::move(name), std::move(diskName)});
}

std::string TFolderList::operator[](size_t index) const {
    std::string path;
    moveRelPath(path, -1, static_cast<int32_t>(index));
    path.pop_back();
    return path;
}

TFolderList::operator std::vector<std::string>() const {
    std::vector<std::string> paths;
    paths.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        paths.push_back((*this)[i]);
    return paths;
}

bool TFolderList::operator==(const std::vector<std::string>& paths) const {
    if (paths.size() != entries_.size())
        return false;
    for (size_t i = 0; i < paths.size(); ++i)
        if ((*this)[i] != paths[i])
            return false;
    return true;
}

void TFolderList::moveRelPath(std::string& relPath, int32_t from, int32_t to) const {
    auto cut = [&](int32_t& index) {
        const Entry& e = entries_[static_cast<size_t>(index)];
        relPath.resize(relPath.size() - e.name.size() - 1);
        index = e.parent;
    };
    std::vector<int32_t> down;  // the folders to append, the deepest first
    auto climb = [&](int32_t& index) {
        down.push_back(index);
        index = entries_[static_cast<size_t>(index)].parent;
    };
    while (depthOf(from) > depthOf(to))
        cut(from);
    while (depthOf(to) > depthOf(from))
        climb(to);
    while (from != to) {
        cut(from);
        climb(to);
    }
    for (auto it = down.rbegin(); it != down.rend(); ++it) {
        relPath += entries_[static_cast<size_t>(*it)].name;
        relPath += '\\';
    }
}

namespace {

// The open folders on the way from a root to the folder reached last, at most `budget` of them
// besides the root. The walks ask for the folders one after another in breadth-first order, so
// most steps open one folder below one that is held; a folder whose way is no longer held is
// reopened from the nearest ancestor that is. When the budget is reached, every other of the
// shallower half is let go: a tree of any depth keeps a bounded number of folders open, and the
// way back from a deep folder is never longer than the gaps left. Every folder is still reached
// name by name from the root: no folder link on the way is followed.
class OpenPath {
public:
    // How the folder of a scanned index is reached from its parent.
    using Step = std::function<platform::Result<platform::Folder>(platform::Folder& parent, int32_t index)>;
    static constexpr size_t Budget = 32;

    OpenPath(const TFolderList& folders, platform::Folder* root, Step step)
        : folders_(folders), root_(root), step_(std::move(step)) {}

    // The folder of `index` (the root for -1); null, with the reason in `error`, when one on
    // the way cannot be opened. Valid until the next call.
    platform::Folder* reach(int32_t index, std::error_code& error) {
        if (!root_) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
            return nullptr;
        }
        down_.clear();
        size_t keep = 0;  // held folders on the new way
        for (int32_t at = index; at >= 0; at = folders_.entry(static_cast<size_t>(at)).parent) {
            int32_t depth = folders_.entry(static_cast<size_t>(at)).depth;
            auto it = std::lower_bound(held_.begin(), held_.end(), depth,
                                       [](const Held& h, int32_t d) { return h.depth < d; });
            if (it != held_.end() && it->depth == depth && it->index == at) {
                keep = static_cast<size_t>(it - held_.begin()) + 1;
                break;
            }
            down_.push_back(at);
        }
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(keep), held_.end());
        platform::Folder* folder = held_.empty() ? root_ : &held_.back().folder;
        for (auto it = down_.rbegin(); it != down_.rend(); ++it) {
            auto next = step_(*folder, *it);
            if (!next) {
                error = next.error();
                return nullptr;
            }
            if (held_.size() == Budget)
                thin();
            held_.push_back({*it, folders_.entry(static_cast<size_t>(*it)).depth, std::move(*next)});
            folder = &held_.back().folder;
        }
        return folder;
    }

    // Closes every folder held; a report of a failure may need descriptors of its own.
    void release() { held_.clear(); }

private:
    struct Held {
        int32_t index;
        int32_t depth;
        platform::Folder folder;
    };

    void thin() {
        size_t half = held_.size() / 2;
        size_t to = 0;
        for (size_t from = 0; from < held_.size(); ++from)
            if (from >= half || from % 2 == 1)
                held_[to++] = std::move(held_[from]);
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(to), held_.end());
    }

    const TFolderList& folders_;
    platform::Folder* root_;
    Step step_;
    std::vector<Held> held_;     // shallowest first, each an ancestor of the next
    std::vector<int32_t> down_;  // reused by reach
};

struct IdentityHash {
    size_t operator()(const platform::FileIdentity& id) const {
        return std::hash<uint64_t>()(id.inode * 31 + id.device);
    }
};

// A walk that cannot go on because the process holds as many files as it may: it says so
// rather than taking the folders it could not open for empty ones. The walks' folders are
// let go first: the error and its report need descriptors of their own.
void raiseIfOutOfHandles(const std::error_code& ec, std::initializer_list<OpenPath*> walks = {}) {
    if (ec != std::errc::too_many_files_open && ec != std::errc::too_many_files_open_in_system)
        return;
    for (OpenPath* walk : walks)
        if (walk)
            walk->release();
    throw EInOutError("Too many open files", 4);
}

// The source and target trees of a folder copy, walked side by side: the folder of one index
// in both, each reached from the nearest one held open. A walk out of file handles ends the
// copy whichever tree it was in, both walks let go first.
class CopyWalks {
public:
    CopyWalks(const TFolderList& folders, platform::Folder* source, platform::Folder* target)
        : source_(folders, source,
                  [&folders](platform::Folder& parent, int32_t index) {
                      return parent.openFolder(folders.entry(static_cast<size_t>(index)).diskName);
                  }),
          target_(folders, target, [&folders](platform::Folder& parent, int32_t index) {
              return parent.makeFolder(folders.entry(static_cast<size_t>(index)).diskName);
          }) {}

    void raiseIfOutOfHandles(const std::error_code& ec) { ::raiseIfOutOfHandles(ec, {&source_, &target_}); }

    // The target folder of `index`, made where it is missing; null when it cannot be made. That
    // is not reported by itself: it shows as the create error of the first file written there.
    platform::Folder* target(int32_t index) {
        std::error_code error;
        platform::Folder* folder = target_.reach(index, error);
        raiseIfOutOfHandles(error);
        return folder;
    }

    // The source folder of `index` and its entries; null when it cannot be opened or listed.
    const platform::Folder* listSource(int32_t index, std::vector<platform::FolderEntry>& entries) {
        std::error_code error;
        const platform::Folder* folder = source_.reach(index, error);
        if (folder)
            error = folder->list(entries, false);
        raiseIfOutOfHandles(error);
        return error ? nullptr : folder;
    }

private:
    OpenPath source_;
    OpenPath target_;
};

// Every target entry given out so far, file or folder, by its parent's index and its Windows
// name: two source entries of one Windows name must never end as one target entry. A folder
// is made in its own pass, after the files of its parent, so a folder that is the twin of a
// file is always the second of the two.
// Kept apart by parent, so the names of the folder being copied are looked up among its own
// and not among those of the whole tree. The walk takes the folders breadth-first, so the
// parents come in ascending order: a parent before the current one has given out its last
// name, and its set is let go.
class TakenNames {
public:
    // False when the name was given out in that folder before.
    bool take(int32_t parent, const std::string& diskName) {
        return sets_[parent].insert(platform::windowsNameKey(diskName)).second;
    }
    // The same for a folder, whose turn means that every parent before its own is done.
    bool takeFolder(int32_t parent, const std::string& diskName) {
        sets_.erase(sets_.begin(), sets_.lower_bound(parent));
        return take(parent, diskName);
    }

private:
    std::map<int32_t, std::unordered_set<std::string>> sets_;
};

} // namespace

// The breadth-first walk. Each folder is listed once, files and sub-folders together: the
// sizes of its files are the ones AddFolderSize would add, without a second listing. Folder
// links are not followed and a folder met twice (a bind mount of its own ancestor) is taken
// once, so every source ends.
void TXCopy::ScanFolder(platform::Folder& root) {
    std::unordered_set<platform::FileIdentity, IdentityHash> seen{root.identity()};
    std::vector<platform::FolderEntry> entries;
    OpenPath below(*FFolders, &root, [this](platform::Folder& parent, int32_t index) {
        return parent.openFolder(FFolders->entry(static_cast<size_t>(index)).diskName);
    });
    // A large or slow source takes seconds, and a single folder can hold hundreds of thousands
    // of files: the window goes on answering (and paints its first time) meanwhile, inside a
    // folder too. The pump itself looks at most once a millisecond; asking it every few dozen
    // entries keeps even that check off the listing's cost.
    int sinceMessages = 0;
    auto betweenEntries = [&sinceMessages] {
        if (++sinceMessages == 64) {
            sinceMessages = 0;
            processMessages();
        }
    };
    int32_t current = -1;  // the folder being listed: -1 the source folder, else its index
    do {
        std::error_code error;
        const platform::Folder* folder = below.reach(current, error);
        // A folder that cannot be listed (vanished, access refused) counts as empty.
        if (folder)
            error = folder->list(entries, CheckSrcSize, betweenEntries);
        raiseIfOutOfHandles(error, {&below});
        if (!error) {
            for (auto& entry : entries) {
                if (entry.folder) {
                    if (!seen.insert(entry.identity).second)
                        continue;
                    FFolders->add(current, std::move(entry.name), std::move(entry.diskName));
                } else if (CheckSrcSize) {
                    FTotalSize += static_cast<int64_t>(entry.size);
                }
            }
        }
        processMessages();
        current = FFolderIndex;
        ++FFolderIndex;
    } while (FFolderIndex != FolderCount() + 1);
    // FRelPath ends at the last folder's path, where the scan's own steps leave it.
    if (!FFolders->empty())
        FFolders->moveRelPath(FRelPath, -1, static_cast<int32_t>(FFolders->size() - 1));
}

void TXCopy::CopyTree(std::string src, std::string dst) {
    dst = platform::winpath::includeTrailingBackslash(dst);
    bool folderCase;
    if (variant_ == XCopyVariant::Viewer)
        folderCase = FTotalSize > 0 && platform::directoryExists(src);
    else
        folderCase = ScanSource(src) != -1;

    if (folderCase)
        CopyFolder(src, dst);
    else if (platform::fileExists(src))
        CopySingleFile(src, dst);
    else
        ReportNotFound();
}

void TXCopy::ReportNotFound() {
    platform::messageBox(platform::fromUtf8("Zdrojový adresář / soubor neexistuje."),
                         platform::fromUtf8("Upozornění"), platform::MessageBoxButtons::Ok,
                         platform::MessageBoxIcon::Error);
}

namespace {

// Whether the folder dst, or the part of it that exists already, lies inside the folder
// `source`: a copy there would write into the tree it reads, over its own files.
bool targetInsideSource(const platform::Folder& source, const std::string& dst) {
    std::string existing = platform::winpath::excludeTrailingBackslash(dst);
    while (!platform::directoryExists(existing)) {
        std::string parent =
            platform::winpath::excludeTrailingBackslash(platform::winpath::extractFilePath(existing));
        if (parent.empty() || parent == existing)
            return false;
        existing = parent;
    }
    auto folder = platform::Folder::open(existing);
    return folder && folder->isWithin(source.identity());
}

} // namespace

// Recreates the scanned tree under dst, the source folder first, then FFolders in order.
// Source and target folders are held open and every file is opened or created relative to
// them by the name it has on the disk.
void TXCopy::CopyFolder(const std::string& src, const std::string& dst) {
    Stop = false;
    int64_t copied = 0;
    FRelPath.clear();
    auto root = platform::Folder::open(src);
    // Refused before anything is written: the same folder through another drive letter or
    // letter case would have every source file emptied.
    if (root && targetInsideSource(*root, dst))
        throw EFCreateError("Cannot create file " + dst);
    forceFolder(dst);
    auto targetRoot = platform::Folder::open(dst);
    TFolderList none;
    const TFolderList& folders = FFolders ? *FFolders : none;
    CopyWalks walks(folders, root ? &*root : nullptr, targetRoot ? &*targetRoot : nullptr);
    TakenNames taken;
    std::vector<platform::FolderEntry> entries;
    // One buffer for the whole copy, used only where the kernel cannot copy a chunk.
    std::vector<char> buffer(ChunkSize);
    for (FFolderIndex = -1; FFolderIndex != FolderCount(); ++FFolderIndex) {
        FFirstPass = FFolderIndex < 0;
        if (!FFirstPass) {
            folders.moveRelPath(FRelPath, FFolderIndex - 1, FFolderIndex);
            const TFolderList::Entry& folder = folders.entry(static_cast<size_t>(FFolderIndex));
            if (!taken.takeFolder(folder.parent, folder.diskName))
                throw EFOpenError("Cannot open file " + src + FRelPath);
        }
        platform::Folder* target = walks.target(FFolderIndex);
        // Copying less than was measured must not look like success.
        const platform::Folder* source = walks.listSource(FFolderIndex, entries);
        if (!source)
            throw EFOpenError("Cannot open file " + src + FRelPath);
        for (const auto& entry : entries) {
            if (entry.folder)
                continue;
            std::string srcPath = src + FRelPath + entry.name;
            // Two entries of one Windows name would end as one target file, the second
            // silently over the first.
            if (!taken.take(FFolderIndex, entry.diskName))
                throw EFOpenError("Cannot open file " + srcPath);
            platform::FileIdentity identity;
            auto input = source->openFile(entry.diskName, &identity);
            if (!input) {
                walks.raiseIfOutOfHandles(input.error());
                throw EFOpenError("Cannot open file " + srcPath);
            }
            if (!CopyFolderFile(*input, identity, target, entry.diskName, srcPath, dst + FRelPath + entry.name,
                                copied, buffer))
                return;
        }
    }
}

// One file of a folder copy: the file is announced before its create is checked, and each
// block is in the target before it is reported. False when Stop ended the copy.
bool TXCopy::CopyFolderFile(platform::File& input, const platform::FileIdentity& identity, platform::Folder* target,
                            const std::string& diskName, const std::string& srcPath, const std::string& dstPath,
                            int64_t& copied, std::span<char> buffer) {
    auto output = target ? target->createFile(diskName, identity)
                         : platform::Result<platform::File>(std::make_error_code(std::errc::no_such_file_or_directory));
    if (OnZmenaFajlu)
        OnZmenaFajlu(this, srcPath, dstPath);
    if (!output)
        throw EFCreateError("Cannot create file " + dstPath);
    return CopyBlocks(input, *output, BlockChunks::Move::Block, srcPath, dstPath, copied, buffer);
}

// The blocks of one file, each reported as it is moved; false when Stop ended the copy. Where
// a block is read before it is written (ReadThenWrite), it is reported before its write is
// looked at, so a failed write is reported with the bytes read.
bool TXCopy::CopyBlocks(platform::File& input, platform::File& output, BlockChunks::Move move,
                        const std::string& srcPath, const std::string& dstPath, int64_t& copied,
                        std::span<char> buffer) {
    const bool reportBeforeWrite = move == BlockChunks::Move::ReadThenWrite;
    BlockChunks blocks(input, output, BlockSize, buffer, move);
    int64_t n;
    do {
        platform::BlockCopy block = blocks.next();
        if (block.failure == platform::BlockCopy::Failure::Read)
            throw EFReadError("Cannot read file " + srcPath);
        if (block.failure == platform::BlockCopy::Failure::Write && !reportBeforeWrite)
            throw EFWriteError("Cannot write file " + dstPath);
        n = block.bytes;
        copied += n;
        if (OnZmenaSize)
            OnZmenaSize(this, FTotalSize, copied);
        if (block.failure == platform::BlockCopy::Failure::Write)
            throw EFWriteError("Cannot write file " + dstPath);
        processMessages();
        if (Stop) {
            Stop = false;
            return false;
        }
    } while (n == BlockSize);
    // Some file systems report a full disk only when the file is closed.
    if (output.close())
        throw EFWriteError("Cannot write file " + dstPath);
    return true;
}

// A single file: the create is checked before the file is announced, and each block is
// reported before it is written (the chunk is written ahead, and a stop cuts the target back
// to the blocks reported). The bytes pass through the buffer: a read shorter than a block
// ends the copy, which is how a source that shrinks while it is copied still ends.
void TXCopy::CopySingleFile(const std::string& src, const std::string& dst) {
    int64_t copied = 0;
    FTotalSize = measureFile(src);
    forceFolder(dst);
    std::vector<char> buffer(ChunkSize);
    std::string diskName;
    auto folder = platform::Folder::openHolding(src, diskName);
    platform::FileIdentity identity;
    auto source = folder ? folder->openFile(diskName, &identity)
                         : platform::Result<platform::File>(folder.error());
    if (!source)
        throw EFOpenError("Cannot open file " + src);
    std::string targetPath = dst + platform::winpath::extractFileName(src);
    auto targetFolder = platform::Folder::open(dst);
    // The copy is named as the source path spells it, not as the CD stores it.
    std::string targetName = platform::Folder::copyName(platform::winpath::extractFileName(src), diskName);
    // The source itself is never the target: a copy into the file's own folder would empty it.
    auto target = targetFolder ? targetFolder->createFile(targetName, identity)
                               : platform::Result<platform::File>(targetFolder.error());
    if (!target)
        throw EFCreateError("Cannot create file " + targetPath);
    if (OnZmenaFajlu)
        OnZmenaFajlu(this, src, targetPath);
    (void)CopyBlocks(*source, *target, BlockChunks::Move::ReadThenWrite, src, targetPath, copied, buffer);
}
