// The Windows backend: forms as top-level windows of their window class, painted with GDI,
// native child controls for edit boxes, push buttons and the folder dialog's lists, and the
// thread's message queue as the event loop. Windows types stay inside ui/win32/.
#pragma once

#include <map>

#include "ui/Backend.h"

namespace ui {

class Win32Backend : public WindowBackend {
public:
    // Whether a window can be made here (a desktop, a graphics driver).
    static bool available();
    Win32Backend();
    ~Win32Backend() override;
    BackendKind kind() const override { return BackendKind::Win32; }
    std::unique_ptr<WindowPeer> createWindow(Form& form) override;
    void processEvents(bool wait) override;
    void watchEvents(platform::EventSource source, std::function<void()> onReady) override;
    void unwatchEvents(platform::EventSource source) override;
    double desktopScale() const override;

protected:
    Size measuredPixels(std::string_view utf8, bool bold, double scale) const override;

private:
    std::map<platform::EventSource, std::function<void()>> sources_;
};

// The scale of windows on a monitor of `dpi` dots per inch, ORVANA_SCALE before it, no more
// than the work area holds.
double scaleForResolution(int dpi);

} // namespace ui
