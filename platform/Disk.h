// Free space of a drive.
#pragma once

#include <cstdint>

namespace platform {

// Bytes available to the user on the drive's folder; -1 when that cannot be told or the
// drive does not exist.
int64_t freeSpace(char driveLetter);

} // namespace platform
