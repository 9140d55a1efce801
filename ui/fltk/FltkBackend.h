// The FLTK backend: real windows on the X display. Installs window message boxes while it
// lives. FLTK types stay inside ui/fltk/.
#pragma once

#include <map>
#include <memory>

#include "platform/MessageBox.h"
#include "ui/Backend.h"

namespace ui {

class FltkBackend : public WindowBackend {
public:
    FltkBackend();
    // Whether the X server named by DISPLAY answers; FLTK itself would end the program.
    static bool displayReachable();
    ~FltkBackend() override;
    BackendKind kind() const override { return BackendKind::Fltk; }
    std::unique_ptr<WindowPeer> createWindow(Form& form) override;
    void processEvents(bool wait) override;
    void watchEvents(platform::EventSource source, std::function<void()> onReady) override;
    void unwatchEvents(platform::EventSource source) override;
    double desktopScale() const override;

protected:
    Size measuredPixels(std::string_view utf8, bool bold, double scale) const override;

private:
    std::map<int, std::unique_ptr<std::function<void()>>> fds_;
    platform::MessageBoxHandler previousHandler_;
};

} // namespace ui
