// The system calls of the Windows file services that can be made to fail on demand. Each is
// called only through its wrapper here, and the wrapper is the one place that meets the armed
// faults: a failure on demand then takes the path a real one takes, through every retry and
// short write of the caller.
#pragma once

#include <windows.h>

#include <string>

#include "Wide.h"
#include "platform/Faults.h"

namespace platform::win32::sys {

namespace detail {

// False with the thread's last error set to the error of a strike, as the system reports a
// failure.
inline BOOL fail(const std::error_code& error) {
    ::SetLastError(static_cast<DWORD>(error.value()));
    return FALSE;
}

// A strike on a call that names `path`; the name is worked out only while faults are on.
inline std::error_code injected(faults::Operation operation, const std::wstring& path) {
    if (!faults::active()) [[likely]]
        return {};
    return faults::injected(operation, utf8Of(path));
}

// The folder a search pattern lists ("C:\a\sub\*" lists "C:\a\sub"); a pattern without a
// wildcard names the entry it looks for.
inline std::wstring searched(const std::wstring& pattern) {
    size_t cut = pattern.find_last_of(L'\\');
    if (cut != std::wstring::npos && pattern.find_first_of(L"*?", cut) != std::wstring::npos)
        return pattern.substr(0, cut);
    return pattern;
}

} // namespace detail

// Opening for writing, or with a disposition that may make a file, is a create as the layer's
// callers see it.
inline HANDLE createFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    const bool creates = disposition != OPEN_EXISTING || (access & (GENERIC_WRITE | FILE_WRITE_DATA));
    if (auto error = detail::injected(creates ? faults::Operation::Create : faults::Operation::Open, path)) {
        detail::fail(error);
        return INVALID_HANDLE_VALUE;
    }
    return ::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

inline BOOL createDirectory(const std::wstring& path) {
    if (auto error = detail::injected(faults::Operation::Create, path))
        return detail::fail(error);
    return ::CreateDirectoryW(path.c_str(), nullptr);
}

// The start of a search; a fault is aimed at the folder it lists.
inline HANDLE findFirstFile(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
    if (faults::active()) {
        if (auto error = faults::injected(faults::Operation::List, utf8Of(detail::searched(pattern)))) {
            detail::fail(error);
            return INVALID_HANDLE_VALUE;
        }
    }
    return ::FindFirstFileW(pattern.c_str(), &data);
}

inline BOOL readFile(HANDLE file, void* buffer, DWORD count, DWORD& done) {
    faults::Strike strike = faults::strike(faults::Operation::Read);
    if (strike.error)
        return detail::fail(strike.error);
    return ::ReadFile(file, buffer, strike.partial ? (count + 1) / 2 : count, &done, nullptr);
}

inline BOOL writeFile(HANDLE file, const void* buffer, DWORD count, DWORD& done) {
    faults::Strike strike = faults::strike(faults::Operation::Write);
    if (strike.error)
        return detail::fail(strike.error);
    return ::WriteFile(file, buffer, strike.partial ? (count + 1) / 2 : count, &done, nullptr);
}

} // namespace platform::win32::sys
