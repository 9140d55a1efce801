// The FLTK backend: event loop, key routing with key preview, watched fds, text sizes.
#include "ui/fltk/FltkBackend.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "ui/fltk/FltkMessageBox.h"
#include "ui/fltk/FltkWindow.h"

namespace ui {
namespace {

// The Windows virtual key code of the key just pressed; 0 for a key without one here (a
// letter of a national layout, say). Such a key still goes on to the focused control.
int virtualKey() {
    int k = Fl::event_key();
    if (k >= 'a' && k <= 'z')
        return k - 'a' + 'A';
    if ((k >= '0' && k <= '9') || k == ' ')
        return k;
    if (k >= FL_F + 1 && k <= FL_F + 12)
        return VK_F1 + (k - FL_F - 1);
    switch (k) {
    case FL_Enter:
    case FL_KP_Enter: return VK_RETURN;
    case FL_Escape: return VK_ESCAPE;
    case FL_Tab: return VK_TAB;
    case FL_BackSpace: return VK_BACK;
    case FL_Delete: return VK_DELETE;
    case FL_Left: return VK_LEFT;
    case FL_Up: return VK_UP;
    case FL_Right: return VK_RIGHT;
    case FL_Down: return VK_DOWN;
    case FL_Home: return VK_HOME;
    case FL_End: return VK_END;
    case FL_Page_Up: return VK_PRIOR;
    case FL_Page_Down: return VK_NEXT;
    case FL_Insert: return VK_INSERT;
    default: return k < 128 ? k : 0;
    }
}

ShiftState keyShift() {
    int s = Fl::event_state();
    return (s & FL_SHIFT ? ssShift : 0) | (s & FL_ALT ? ssAlt : 0) | (s & FL_CTRL ? ssCtrl : 0);
}

// Every event passes here first, so a form can see keys before its focused control (key
// preview) and a focused push button can take Enter.
int dispatch(int event, Fl_Window* window) {
    Form* form = window ? FltkWindow::formOf(window) : nullptr;
    if (event != FL_KEYBOARD || !form)
        return Fl::handle_(event, window);
    auto* peer = static_cast<FltkWindow*>(form->peer());
    const NativeKey native{peer->controlOf(Fl::focus()), [&] { return Fl::handle_(event, window) != 0; }};
    form->keyDown(virtualKey(), keyShift(), &native);
    return 1;
}

void fdReady(int, void* data) { (*static_cast<std::function<void()>*>(data))(); }

} // namespace

namespace {

// The connection made to find out whether the server answers, kept for FLTK: closing it could
// make a server with no other client reset, and refuse the next connection while it does.
::Display*& probedDisplay() {
    static ::Display* display = nullptr;
    return display;
}

} // namespace

bool FltkBackend::displayReachable() {
    if (fl_display || probedDisplay())
        return true;
    probedDisplay() = XOpenDisplay(nullptr);
    return probedDisplay() != nullptr;
}

FltkBackend::FltkBackend() {
    if (!fl_display && probedDisplay())
        fl_open_display(std::exchange(probedDisplay(), nullptr));
    else
        fl_open_display();
    Fl::visual(FL_RGB);
    Fl::event_dispatch(dispatch);
    previousHandler_ = platform::setMessageBoxHandler(fltkMessageBox);
}

FltkBackend::~FltkBackend() {
    platform::setMessageBoxHandler(previousHandler_);
    Fl::event_dispatch(nullptr);
    for (auto& [fd, call] : fds_)
        Fl::remove_fd(fd);
}

std::unique_ptr<WindowPeer> FltkBackend::createWindow(Form& form) { return std::make_unique<FltkWindow>(form); }

void FltkBackend::processEvents(bool wait) {
    if (wait)
        Fl::wait(1e20);
    else
        Fl::check();
}

// On Linux an event source is a file descriptor, which FLTK watches itself.
void FltkBackend::watchEvents(platform::EventSource source, std::function<void()> onReady) {
    unwatchEvents(source);
    const int fd = static_cast<int>(source.native);
    auto call = std::make_unique<std::function<void()>>(std::move(onReady));
    Fl::add_fd(fd, FL_READ, fdReady, call.get());
    fds_[fd] = std::move(call);
}

void FltkBackend::unwatchEvents(platform::EventSource source) {
    const int fd = static_cast<int>(source.native);
    if (fds_.erase(fd))
        Fl::remove_fd(fd);
}

Size FltkBackend::measuredPixels(std::string_view utf8, bool bold, double scale) const {
    fl_font(bold ? FL_HELVETICA_BOLD : FL_HELVETICA, ScaleFactor{scale}.size(11));
    Size s;
    fl_measure(std::string(utf8).c_str(), s.width, s.height, 0);
    return s;
}

namespace {

// An environment variable as a scale setting (see scaleSetting), or 0 when unset.
double factorSetting(const char* name, double least = 1) {
    const char* text = std::getenv(name);
    return text ? scaleSetting(text, least) : 0;
}

// The "Xft.dpi" of the X resources (the desktop's font resolution), or 0.
double resourceDpi() {
    const char* resources = XResourceManagerString(fl_display);
    if (!resources)
        return 0;
    std::string_view text(resources);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        if (line.starts_with("Xft.dpi:"))
            return std::atof(std::string(line.substr(8)).c_str());
    }
    return 0;
}

} // namespace

// Our own setting first (ORVANA_SCALE), then the toolkit-wide one (GDK_SCALE times
// GDK_DPI_SCALE, as GTK programs of the desktop take it), then the font resolution of the
// desktop: 96 dpi is 1, 120 is 1.25, 144 is 1.5, 192 is 2; fitted to the screen.
double FltkBackend::desktopScale() const {
    double scale = factorSetting("ORVANA_SCALE");
    if (!scale) {
        // GDK_SCALE is a whole number; GDK_DPI_SCALE scales the fonts, often by 1.25 or 1.5.
        double whole = factorSetting("GDK_SCALE"), fonts = factorSetting("GDK_DPI_SCALE", 0.25);
        if (whole || fonts)
            scale = std::max(1.0, (whole ? whole : 1) * (fonts ? fonts : 1));
    }
    if (!scale) {
        double dpi = resourceDpi();
        scale = dpi > 96 ? dpi / 96 : 1;
    }
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    return fitScale(scale, sw, sh);
}

} // namespace ui
