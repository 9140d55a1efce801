// WIN.INI and private INI files on Windows, read and written by the layer's own INI code. The
// system's profile calls pass texts through the machine's ANSI code page, so on a Windows that
// is not Czech they would turn the code page 1250 bytes of descriptors and of our entries into
// other letters; read as bytes, a descriptor reads alike everywhere, and a write keeps every
// byte of the file but the line it changes. A file in UTF-16 (which only the system's calls
// write) is left to those calls, which keep it in UTF-16.
// Files of the Windows directory that a standard user cannot write live on in the per-user
// copy Windows keeps for old programs (see virtualStoreCopy).
#include "platform/Profile.h"

#include <windows.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

#include "Handles.h"
#include "Win32Error.h"
#include "Wide.h"
#include "platform/IniText.h"
#include "platform/Machine.h"
#include "platform/WinPath.h"

namespace platform {
namespace {

// Profile files of Windows 95 were limited to 64 KiB; a larger file than this is no INI file.
constexpr DWORD MaxIniFileSize = 4 * 1024 * 1024;
// Another writer holds the file at most for one read and write of it.
constexpr int ShareRetries = 100;
constexpr DWORD ShareRetryPause = 20;  // milliseconds

using Handle = win32::UniqueHandle;

// Opens the file, waiting a little while another writer has it open.
HANDLE openShared(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
    for (int attempt = 0;; ++attempt) {
        HANDLE handle = ::CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                                      nullptr);
        if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_SHARING_VIOLATION ||
            attempt == ShareRetries)
            return handle;
        ::Sleep(ShareRetryPause);
    }
}

// The whole content of an open file on a disk; nothing for a device, a pipe or a file too
// large to be an INI file.
std::optional<std::string> readAll(HANDLE handle) {
    LARGE_INTEGER size;
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size) ||
        size.QuadPart > MaxIniFileSize)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    if (!win32::readAll(handle, bytes))
        return std::nullopt;
    return bytes;
}

bool isUtf16(const std::string& bytes) { return bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE'; }

std::string trimmedDefault(std::string_view defaultValue) {
    return std::string(defaultValue.substr(0, defaultValue.find_last_not_of(" \t") + 1));
}

std::string systemRead(std::string_view section, std::string_view key, std::string_view defaultValue,
                       const std::wstring& file) {
    std::vector<wchar_t> buffer(MaxIniFileSize / 64);
    DWORD n = ::GetPrivateProfileStringW(win32::wide(section).c_str(), win32::wide(key).c_str(),
                                         win32::wide(defaultValue).c_str(), buffer.data(),
                                         DWORD(buffer.size()), file.c_str());
    return win32::narrow(std::wstring_view(buffer.data(), n));
}

std::error_code systemWrite(std::string_view section, std::string_view key, std::string_view value,
                            const std::wstring& file) {
    ::SetLastError(ERROR_SUCCESS);
    if (!::WritePrivateProfileStringW(win32::wide(section).c_str(), win32::wide(key).c_str(),
                                      win32::wide(value).c_str(), file.c_str()))
        return win32::lastError();
    return {};
}

bool writeAll(HANDLE handle, const std::string& bytes) {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN))
        return false;
    size_t total = 0;
    while (total < bytes.size()) {
        DWORD done = 0;
        if (!::WriteFile(handle, bytes.data() + total, DWORD(bytes.size() - total), &done, nullptr) || done == 0)
            return false;
        total += done;
    }
    return ::SetEndOfFile(handle) != 0;
}

// The user's folder stays for the process's life; the type scans read a file hundreds of times.
const std::string& localAppData() {
    static const std::string folder = [] {
        wchar_t buffer[MAX_PATH];
        if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer)))
            return std::string();
        return win32::narrow(buffer);
    }();
    return folder;
}

