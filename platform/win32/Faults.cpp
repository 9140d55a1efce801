// The system error numbers of Windows for the failures on demand, in the category the layer's
// own failures carry.
#include "platform/Faults.h"

#include <windows.h>

namespace platform::faults {

std::error_code systemError(Error error) {
    DWORD code = ERROR_GEN_FAILURE;
    switch (error) {
    case Error::DiskFull:
        code = ERROR_DISK_FULL;
        break;
    case Error::FileTooLarge:
        code = ERROR_FILE_TOO_LARGE;
        break;
    case Error::AccessDenied:
        code = ERROR_ACCESS_DENIED;
        break;
    case Error::NotFound:
        code = ERROR_FILE_NOT_FOUND;
        break;
    case Error::TooManyOpenFiles:
        code = ERROR_TOO_MANY_OPEN_FILES;
        break;
    case Error::DeviceError:
        code = ERROR_IO_DEVICE;
        break;
    }
    return {static_cast<int>(code), std::system_category()};
}

} // namespace platform::faults
