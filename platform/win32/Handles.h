// What the Windows layer asks of the handle of an open file or folder.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/File.h"

namespace platform::win32 {

// The volume's serial number and the file's index name one file on the system; the serial is
// shifted by one so that an identity is always known. Unknown when the system cannot tell.
inline FileIdentity identityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info))
        return {};
    return {uint64_t(info.dwVolumeSerialNumber) + 1, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

} // namespace platform::win32
