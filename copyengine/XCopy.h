// TXCopy: measures a file or folder tree on the CD and copies it to the hard disk, block by
// block, reporting every file and every block and honouring a stop request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Folder.h"

class TXCopy;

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

    // Relative paths of all sub-folders of the last scanned folder, breadth-first, without
    // leading or trailing "\"; none before the first folder scan.
    std::unique_ptr<std::vector<std::string>> FFolders;
    int32_t FFolderIndex = 0;
    int64_t FTotalSize = 0;  // byte total of the last scan or single-file copy
    bool FFirstPass = false;
    std::string FRelPath;  // folder being processed, relative, with trailing "\"

private:
    // Where each entry of FFolders lies on the disk: its parent's index (-1 for the source
    // folder) and its name as stored, which its Windows name cannot always give back.
    struct ScannedFolder {
        int32_t parent;
        std::string diskName;
    };

    void ScanFolder(platform::Folder& root);
    void CopyFolder(const std::string& src, const std::string& dst);
    bool CopyFolderFile(const platform::Folder& source, const platform::FolderEntry& entry,
                        platform::Folder* target, const std::string& srcPath,
                        const std::string& dstPath, int64_t& copied, std::span<char> buffer);
    void CopySingleFile(const std::string& src, const std::string& dst);
    void ReportNotFound();
    int64_t FolderCount() const;
    std::vector<int32_t> folderPath(int32_t index) const;

    XCopyVariant variant_;
    std::vector<ScannedFolder> scanned_;  // parallel to FFolders
};
