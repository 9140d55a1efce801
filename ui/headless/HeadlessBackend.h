// The headless backend: windows are in-memory pixel buffers, events come from tests, and
// watched file descriptors are polled.
#pragma once

#include <map>

#include "ui/Backend.h"

namespace ui {

class HeadlessBackend : public Backend {
public:
    BackendKind kind() const override { return BackendKind::Headless; }
    std::unique_ptr<WindowPeer> createWindow(Form& form) override;
    void processEvents(bool wait) override;
    void watchFd(int fd, std::function<void()> onReadable) override;
    void unwatchFd(int fd) override;
    bool waitable() const override { return !fds_.empty(); }
    // A crude fixed-pitch stand-in font: 6 pixels a character (7 bold), 13 high.
    Size textSize(std::string_view utf8, bool bold) const override;

private:
    std::map<int, std::function<void()>> fds_;
};

} // namespace ui
