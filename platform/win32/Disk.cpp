// Free space of a drive on Windows: the bytes available to the calling user.
#include "platform/Disk.h"

#include <windows.h>

namespace platform {

int64_t freeSpace(char driveLetter) {
    const wchar_t root[] = {wchar_t(static_cast<unsigned char>(driveLetter)), L':', L'\\', L'\0'};
    ULARGE_INTEGER available;
    if (!::GetDiskFreeSpaceExW(root, &available, nullptr, nullptr))
        return -1;
    return static_cast<int64_t>(available.QuadPart);
}

} // namespace platform
