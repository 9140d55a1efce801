// Open folders on Windows: a handle to the folder, held open while the walk is in it (so it
// cannot be renamed away meanwhile), with entries reached below the path the system gives
// for that handle. That path is asked for once, when the folder is opened: every question to
// the system costs a round trip to the Wine server, and a copy asks several per file.
// Folder links (reparse points) are never entered. Its listing loop is the layer's only one:
// listings by path go through it too.
#include "platform/Folder.h"

#include <windows.h>
#include <winternl.h>

#include <memory>
#include <optional>

#include "Handles.h"
#include "Listing.h"
#include "SystemCalls.h"
#include "Win32Error.h"
#include "Wide.h"
#include "platform/CodePage.h"

namespace platform {
namespace {

using win32::identityOf;
using win32::utf8Of;
using win32::wideOfUtf8;

std::error_code refused() { return std::error_code(ERROR_ACCESS_DENIED, std::system_category()); }

bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// "X:" alone names the current folder of drive X, which a program of ours never means: the
// folder of a path that is just a drive is its root.
std::wstring withDriveRoot(std::wstring path) {
    if (path.size() == 2 && path[1] == L':')
        path += L'\\';
    return path;
}

// A folder opened by its path, a link to a folder refused.
Result<HANDLE> openFolderHandle(const std::wstring& path) {
    win32::UniqueHandle handle(win32::sys::createFile(withDriveRoot(path), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!handle.valid())
        return win32::lastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        isLink(info.dwFileAttributes))
        return std::error_code(ERROR_DIRECTORY, std::system_category());
    return handle.release();
}

// The folder's path as the system knows it for the open handle, without the "\\?\" prefix
// of a drive path. Kept in UTF-16, so that a folder whose name code page 1250 lacks is still
// reached.
std::wstring pathOf(HANDLE handle) {
    wchar_t path[MAX_PATH * 4];
    DWORD n = ::GetFinalPathNameByHandleW(handle, path, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= MAX_PATH * 4)
        return {};
    std::wstring text(path, n);
    if (text.rfind(L"\\\\?\\", 0) == 0 && text.size() >= 6 && text[5] == L':')
        text.erase(0, 4);
    if (!text.empty() && text.back() == L'\\')
        text.pop_back();
    return text;
}

// An entry of the folder at base: its disk name is the UTF-8 of its UTF-16 name.
std::wstring below(const std::wstring& base, const std::string& diskName) {
    return base + L"\\" + wideOfUtf8(diskName);
}

} // namespace

// Disk names are the UTF-8 of the system's UTF-16 names, so that none is lost to the code page;
// the Windows name is their code page 1250 form.
std::string windowsNameKey(std::string_view diskName) { return lowerCase(fromUtf8(diskName)); }

// What a Windows folder keeps beside its handle: the path its entries are reached below.
struct Folder::TargetNames {
    std::wstring path;
    // The folder's volume serial, asked for on the first file opened with its identity: a
    // file lies on the volume of its folder, and asking for the serial is a round trip to the
    // system's mount manager, the dearest call of a file's open.
    std::optional<DWORD> volume;
};

namespace {
// Empty for a folder whose path the system did not give (or one moved from).
template <class Names>
const std::wstring& basePath(const Names& names) {
    static const std::wstring none;
    return names ? names->path : none;
}
} // namespace

void Folder::DropNames::operator()(TargetNames* names) const { delete names; }

Folder::Folder(NativeHandle handle) : handle_(handle), names_(new TargetNames{pathOf(handle), {}}) {}

Result<Folder> Folder::open(std::string_view winPath) {
    Result<HANDLE> folder = openFolderHandle(win32::wide(winPath));
    if (!folder)
        return folder.error();
    return Folder(*folder);
}

// The name a path gives is the name Windows creates.
std::string Folder::copyName(std::string_view, const std::string& diskName) { return diskName; }

Result<Folder> Folder::openHolding(std::string_view winPath, std::string& diskName) {
    std::string path(winPath);
    size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos || slash + 1 == path.size())
        return std::make_error_code(std::errc::is_a_directory);
    diskName = toUtf8(path.substr(slash + 1));
    Result<HANDLE> opened = openFolderHandle(win32::wide(path.substr(0, slash)));
    if (!opened)
        return opened.error();
    return Folder(*opened);
}

