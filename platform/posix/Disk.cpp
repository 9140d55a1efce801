// Free space of a drive on Linux: statvfs of the drive's folder.
#include "platform/Disk.h"

#include <sys/statvfs.h>

#include "platform/posix/MachineFolder.h"

namespace platform {

int64_t freeSpace(char driveLetter) {
    std::optional<std::string> folder = driveFolder(driveLetter);
    if (!folder)
        return -1;
    struct statvfs fs;
    if (::statvfs(folder->c_str(), &fs) != 0)
        return -1;
    return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

} // namespace platform
