// The reason of a failed Windows call as an error code of the system category.
#pragma once

#include <windows.h>

#include <system_error>

namespace platform::win32 {

// The calling thread's last error; an unspecified I/O error when Windows left none.
inline std::error_code lastError() {
    DWORD code = ::GetLastError();
    if (code == ERROR_SUCCESS)
        return std::make_error_code(std::errc::io_error);
    return {static_cast<int>(code), std::system_category()};
}

// An error code of a call that returns its status (the registry functions).
inline std::error_code statusError(LONG status) { return {static_cast<int>(status), std::system_category()}; }

} // namespace platform::win32
