// Open folders on Windows: the folder's path, with each entry reached as that path and its
// listed name. A folder link (a reparse point) is never entered by a walk.
#include "platform/Folder.h"

#include <windows.h>

#include "platform/CodePage.h"
#include "platform/WinPath.h"
#include "Win32Error.h"

namespace platform {
namespace {

std::error_code refused() { return std::make_error_code(std::errc::permission_denied); }

bool isDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The identity of a folder, read through a handle that only asks for its attributes.
FileIdentity folderIdentity(std::string path) {
    // "C:" alone would name the drive's current folder, "C:\foo\" is not every system's form.
    path = winpath::excludeTrailingBackslash(path);
    if (path.size() == 2 && path[1] == ':')
        path += '\\';
    HANDLE handle = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info;
    FileIdentity identity;
    if (::GetFileInformationByHandle(handle, &info))
        identity = {static_cast<uint64_t>(info.dwVolumeSerialNumber) | (uint64_t{1} << 32),
                    (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    ::CloseHandle(handle);
    return identity;
}

bool isPlainFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

// Names on Windows are code page texts already, compared without regard to case.
std::string windowsNameKey(std::string_view diskName) { return lowerCase(diskName); }

struct Folder::TargetNames {};

Folder::Folder(int fd) : fd_(fd) {}
Folder::Folder(std::string path) : path_(winpath::includeTrailingBackslash(path)) {}

Folder::Folder(Folder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    return *this;
}

Folder::~Folder() = default;

Result<Folder> Folder::open(std::string_view winPath) {
    const std::string path(winPath);
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return win32::lastError();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::make_error_code(std::errc::not_a_directory);
    return Folder(path);
}

Result<Folder> Folder::openHolding(std::string_view winPath, std::string& diskName) {
    const std::string path(winPath);
    diskName = winpath::extractFileName(path);
    if (diskName.empty())
        return std::make_error_code(std::errc::is_a_directory);
    std::string folder = winpath::extractFilePath(path);
    if (folder.empty())
        folder = ".\\";
    return open(folder);
}

std::error_code Folder::list(std::vector<FolderEntry>& entries, bool withSizes) const {
    entries.clear();
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((path_ + "*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD code = ::GetLastError();
        return code == ERROR_FILE_NOT_FOUND ? std::error_code() : win32::lastError();
    }
    do {
        if (isDotEntry(data.cFileName))
            continue;
        FolderEntry entry;
        entry.diskName = data.cFileName;
        entry.name = data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A folder link is not followed: no loops, nothing outside the tree.
            if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                continue;
            entry.folder = true;
            entry.identity = folderIdentity(path_ + data.cFileName);
        } else if (withSizes) {
            entry.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        }
        entries.push_back(std::move(entry));
    } while (::FindNextFileA(find, &data));
    DWORD code = ::GetLastError();
    ::FindClose(find);
    return code == ERROR_NO_MORE_FILES ? std::error_code() : win32::lastError();
}

Result<Folder> Folder::openFolder(const std::string& diskName) const {
    const std::string path = path_ + diskName;
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return win32::lastError();
    if (!isPlainFolder(attributes))
        return refused();
    return Folder(path);
}

Result<File> Folder::openFile(const std::string& diskName, FileIdentity* identity) const {
    auto file = File::openRead(path_ + diskName);
    if (!file)
        return file.error();
    if (identity) {
        auto id = file->identity();
        if (!id)
            return id.error();
        *identity = *id;
    }
    return file;
}

void Folder::readTargetNames() {}

// The file system compares names without regard to case itself.
std::string Folder::targetName(const std::string& diskName) { return diskName; }

Result<Folder> Folder::makeFolder(const std::string& diskName) {
    const std::string path = path_ + diskName;
    if (!::CreateDirectoryA(path.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return win32::lastError();
    return openFolder(diskName);
}

Result<File> Folder::createFile(const std::string& diskName, const FileIdentity& source) {
    const std::string path = path_ + diskName;
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return std::make_error_code(std::errc::is_a_directory);
        // A link is never written through.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return refused();
        // A copy onto the source itself would empty it.
        if (auto existing = File::openRead(path)) {
            auto id = existing->identity();
            if (id && *id == source)
                return refused();
        }
    }
    // File::create refuses a read-only, hidden or system file.
    return File::create(path);
}

FileIdentity Folder::identity() const { return folderIdentity(path_); }

bool Folder::isWithin(const FileIdentity& ancestor) const {
    std::string path = winpath::excludeTrailingBackslash(path_);
    for (int depth = 0; depth < 4096; ++depth) {
        if (folderIdentity(path) == ancestor)
            return true;
        std::string parent = winpath::excludeTrailingBackslash(winpath::extractFilePath(path));
        if (parent.empty() || parent == path)
            return false;
        path = parent;
    }
    return false;
}

} // namespace platform
