// The parts of an open folder that are the same on every system: who owns the handle.
#include "platform/Folder.h"

#include <utility>

namespace platform {

Folder::Folder(Folder&& other) noexcept
    : handle_(std::exchange(other.handle_, NoHandle)), names_(std::move(other.names_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (handle_ != NoHandle)
            (void)closeHandle(handle_);
        handle_ = std::exchange(other.handle_, NoHandle);
        names_ = std::move(other.names_);
    }
    return *this;
}

Folder::~Folder() {
    if (handle_ != NoHandle)
        (void)closeHandle(handle_);
}

} // namespace platform