namespace {

// An entry as a walk takes it; false when it is left out.
bool walkEntry(const WIN32_FIND_DATAW& data, const std::wstring& folder, FolderEntry& entry) {
    entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (entry.folder && isLink(data.dwFileAttributes))
        return false;  // a folder link is not followed: no loops, nothing outside the tree
    if (!entry.folder) {
        entry.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        return true;
    }
    // Only a folder's identity is asked for (a walk takes a folder once); opening every file
    // for its own made a scan cost an open per file. A question of status, as fstatat is on
    // Linux, not an open a fault could be aimed at: the folder's own open follows.
    win32::UniqueHandle handle(::CreateFileW((folder + data.cFileName).c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle.valid())
        entry.identity = identityOf(handle.get());
    return true;
}

// An entry as a listing by path takes it: every one, with the attributes the system gives.
void pathEntry(const WIN32_FIND_DATAW& data, bool withSizes, FolderEntry& entry) {
    entry.attributes = data.dwFileAttributes;
    entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (withSizes && !entry.folder)
        entry.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

} // namespace

std::error_code win32::listEntries(const std::wstring& folder, Listing how, bool withSizes,
                                   std::vector<FolderEntry>& entries, const std::function<void()>& between) {
    entries.clear();
    WIN32_FIND_DATAW data;
    HANDLE first = win32::sys::findFirstFile(folder + (how == Listing::Walk ? L"*" : L"*.*"), data);
    if (first == INVALID_HANDLE_VALUE)
        // A drive's root folder has no "." and "..": empty, it has no entry at all.
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? std::error_code() : win32::lastError();
    // Closed also when `between` throws.
    win32::UniqueFind search(first);
    HANDLE find = search.get();
    do {
        if (between)
            between();
        FolderEntry entry;
        entry.diskName = utf8Of(data.cFileName);
        if (how == Listing::Walk) {
            if (isDotName(entry.diskName) || !walkEntry(data, folder, entry))
                continue;
        } else {
            pathEntry(data, withSizes, entry);
        }
        entry.name = fromUtf8(entry.diskName);
        entries.push_back(std::move(entry));
    } while (::FindNextFileW(find, &data));
    DWORD error = ::GetLastError();
    return error == ERROR_NO_MORE_FILES ? std::error_code() : std::error_code(int(error), std::system_category());
}

// The find data carry the sizes whether asked for or not.
std::error_code Folder::list(std::vector<FolderEntry>& entries, bool withSizes,
                             const std::function<void()>& between) const {
    entries.clear();
    const std::wstring& base = basePath(names_);
    if (base.empty())
        return std::error_code(ERROR_PATH_NOT_FOUND, std::system_category());
    return win32::listEntries(base + L"\\", Listing::Walk, withSizes, entries, between);
}

Result<Folder> Folder::openFolder(const std::string& diskName) const {
    Result<HANDLE> folder = openFolderHandle(below(basePath(names_), diskName));
    if (!folder)
        return folder.error();
    return Folder(*folder);
}

Result<File> Folder::openFile(const std::string& diskName, FileIdentity* identity) const {
    HANDLE handle = win32::sys::createFile(below(basePath(names_), diskName), GENERIC_READ, FILE_SHARE_READ,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE)
        return win32::lastError();
    File file(handle);
    // Only a file on a disk: no device, no pipe.
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return refused();
    if (identity) {
        // The same identity identityOf gives (volume serial, file index), the serial taken
        // from the folder: the index alone is a plain query of the open file.
        FILE_INTERNAL_INFORMATION index{};
        IO_STATUS_BLOCK status{};
        if (names_ && ::NtQueryInformationFile(handle, &status, &index, sizeof index, FileInternalInformation) >= 0) {
            if (!names_->volume) {
                BY_HANDLE_FILE_INFORMATION info{};
                if (::GetFileInformationByHandle(handle_, &info))
                    names_->volume = info.dwVolumeSerialNumber;
            }
            *identity = names_->volume ? FileIdentity{uint64_t(*names_->volume) + 1, uint64_t(index.IndexNumber.QuadPart)}
                                       : identityOf(handle);
        } else {
            *identity = identityOf(handle);
        }
    }
    return file;
}

// Nothing to read: the system itself meets names without regard to letter case.
void Folder::readTargetNames() {}

// The system meets names without regard to letter case itself: the entry found is the one
// a create would meet.
std::string Folder::targetName(const std::string& diskName) {
    if (diskName.find_first_of("*?") != std::string::npos)
        return diskName;
    WIN32_FIND_DATAW data;
    HANDLE find = win32::sys::findFirstFile(below(basePath(names_), diskName), data);
    if (find == INVALID_HANDLE_VALUE)
        return diskName;
    win32::UniqueFind search(find);
    return utf8Of(data.cFileName);
}

Result<Folder> Folder::makeFolder(const std::string& diskName) {
    // A folder that is made at once had no entry of its name in any letter case, so the
    // name asked for is the name it gets; only one already there needs its name looked up.
    std::wstring path = below(basePath(names_), diskName);
    if (!win32::sys::createDirectory(path)) {
        path = below(basePath(names_), targetName(diskName));
        if (!win32::sys::createDirectory(path) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return win32::lastError();
    }
    Result<HANDLE> folder = openFolderHandle(path);
    if (!folder)
        return folder.error();
    return Folder(*folder);
}

Result<File> Folder::createFile(const std::string& diskName, const FileIdentity& source) {
    // The usual case, a file that is not there yet in any letter case, is one request: a
    // create that never opens what is there. Only when it fails is the entry looked at.
    HANDLE created = win32::sys::createFile(below(basePath(names_), diskName), GENERIC_READ | GENERIC_WRITE, 0,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (created != INVALID_HANDLE_VALUE)
        return File(created);
    const std::wstring path = below(basePath(names_), targetName(diskName));
    const DWORD existing = ::GetFileAttributesW(path.c_str());
    if (existing == INVALID_FILE_ATTRIBUTES) {
        HANDLE handle =
            win32::sys::createFile(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (handle == INVALID_HANDLE_VALUE)
            return win32::lastError();
        return File(handle);
    }
    if (existing & FILE_ATTRIBUTE_DIRECTORY)
        return std::make_error_code(std::errc::is_a_directory);
    if (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) || isLink(existing))
        return refused();
    // Opened before it is emptied: the very file being copied must stay whole.
    HANDLE handle = win32::sys::createFile(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE)
        return win32::lastError();
    File file(handle);
    if (::GetFileType(handle) != FILE_TYPE_DISK || identityOf(handle) == source)
        return refused();
    if (!::SetEndOfFile(handle))
        return win32::lastError();
    return file;
}

FileIdentity Folder::identity() const { return identityOf(handle_); }

bool Folder::isWithin(const FileIdentity& ancestor) const {
    std::wstring path = basePath(names_);
    while (!path.empty()) {
        if (Result<HANDLE> opened = openFolderHandle(path)) {
            win32::UniqueHandle folder(*opened);
            if (identityOf(folder.get()) == ancestor)
                return true;
        }
        size_t slash = path.find_last_of(L'\\');
        if (slash == std::wstring::npos)
            break;
        path.erase(slash);
    }
    return false;
}

} // namespace platform
