// The errno values of Linux for the failures on demand, in the category the layer's own
// failures carry.
#include "platform/Faults.h"

#include <cerrno>

namespace platform::faults {

std::error_code systemError(Error error) {
    switch (error) {
    case Error::DiskFull:
        return {ENOSPC, std::generic_category()};
    case Error::FileTooLarge:
        return {EFBIG, std::generic_category()};
    case Error::AccessDenied:
        return {EACCES, std::generic_category()};
    case Error::NotFound:
        return {ENOENT, std::generic_category()};
    case Error::TooManyOpenFiles:
        return {EMFILE, std::generic_category()};
    case Error::DeviceError:
        return {EIO, std::generic_category()};
    }
    return {EIO, std::generic_category()};
}

} // namespace platform::faults
