// WIN.INI and private INI files on Windows: the system's profile functions.
#include "platform/Profile.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Win32Error.h"

namespace platform {
namespace {

// Texts that would put a line break, a key's "=" or a section's "]" into the file are refused,
// as the Linux layer refuses them: the functions would write them as they are, and a value
// could then add keys of its own.
bool breaksLines(std::string_view section, std::string_view key, std::string_view value) {
    constexpr std::string_view lineBreaks = "\r\n";
    return section.find_first_of(lineBreaks) != std::string_view::npos || section.find(']') != std::string_view::npos ||
           key.find_first_of(lineBreaks) != std::string_view::npos || key.find('=') != std::string_view::npos ||
           value.find_first_of(lineBreaks) != std::string_view::npos;
}

template <class Read>
std::string readWith(size_t bufferSize, Read read) {
    if (bufferSize == 0)
        return "";
    // The functions take a 32-bit size; a larger buffer than that would never fill.
    const DWORD size = static_cast<DWORD>(std::min<size_t>(bufferSize, 0x7fffffff));
    std::vector<char> buffer(size);
    DWORD n = read(buffer.data(), size);
    return std::string(buffer.data(), std::min<DWORD>(n, size - 1));
}

} // namespace

std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    std::string_view fileWinPath) {
    const std::string s(section), k(key), d(defaultValue), f(fileWinPath);
    return readWith(bufferSize, [&](char* buffer, DWORD size) {
        return ::GetPrivateProfileStringA(s.c_str(), k.c_str(), d.c_str(), buffer, size, f.c_str());
    });
}

std::error_code writePrivateProfileString(std::string_view section, std::string_view key,
                                          std::string_view value, std::string_view fileWinPath) {
    if (breaksLines(section, key, value))
        return std::make_error_code(std::errc::invalid_argument);
    const std::string s(section), k(key), v(value), f(fileWinPath);
    ::SetLastError(ERROR_SUCCESS);
    if (!::WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(), f.c_str()))
        return win32::lastError();
    return {};
}

std::string getProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t bufferSize) {
    const std::string s(section), k(key), d(defaultValue);
    return readWith(bufferSize, [&](char* buffer, DWORD size) {
        return ::GetProfileStringA(s.c_str(), k.c_str(), d.c_str(), buffer, size);
    });
}

std::error_code writeProfileString(std::string_view section, std::string_view key,
                                   std::string_view value) {
    if (breaksLines(section, key, value))
        return std::make_error_code(std::errc::invalid_argument);
    const std::string s(section), k(key), v(value);
    ::SetLastError(ERROR_SUCCESS);
    if (!::WriteProfileStringA(s.c_str(), k.c_str(), v.c_str()))
        return win32::lastError();
    return {};
}

} // namespace platform
