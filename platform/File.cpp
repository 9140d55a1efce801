// The parts of an open file that are the same on every system: who owns the handle.
#include "platform/File.h"

#include <utility>

#include "platform/Faults.h"

namespace platform {

// While failures are made on demand, blocks go through read and write on every system, so
// that the same calls fail on every build.
File::File(NativeHandle handle, int64_t size)
    : handle_(handle), systemCopy_(!faults::active()), unread_(size > 0 ? size : -1) {}

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, NoHandle)), systemCopy_(other.systemCopy_), unread_(other.unread_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        (void)close();  // the old file is dropped, as the destructor would drop it
        handle_ = std::exchange(other.handle_, NoHandle);
        systemCopy_ = other.systemCopy_;
        unread_ = other.unread_;
    }
    return *this;
}

File::~File() { (void)close(); }

std::error_code File::close() {
    if (handle_ == NoHandle)
        return {};
    return closeHandle(std::exchange(handle_, NoHandle));
}

} // namespace platform
