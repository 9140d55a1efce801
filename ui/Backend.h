// What a backend provides: windows for forms, the event source, text measuring. Made by
// one factory; the form code is the same on every backend.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/Wait.h"
#include "ui/Application.h"
#include "ui/Bitmap.h"

namespace ui {

class Control;
class Form;

struct Size {
    int width = 0, height = 0;
};

// The window of one form. Painting happens in the peer; state stays in the form.
class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    virtual void show() = 0;      // centred on the screen, fixed size, not resizable
    virtual void hide() = 0;
    virtual void raise() = 0;
    virtual void restore() = 0;   // un-minimise
    // Paints the rectangle again from the form's state (form colour, then controls).
    virtual void invalidate(const Rect& r) = 0;
    // Draws part of a bitmap straight onto the window at x, y (the canvas).
    virtual void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) = 0;
    virtual Color pixel(int x, int y) const = 0;
    // A windowed control's state changed (text, items, focus); native widgets follow it.
    virtual void controlChanged(Control& c) = 0;
    virtual void focus(Control* c) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual BackendKind kind() const = 0;
    virtual std::unique_ptr<WindowPeer> createWindow(Form& form) = 0;
    // Handles pending events; with wait, first waits for at least one.
    virtual void processEvents(bool wait) = 0;
    virtual void watchEvents(platform::EventSource source, std::function<void()> onReady) = 0;
    virtual void unwatchEvents(platform::EventSource source) = 0;
    // Whether waiting could ever end (a window is up, or an event source is watched).
    virtual bool waitable() const = 0;
    // The desktop's scale factor (at least 1, not always a whole number), for
    // Application::Scale.
    virtual double desktopScale() const { return 1; }
    // Size of a UTF-8 text in the form font (MS Sans Serif 8 point stand-in), in the units
    // of scale 1.
    virtual Size textSize(std::string_view utf8, bool bold) const = 0;
};

// A backend with windows on a screen: a window can always come, so waiting can end; texts
// are measured in the font the windows draw with, at the application's scale, and given in
// the forms' units (rounded up, so that a caption measured never shows cut).
class WindowBackend : public Backend {
public:
    bool waitable() const override { return true; }
    Size textSize(std::string_view utf8, bool bold) const final;

protected:
    // Size in pixels of a UTF-8 text in the form font drawn `scale` times larger.
    virtual Size measuredPixels(std::string_view utf8, bool bold, double scale) const = 0;
};

// The one factory: Auto picks the window backend when there is a display, headless otherwise.
std::unique_ptr<Backend> makeBackend(BackendKind kind);

} // namespace ui
