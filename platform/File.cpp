// The parts of an open file that are the same on every system: who owns the handle.
#include "platform/File.h"

#include <utility>

namespace platform {

File::File(NativeHandle handle, int64_t size) : handle_(handle), unread_(size > 0 ? size : -1) {}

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