// A standard user of today's Windows may not write its Windows directory. Windows gives the
// programs that predate user rights (the CD's own launcher among them) a per-user copy of a
// file there instead, and such a program sees that copy from then on. Ours read and write the
// same copy, so that they and the CD's launcher share one WIN.INI.
std::string virtualStoreCopy(std::string_view path) {
    return winpath::virtualStorePath(path, windowsDirectory(), localAppData());
}

bool isFile(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folders of a path's folder part, made where missing.
void makeFolders(const std::wstring& path) {
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
}

std::string readIni(std::string_view section, std::string_view key, std::string_view defaultValue,
                    const std::wstring& path) {
    // The default loses its trailing blanks, as the Windows call documents.
    std::string result = trimmedDefault(defaultValue);
    // Readers never wait: a file another program writes is read as it is, as the system does.
    Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) {
        if (std::optional<std::string> bytes = readAll(file.get())) {
            if (isUtf16(*bytes))
                result = systemRead(section, key, result, path);
            else if (auto value = IniText(*bytes).value(section, key))
                result = std::move(*value);
        }
    }
    return result;
}

std::error_code writeIni(std::string_view section, std::string_view key, std::string_view value,
                         const std::wstring& path) {
    // Written in place, as the system writes profile files: a link stays a link, the file keeps
    // its owner and rights, and nothing is left beside it. Other writers wait while we hold
    // it; a read-only file cannot be opened for writing and is not written.
    Handle file(openShared(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS));
    if (!file.valid())
        return win32::lastError();
    std::optional<std::string> bytes = readAll(file.get());
    if (!bytes)
        return std::make_error_code(std::errc::file_too_large);
    if (isUtf16(*bytes)) {
        file.close();
        return systemWrite(section, key, value, path);
    }
    IniText ini(*bytes);
    if (std::error_code error = ini.setValue(section, key, value))
        return error;
    std::string text = ini.text();
    if (text == *bytes)
        return {};
    if (!writeAll(file.get(), text))
        return win32::lastError();
    return {};
}

// The system file refused a write: the per-user copy is made from its text, so that every
// other line of it stays, and written instead. A file marked read-only is another matter: the
// user has said it is not to change, and Windows keeps no copy of it either.
std::error_code writeVirtualCopy(std::string_view section, std::string_view key, std::string_view value,
                                 const std::wstring& system, const std::wstring& copy) {
    DWORD attributes = ::GetFileAttributesW(system.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return std::make_error_code(std::errc::permission_denied);
    makeFolders(copy);
    // Fails when the system file is missing: the write below then makes the copy afresh.
    // The copy must not exist yet, or it would be the file written in the first place.
    if (!::CopyFileW(system.c_str(), copy.c_str(), TRUE) && ::GetLastError() == ERROR_FILE_EXISTS)
        return std::make_error_code(std::errc::file_exists);
    return writeIni(section, key, value, copy);
}

} // namespace

std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    std::string_view fileWinPath) {
    std::wstring path = win32::wide(fileWinPath);
    if (std::wstring copy = win32::wide(virtualStoreCopy(fileWinPath)); !copy.empty() && isFile(copy))
        path = copy;
    return clipToBuffer(readIni(section, key, defaultValue, path), bufferSize);
}

std::error_code writePrivateProfileString(std::string_view section, std::string_view key,
                                          std::string_view value, std::string_view fileWinPath) {
    // A text that cannot be written is refused before a missing file is made.
    if (std::error_code error = IniText().setValue(section, key, value))
        return error;
    const std::wstring path = win32::wide(fileWinPath);
    const std::wstring copy = win32::wide(virtualStoreCopy(fileWinPath));
    if (!copy.empty() && isFile(copy))
        return writeIni(section, key, value, copy);
    std::error_code error = writeIni(section, key, value, path);
    if (error == std::error_code(ERROR_ACCESS_DENIED, std::system_category()) && !copy.empty())
        return writeVirtualCopy(section, key, value, path, copy);
    return error;
}

} // namespace platform
