// Files and folders on Windows: attributes, listings by path, folders, rename.
#include "platform/Files.h"

#include <windows.h>

#include "Listing.h"
#include "SystemCalls.h"
#include "Win32Error.h"
#include "Wide.h"
#include "platform/WinPath.h"

namespace platform {
using win32::wide;

std::optional<uint32_t> getFileAttributes(std::string_view winPath) {
    DWORD attributes = ::GetFileAttributesW(wide(winPath).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return attributes;
}

std::error_code setFileAttributes(std::string_view winPath, uint32_t attributes) {
    if (!::SetFileAttributesW(wide(winPath).c_str(), attributes))
        return win32::lastError();
    return {};
}

bool fileExists(std::string_view winPath) {
    auto attributes = getFileAttributes(winPath);
    return attributes && !(*attributes & faDirectory);
}

bool directoryExists(std::string_view winPath) {
    auto attributes = getFileAttributes(winPath);
    return attributes && (*attributes & faDirectory);
}

std::optional<uint64_t> fileSize(std::string_view winPath) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(wide(winPath).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::error_code createDirectory(std::string_view winPath) {
    if (!win32::sys::createDirectory(wide(winPath)))
        return win32::lastError();
    return {};
}

std::error_code renameFile(std::string_view from, std::string_view to) {
    if (!::MoveFileW(wide(from).c_str(), wide(to).c_str()))
        return win32::lastError();
    return {};
}

std::error_code replaceFile(std::string_view from, std::string_view to) {
    if (!::MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return win32::lastError();
    return {};
}

std::error_code removeFile(std::string_view winPath) {
    if (!::DeleteFileW(wide(winPath).c_str()))
        return win32::lastError();
    return {};
}

std::error_code removeDirectory(std::string_view winPath) {
    if (!::RemoveDirectoryW(wide(winPath).c_str()))
        return win32::lastError();
    return {};
}

std::error_code listFolder(std::string_view folderWinPath, uint32_t mask, bool withSizes,
                           std::vector<FolderEntry>& entries) {
    entries.clear();
    std::error_code error =
        win32::listEntries(wide(winpath::includeTrailingBackslash(folderWinPath)), Listing::Path, withSizes, entries);
    std::erase_if(entries, [mask](const FolderEntry& entry) { return !listingIncludes(entry.attributes, mask); });
    return error;
}

} // namespace platform
