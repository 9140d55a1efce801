// Open files and folders of the Windows layer: kept as C runtime descriptors over system
// handles, so the OS-layer objects have the same layout on every system.
#pragma once

#include <windows.h>
#include <io.h>

#include <cstdint>

#include "Win32Error.h"
#include "platform/File.h"
#include "platform/Result.h"

namespace platform::win32 {

inline HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// A descriptor that owns the handle; the handle is closed when none can be made.
inline Result<int> descriptorOf(HANDLE handle, int flags) {
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        ::CloseHandle(handle);
        return std::make_error_code(std::errc::too_many_files_open);
    }
    return fd;
}

// The volume's serial number and the file's index name one file on the system; the serial is
// shifted by one so that an identity is always known. Unknown when the system cannot tell.
inline FileIdentity identityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info))
        return {};
    return {uint64_t(info.dwVolumeSerialNumber) + 1, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

} // namespace platform::win32
