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
    if (sources_.empty())
        return;
    std::vector<platform::EventSource> watched;
    for (auto& [source, call] : sources_)
        watched.push_back(source);
    for (platform::EventSource source : platform::readySources(watched, wait)) {
        // A callback may unwatch sources, so look each one up again.
        auto it = sources_.find(source);
        if (it != sources_.end()) {
            auto call = it->second;
            call();
        }
    }
}

void HeadlessBackend::watchEvents(platform::EventSource source, std::function<void()> onReady) {
    sources_[source] = std::move(onReady);
}

void HeadlessBackend::unwatchEvents(platform::EventSource source) { sources_.erase(source); }

Size HeadlessBackend::textSize(std::string_view utf8, bool bold) const {
    int chars = 0;
    for (unsigned char ch : utf8)
        chars += (ch & 0xC0) != 0x80;
    return {chars * (bold ? 7 : 6), 13};
}

} // namespace ui
