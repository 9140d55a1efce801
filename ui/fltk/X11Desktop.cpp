// Requests to the X window manager and the desktop's startup notification, by the
// desktop's conventions (client messages to the root window).
#include "ui/fltk/X11Desktop.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace ui {
namespace {

// The X server's time now, as a property change on a window of our own reports it.
Time serverTime() {
    Window root = RootWindow(fl_display, fl_screen);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    Window probe = XCreateWindow(fl_display, root, -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                                 CopyFromParent, CWEventMask, &attributes);
    Atom name = XInternAtom(fl_display, "_ORVANA_TIME", False);
    unsigned char nothing = 0;
    XChangeProperty(fl_display, probe, name, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent event;
    XIfEvent(fl_display, &event,
             [](Display*, XEvent* e, XPointer window) {
                 return Bool(e->type == PropertyNotify && e->xproperty.window == *reinterpret_cast<Window*>(window));
             },
             reinterpret_cast<XPointer>(&probe));
    XDestroyWindow(fl_display, probe);
    return event.xproperty.time;
}

// Ends the desktop's startup notification of the id: a message to the root window in
// pieces of 20 bytes, the first of type _NET_STARTUP_INFO_BEGIN, the text ending in a NUL.
void completeStartup(Window from, const std::string& id) {
    std::string text = "remove: ID=";
    for (char c : id) {
        if (c == ' ' || c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    text += '\0';
    Atom begin = XInternAtom(fl_display, "_NET_STARTUP_INFO_BEGIN", False);
    Atom more = XInternAtom(fl_display, "_NET_STARTUP_INFO", False);
    for (size_t at = 0; at < text.size(); at += 20) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = from;
        ev.xclient.message_type = at == 0 ? begin : more;
        ev.xclient.format = 8;
        text.copy(ev.xclient.data.b, 20, at);
        XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False, PropertyChangeMask, &ev);
    }
}

// Sends the window manager a request to add a state to a window.
void addState(Window xid, const char* state) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xid;
    ev.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // add
    ev.xclient.data.l[1] = long(XInternAtom(fl_display, state, False));
    ev.xclient.data.l[2] = 0;
    ev.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// A window shown with its client area centred, at the place it was shown at.
struct CentredWindow {
    Window xid;
    int x, y;
};

std::vector<CentredWindow>& framesToCentre() {
    static std::vector<CentredWindow> windows;
    return windows;
}

struct Extents {
    long left, right, top, bottom;
};

std::optional<Extents> frameExtents(Window xid) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::optional<Extents> extents;
    if (XGetWindowProperty(fl_display, xid, XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success && data) {
        if (format == 32 && count == 4) {
            const long* v = reinterpret_cast<const long*>(data);
            extents = Extents{v[0], v[1], v[2], v[3]};
        }
        XFree(data);
    }
    return extents;
}

// Moves a window waiting for its frame by half the difference of the frame's opposite sides:
// the frame's centre then lies where the client area's was. Once: later changes of the frame
// (another theme) and the user's moves are the window manager's and the user's.
void moveForFrame(Window xid, const Extents& e) {
    auto& waiting = framesToCentre();
    auto it = std::find_if(waiting.begin(), waiting.end(), [xid](const CentredWindow& c) { return c.xid == xid; });
    if (it == waiting.end())
        return;
    CentredWindow centred = *it;
    waiting.erase(it);
    Fl_Window* w = fl_find(xid);
    const int dx = int(e.left - e.right) / 2, dy = int(e.top - e.bottom) / 2;
    if (w && (dx || dy))
        w->position(centred.x + dx, centred.y + dy);
}

int frameExtentsArrived(void* event, void*) {
    const XEvent* e = static_cast<const XEvent*>(event);
    if (e->type == PropertyNotify && e->xproperty.state == PropertyNewValue && !framesToCentre().empty() &&
        e->xproperty.atom == XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False)) {
        if (auto extents = frameExtents(e->xproperty.window))
            moveForFrame(e->xproperty.window, *extents);
    } else if (e->type == DestroyNotify) {
        auto& waiting = framesToCentre();
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [e](const CentredWindow& c) { return c.xid == e->xdestroywindow.window; }),
                      waiting.end());
    }
    return 0;  // FLTK handles every event as ever
}

} // namespace

void setStayOnTop(Fl_Window* w) {
    // FLTK has no call for it; ask the window manager the usual way.
    addState(fl_xid(w), "_NET_WM_STATE_ABOVE");
    XFlush(fl_display);
}

void skipTaskbar(Fl_Window* w) {
    Window xid = fl_xid(w);
    // A window manager that has not yet taken the window reads the state from the property
    // when it does; one that has takes the request.
    Atom skip = XInternAtom(fl_display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeAppend, reinterpret_cast<unsigned char*>(&skip), 1);
    addState(xid, "_NET_WM_STATE_SKIP_TASKBAR");
    XFlush(fl_display);
}

void centreFrame(Fl_Window* w) {
    static bool watching = false;
    if (!watching) {
        Fl::add_system_handler(frameExtentsArrived, nullptr);
        watching = true;
    }
    Window xid = fl_xid(w);
    // The server gives the id of a window gone to later ones: an entry it left is no longer its.
    auto& waiting = framesToCentre();
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [xid](const CentredWindow& c) { return c.xid == xid; }),
                  waiting.end());
    waiting.push_back({xid, w->x(), w->y()});
    // A window manager may have told the frame already, in answer to an earlier request.
    if (auto extents = frameExtents(xid))
        moveForFrame(xid, *extents);
}

// The desktop that started this process waits for its first window (a busy pointer, a
// launch entry in a panel): told it is there. Programs this one starts are no part of it.
void completeOwnStartup(Fl_Window* w) {
    static bool done = false;
    if (done)
        return;
    done = true;
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID"); id && *id) {
        completeStartup(fl_xid(w), id);
        XFlush(fl_display);
    }
    ::unsetenv("DESKTOP_STARTUP_ID");
}

// Asks the window manager to give the window the focus, as the answer to a user's action
// at `time`; a window manager that prevents focus stealing grants it only for an action
// more recent than the user's last one in the window that has the focus. Without a time
// from the desktop the start of the later program stands for the user's action: a hand-off
// that arrives late (the window was busy) is then older than a click the user made since,
// and does not take the focus from it.
void activateWindow(Fl_Window* w, const platform::posix::Activation& activation) {
    Window xid = fl_xid(w);
    Window root = RootWindow(fl_display, fl_screen);
    long time = activation.time;
    if (!time) {
        auto elapsed = std::chrono::steady_clock::time_point{} == activation.requested
                           ? std::chrono::milliseconds(0)
                           : std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - activation.requested);
        time = long(platform::posix::serverTimeAgo(uint32_t(serverTime()), elapsed));
    }
    XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&time), 1);
    Atom activeAtom = XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False);
    long active = 0;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(fl_display, root, activeAtom, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success && data) {
        if (count == 1 && format == 32)
            active = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xid;
    ev.xclient.message_type = activeAtom;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // the request comes from an application
    ev.xclient.data.l[1] = time;
    ev.xclient.data.l[2] = active;
    XSendEvent(fl_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    if (!activation.id.empty())
        completeStartup(xid, activation.id);
    XFlush(fl_display);
}

} // namespace ui
