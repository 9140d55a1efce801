// TXCopy: the breadth-first scan of a source folder and the block copy of a file or tree.
#include "copyengine/XCopy.h"

#include <system_error>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/WinPath.h"

namespace {

// Every file, hidden and system ones included, and no folder.
constexpr uint32_t FilesMask = platform::faReadOnly | platform::faHidden | platform::faSysFile |
                               platform::faArchive;
// Files and folders alike.
constexpr uint32_t FilesAndFoldersMask = FilesMask | platform::faDirectory;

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

// The size of a file, measured by opening it for reading as the component always has.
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
    std::vector<platform::DirEntry> entries;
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
    FFolders = std::make_unique<std::vector<std::string>>();
    FFolderIndex = 0;
    FTotalSize = 0;
    FRelPath.clear();
    ScanFolder(src);
    return FTotalSize;
}

// The breadth-first walk. Each folder is listed once, files and sub-folders together: the
// sizes of its files are the ones AddFolderSize would add, without a second listing.
void TXCopy::ScanFolder(const std::string& src) {
    std::vector<platform::DirEntry> entries;
    do {
        entries.clear();
        // A folder that cannot be listed (vanished, access refused) counts as empty.
        if (!platform::listFolder(src + FRelPath, FilesAndFoldersMask, CheckSrcSize, entries)) {
            for (const auto& entry : entries) {
                if (isDotEntry(entry.name))
                    continue;
                if (entry.attributes & platform::faDirectory)
                    FFolders->push_back(FRelPath + entry.name);
                else if (CheckSrcSize)
                    FTotalSize += static_cast<int64_t>(entry.size);
            }
        }
        if (FFolderIndex <= FolderCount() - 1)
            FRelPath = (*FFolders)[FFolderIndex] + "\\";
        ++FFolderIndex;
    } while (FFolderIndex != FolderCount() + 1);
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

// Recreates the scanned tree under dst, the source folder first, then FFolders in order.
void TXCopy::CopyFolder(const std::string& src, const std::string& dst) {
    Stop = false;
    FFirstPass = true;
    FFolderIndex = -1;
    int64_t copied = 0;
    FRelPath.clear();
    std::vector<platform::DirEntry> entries;
    do {
        if (FFirstPass) {
            forceFolder(dst);
            FFirstPass = false;
        } else {
            FRelPath = (*FFolders)[FFolderIndex] + "\\";
            forceFolder(dst + FRelPath);
        }
        entries.clear();
        // Copying less than was measured must not look like success.
        if (platform::listFolder(src + FRelPath, FilesMask, false, entries))
            throw EFOpenError("Cannot open file " + src + FRelPath);
        for (const auto& entry : entries) {
            if (isDotEntry(entry.name) || (entry.attributes & platform::faDirectory))
                continue;
            if (!CopyFolderFile(src + FRelPath + entry.name, dst + FRelPath + entry.name, copied))
                return;
        }
        ++FFolderIndex;
    } while (FFolderIndex != FolderCount());
}

// One file of a folder copy: the file is announced before its create is checked, and each
// block is in the target before it is reported. False when Stop ended the copy.
bool TXCopy::CopyFolderFile(const std::string& srcPath, const std::string& dstPath,
                            int64_t& copied) {
    std::vector<char> buffer(BlockSize);  // used only where the kernel cannot copy the block
    auto source = platform::File::openRead(srcPath);
    if (!source)
        throw EFOpenError("Cannot open file " + srcPath);
    auto target = platform::File::create(dstPath);
    if (OnZmenaFajlu)
        OnZmenaFajlu(this, srcPath, dstPath);
    if (!target)
        throw EFCreateError("Cannot create file " + dstPath);
    int64_t n;
    do {
        platform::BlockCopy block = target->copyBlockFrom(*source, buffer);
        if (block.failure == platform::BlockCopy::Failure::Read)
            throw EFReadError("Cannot read file " + srcPath);
        if (block.failure == platform::BlockCopy::Failure::Write)
            throw EFWriteError("Cannot write file " + dstPath);
        n = block.bytes;
        copied += n;
        if (OnZmenaSize)
            OnZmenaSize(this, FTotalSize, copied);
        processMessages();
        if (Stop) {
            Stop = false;
            return false;
        }
    } while (n == BlockSize);
    // Some file systems report a full disk only when the file is closed.
    if (target->close())
        throw EFWriteError("Cannot write file " + dstPath);
    return true;
}

// A single file: the create is checked before the file is announced, and each block is
// reported before it is written. The block therefore passes through the buffer: its size is
// known only once it has been read, and the report must come before the target holds it.
void TXCopy::CopySingleFile(const std::string& src, const std::string& dst) {
    int64_t copied = 0;
    FTotalSize = measureFile(src);
    forceFolder(dst);
    std::vector<char> buffer(BlockSize);
    auto source = platform::File::openRead(src);
    if (!source)
        throw EFOpenError("Cannot open file " + src);
    std::string targetPath = dst + platform::winpath::extractFileName(src);
    auto target = platform::File::create(targetPath);
    if (!target)
        throw EFCreateError("Cannot create file " + targetPath);
    if (OnZmenaFajlu)
        OnZmenaFajlu(this, src, targetPath);
    int64_t n;
    do {
        n = source->read(buffer.data(), BlockSize);
        if (n < 0)
            throw EFReadError("Cannot read file " + src);
        copied += n;
        if (OnZmenaSize)
            OnZmenaSize(this, FTotalSize, copied);
        if (n > 0 && target->write(buffer.data(), n) != n)
            throw EFWriteError("Cannot write file " + targetPath);
        processMessages();
        if (Stop) {
            Stop = false;
            return;
        }
    } while (n == BlockSize);
    if (target->close())
        throw EFWriteError("Cannot write file " + targetPath);
}
