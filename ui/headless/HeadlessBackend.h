// The headless backend: windows are in-memory pixel buffers, events come from tests, and
// watched event sources are waited on through the OS layer.
#pragma once

#include <map>

#include "ui/Backend.h"

namespace ui {

class HeadlessBackend : public Backend {
public:
    BackendKind kind() const override { return BackendKind::Headless; }
    std::unique_ptr<WindowPeer> createWindow(Form& form) override;
    void processEvents(bool wait) override;
    void watchEvents(platform::EventSource source, std::function<void()> onReady) override;
    void unwatchEvents(platform::EventSource source) override;
    bool waitable() const override { return !sources_.empty(); }
    // A crude fixed-pitch stand-in font: 6 pixels a character (7 bold), 13 high.
    Size textSize(std::string_view utf8, bool bold) const override;

private:
    std::map<platform::EventSource, std::function<void()>> sources_;
};

} // namespace ui
