// The headless backend.
#include "ui/headless/HeadlessBackend.h"

#include <poll.h>

#include <vector>

#include "ui/headless/HeadlessWindow.h"

namespace ui {

std::unique_ptr<WindowPeer> HeadlessBackend::createWindow(Form& form) {
    return std::make_unique<HeadlessWindow>(form);
}

void HeadlessBackend::processEvents(bool wait) {
    if (fds_.empty())
        return;
    std::vector<pollfd> polled;
    for (auto& [fd, call] : fds_)
        polled.push_back({fd, POLLIN, 0});
    if (::poll(polled.data(), polled.size(), wait ? -1 : 0) <= 0)
        return;
    for (const pollfd& p : polled) {
        // A callback may unwatch fds, so look each one up again.
        auto it = fds_.find(p.fd);
        if (it != fds_.end() && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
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
