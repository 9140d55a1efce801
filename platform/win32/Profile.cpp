// WIN.INI and private INI files on Windows, read and written by the layer's own INI code. The
// system's profile calls pass texts through the machine's ANSI code page, so on a Windows that
// is not Czech they would turn the code page 1250 bytes of descriptors and of our entries into
// other letters; read as bytes, a descriptor reads alike everywhere, and a write keeps every
// byte of the file but the line it changes. A file in UTF-16 (which only the system's calls
// write) is left to those calls, which keep it in UTF-16.
#include "platform/Profile.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "Win32Error.h"
#include "Wide.h"
#include "platform/IniText.h"
#include "platform/Machine.h"

namespace platform {
namespace {

// Profile files of Windows 95 were limited to 64 KiB; a larger file than this is no INI file.
constexpr DWORD MaxIniFileSize = 4 * 1024 * 1024;
// Another writer holds the file at most for one read and write of it.
constexpr int ShareRetries = 100;
constexpr DWORD ShareRetryPause = 20;  // milliseconds

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    void close() {
        if (valid())
            ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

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
    DWORD done = 0;
    size_t total = 0;
    while (total < bytes.size()) {
        if (!::ReadFile(handle, bytes.data() + total, DWORD(bytes.size() - total), &done, nullptr))
            return std::nullopt;
        if (done == 0)
            break;
        total += done;
    }
    bytes.resize(total);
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

std::string winIni() { return windowsDirectory() + "win.ini"; }

} // namespace

std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    std::string_view fileWinPath) {
    // The default loses its trailing blanks, as the Windows call documents.
    std::string result = trimmedDefault(defaultValue);
    const std::wstring path = win32::wide(fileWinPath);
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
    return clipToBuffer(std::move(result), bufferSize);
}

std::error_code writePrivateProfileString(std::string_view section, std::string_view key,
                                          std::string_view value, std::string_view fileWinPath) {
    // A text that cannot be written is refused before a missing file is made.
    if (std::error_code error = IniText().setValue(section, key, value))
        return error;
    const std::wstring path = win32::wide(fileWinPath);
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

std::string getProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t bufferSize) {
    return getPrivateProfileString(section, key, defaultValue, bufferSize, winIni());
}

std::error_code writeProfileString(std::string_view section, std::string_view key,
                                   std::string_view value) {
    return writePrivateProfileString(section, key, value, winIni());
}

} // namespace platform
