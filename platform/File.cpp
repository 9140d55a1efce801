// The parts of an open file that are the same on every system: who owns the handle, and the
// copy of a block through a buffer.
#include "platform/File.h"

#include <algorithm>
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

// The rest of a block after `done` bytes, through the caller's buffer.
BlockCopy File::copyThroughBuffer(File& source, std::span<char> buffer, int64_t done) {
    const int64_t count = static_cast<int64_t>(buffer.size());
    while (done < count) {
        int64_t n = source.read(buffer.data(), static_cast<size_t>(count - done));
        if (n < 0)
            return {done, BlockCopy::Failure::Read, lastCallError()};
        if (n == 0)
            break;
        int64_t written = write(buffer.data(), static_cast<size_t>(n));
        if (written != n) {
            // A short write without an error number: the disk has filled up.
            std::error_code error =
                written < 0 ? lastCallError() : std::make_error_code(std::errc::no_space_on_device);
            return {done + std::max<int64_t>(written, 0), BlockCopy::Failure::Write, error};
        }
        done += n;
    }
    return {done, BlockCopy::Failure::None, {}};
}

} // namespace platform
