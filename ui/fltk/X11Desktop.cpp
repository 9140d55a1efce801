// Requests to the X window manager and the desktop's startup notification, by the
// desktop's conventions (client messages to the root window).
#include "ui/fltk/X11Desktop.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <cstdlib>
#include <string>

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

} // namespace

void setStayOnTop(Fl_Window* w) {
    // FLTK has no call for it; ask the window manager the usual way.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = fl_xid(w);
    ev.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // add
    ev.xclient.data.l[1] = long(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False));
    ev.xclient.data.l[2] = 0;
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(fl_display);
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
// from the desktop the request itself is the user's action: a later start handed its item
// over because the user opened one, just now.
void activateWindow(Fl_Window* w, const platform::posix::Activation& activation) {
    Window xid = fl_xid(w);
    Window root = RootWindow(fl_display, fl_screen);
    long time = activation.time ? long(activation.time) : long(serverTime());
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
