// The failures on demand for calls that report through errno, as read(2) and write(2) do.
#pragma once

#include <cerrno>

#include "platform/Faults.h"

namespace platform::posix {

// True when this call is to fail; errno then holds the error the system would have given.
inline bool injectedFault(faults::Operation operation) {
    std::error_code error = faults::injected(operation);
    if (!error)
        return false;
    errno = error.value();
    return true;
}

} // namespace platform::posix
