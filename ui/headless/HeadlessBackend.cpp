// The headless backend.
#include "ui/headless/HeadlessBackend.h"

#include <vector>

#include "platform/Wait.h"
#include "ui/headless/HeadlessWindow.h"

namespace ui {

std::unique_ptr<WindowPeer> HeadlessBackend::createWindow(Form& form) {
    return std::make_unique<HeadlessWindow>(form);
}

void HeadlessBackend::processEvents(bool wait) {
    if (fds_.empty())
        return;
    std::vector<int> watched;
    for (auto& [fd, call] : fds_)
        watched.push_back(fd);
    for (int fd : platform::readableFds(watched, wait)) {
        // A callback may unwatch fds, so look each one up again.
        auto it = fds_.find(fd);
        if (it != fds_.end()) {
            auto call = it->second;
            call();
        }
    }
}

void HeadlessBackend::watchFd(int fd, std::function<void()> onReadable) { fds_[fd] = std::move(onReadable); }

void HeadlessBackend::unwatchFd(int fd) { fds_.erase(fd); }

Size HeadlessBackend::textSize(std::string_view utf8, bool bold) const {
    int chars = 0;
    for (unsigned char ch : utf8)
        chars += (ch & 0xC0) != 0x80;
    return {chars * (bold ? 7 : 6), 13};
}

} // namespace ui
