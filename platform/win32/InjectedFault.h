// The failures on demand for calls that report through the thread's last error, as ReadFile
// and WriteFile do.
#pragma once

#include <windows.h>

#include "platform/Faults.h"

namespace platform::win32 {

// True when this call is to fail; the last error then holds what the system would have given.
inline bool injectedFault(faults::Operation operation) {
    std::error_code error = faults::injected(operation);
    if (!error)
        return false;
    ::SetLastError(static_cast<DWORD>(error.value()));
    return true;
}

} // namespace platform::win32
