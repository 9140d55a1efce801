// TXCopy: measures a file or folder tree on the CD and copies it to the hard disk, block by
// block, reporting every file and every block and honouring a stop request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "copyengine/BlockChunks.h"
#include "platform/Folder.h"

class TXCopy;

// The sub-folders of a scanned folder, breadth-first. Each is kept as its parent's index and
// its own name, so a folder costs the same whatever its depth; its relative path (without
// leading or trailing "\", for example a\c) is built when it is asked for.
class TFolderList {
public:
    struct Entry {
        int32_t parent;        // index of the parent folder, -1 for the source folder
        int32_t depth;         // 1 for a folder directly in the source folder
        std::string name;      // the Windows name
        std::string diskName;  // the name as stored, which the Windows name cannot always give back
    };

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const Entry& entry(size_t index) const { return entries_[index]; }
    void add(int32_t parent, std::string name, std::string diskName);

    // The relative path of a folder.
    std::string operator[](size_t index) const;
    operator std::vector<std::string>() const;
    bool operator==(const std::vector<std::string>& paths) const;

    // Turns `relPath`, the relative path with trailing "\" of folder `from` (empty for the
    // source folder, -1), into that of folder `to`: only the parts that differ are cut off and
    // appended, so a walk from one folder to the next costs the steps between them.
    void moveRelPath(std::string& relPath, int32_t from, int32_t to) const;

private:
    int32_t depthOf(int32_t index) const { return index < 0 ? 0 : entries_[static_cast<size_t>(index)].depth; }

    std::vector<Entry> entries_;
};

// The two programs carry slightly different copies of the component: the viewer measures a
// folder before it copies it, the setup program lets the copy measure the source itself.
enum class XCopyVariant { Viewer, Setup };

// A file copy starts: full source path, full target path.
using ZmenaFajlu = std::function<void(TXCopy* Sender, std::string src, std::string dst)>;
// Progress: max is the byte total, cur the bytes read so far.
using ZmenaSize = std::function<void(TXCopy* Sender, int64_t max, int64_t cur)>;

// The application's "process pending messages", run once after every block so that the
// window stays alive during a long copy. A no-op until the application sets it.
void SetApplicationMessagePump(std::function<void()> pump);

// True when every bit of mask is set in the attributes of path; when the attributes cannot
// be read (no such path), every bit counts as set.
bool HasAttribute(const std::string& path, uint16_t mask);

class TXCopy {
public:
    // Bytes per read and write; also the buffer size and the end-of-file test.
    static constexpr int64_t BlockSize = 8192;
    // Bytes moved at once behind the blocks; the events, the message pass and the Stop test
    // still come after every block.
    static constexpr int64_t ChunkSize = 128 * BlockSize;

    explicit TXCopy(XCopyVariant variant);

    // Measures a source; builds FFolders when it is a folder. Viewer variant: the size of a
    // file, 0 when nothing is there; setup variant: -1 for anything that is not a folder.
    int64_t ScanSource(std::string src);
    // Copies the file src, or the folder src given with a trailing "\", into the folder dst.
    void CopyTree(std::string src, std::string dst);
    // Adds the sizes of the files lying directly in folder (with trailing "\") to FTotalSize.
    void AddFolderSize(std::string folder);

    XCopyVariant Variant() const { return variant_; }

    ZmenaFajlu OnZmenaFajlu;
    ZmenaSize OnZmenaSize;
    bool CheckSrcSize = true;  // the scan adds up file sizes
    bool Stop = false;         // set to end a running copy at the next block

    // All sub-folders of the last scanned folder, breadth-first; none before the first folder
    // scan.
    std::unique_ptr<TFolderList> FFolders;
    int64_t FTotalSize = 0;  // byte total of the last scan or single-file copy

private:
    int32_t FFolderIndex = 0;  // the folder of FFolders being walked, -1 for the source folder
    bool FFirstPass = false;   // the copy is at the source folder itself
    std::string FRelPath;      // folder being processed, relative, with trailing "\"

    void ScanFolder(platform::Folder& root);
    void CopyFolder(const std::string& src, const std::string& dst);
    bool CopyFolderFile(platform::File& input, const platform::FileIdentity& identity, platform::Folder* target,
                        const std::string& diskName, const std::string& srcPath, const std::string& dstPath,
                        int64_t& copied, std::span<char> buffer);
    bool CopyBlocks(platform::File& input, platform::File& output, BlockChunks::Move move, const std::string& srcPath,
                    const std::string& dstPath, int64_t& copied, std::span<char> buffer);
    void CopySingleFile(const std::string& src, const std::string& dst);
    void ReportNotFound();
    int64_t FolderCount() const;

    XCopyVariant variant_;
};
