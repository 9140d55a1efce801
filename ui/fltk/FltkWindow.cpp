// A form's window in FLTK.
#include "ui/fltk/FltkWindow.h"
// Before the X headers, whose None macro would hide MessageBoxIcon::None.
#include "ui/fltk/FltkMessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/posix/Activation.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/Edit.h"
#include "ui/Painter.h"

namespace ui {
namespace {

Fl_Color flColor(Color c) { return fl_rgb_color(red(c), green(c), blue(c)); }

class FltkPainter : public Painter {
public:
    void fillRect(const Rect& r, Color c) override {
        if (!r.empty())
            fl_rectf(r.Left, r.Top, r.width(), r.height(), flColor(c));
    }
    void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) override {
        Rect s = srcRect.intersect({0, 0, src.width(), src.height()});
        if (s.empty())
            return;
        fl_draw_image(src.data() + (size_t(s.Top) * src.width() + s.Left) * 3, x + s.Left - srcRect.Left,
                      y + s.Top - srcRect.Top, s.width(), s.height(), 3, src.width() * 3);
    }
    void drawText(const Rect& r, std::string_view utf8, Alignment align, bool bold, Color c) override {
        fl_font(bold ? FL_HELVETICA_BOLD : FL_HELVETICA, 11 * TextScale);
        fl_color(flColor(c));
        std::string text(utf8);
        int width = int(fl_width(text.c_str()) + 0.5);
        int x = align == Alignment::Center ? r.Left + (r.width() - width) / 2
                : align == Alignment::RightJustify ? r.Right - width : r.Left;
        // The glyphs' ink starts at the top of r, so descenders and underscores fit a field
        // as high as the font's ink (13 pixels at 8 point) instead of falling below it.
        int baseline = r.Top + fl_height() - fl_descent() - 1;
        fl_push_clip(r.Left, r.Top, r.width(), r.height());
        fl_draw(text.c_str(), x, baseline);
        fl_pop_clip();
    }
    bool nativeWidgets() const override { return true; }
};

ShiftState shiftState() {
    int s = Fl::event_state();
    return (s & FL_SHIFT ? ssShift : 0) | (s & FL_ALT ? ssAlt : 0) | (s & FL_CTRL ? ssCtrl : 0) |
           (s & FL_BUTTON1 ? ssLeft : 0) | (s & FL_BUTTON3 ? ssRight : 0) | (s & FL_BUTTON2 ? ssMiddle : 0);
}

MouseButton mouseButton() {
    switch (Fl::event_button()) {
    case FL_RIGHT_MOUSE: return MouseButton::Right;
    case FL_MIDDLE_MOUSE: return MouseButton::Middle;
    default: return MouseButton::Left;
    }
}

} // namespace

// The FLTK window proper: painting from the form's state, mouse events to the form.
class FormWindow : public Fl_Window {
public:
    FormWindow(Form& form, int scale)
        : Fl_Window(form.ClientWidth * scale, form.ClientHeight * scale), form_(form), scale_(scale) {}
    Form& form() { return form_; }

    void draw() override {
        // Only native widgets asked to be drawn again (a focus change, a caret): painting
        // the form here would cover every other widget, which would not be drawn back.
        if (!(damage() & ~FL_DAMAGE_CHILD)) {
            draw_children();
            return;
        }
        int x, y, w, h;
        fl_clip_box(0, 0, this->w(), this->h(), x, y, w, h);
        FltkPainter target;
        ScaledPainter painter(target, scale_);
        // The form's units that cover the region, a partly covered one whole.
        paintForm(painter, form_, {x / scale_, y / scale_, (x + w + scale_ - 1) / scale_, (y + h + scale_ - 1) / scale_});
        draw_children();
    }

    int handle(int e) override {
        switch (e) {
        case FL_PUSH:
        case FL_MOVE:
        case FL_ENTER:
            if (nativeChildAtPointer())
                return Fl_Window::handle(e);
            if (e == FL_PUSH) {
                ShiftState shift = shiftState() | (Fl::event_clicks() ? ssDouble : 0);
                form_.mouseDown(mouseButton(), shift, eventX(), eventY());
            } else {
                Fl::belowmouse(this);
                form_.mouseMove(shiftState(), eventX(), eventY());
                showHint(eventX(), eventY());
            }
            return 1;
        case FL_DRAG:
            form_.mouseMove(shiftState(), eventX(), eventY());
            return 1;
        case FL_RELEASE:
            form_.mouseUp(mouseButton(), shiftState(), eventX(), eventY());
            return 1;
        case FL_FOCUS:
        case FL_UNFOCUS:
            Fl_Window::handle(e);
            return 1;  // a form without native widgets still takes the keyboard
        default:
            return Fl_Window::handle(e);
        }
    }

private:
    // A text shown cut comes whole in a tooltip while the pointer rests on it.
    void showHint(int x, int y) {
        Rect area;
        std::string hint = form_.hintAt(x, y, &area);
        if (hint == hint_)
            return;
        hint_ = std::move(hint);
        if (hint_.empty())
            Fl_Tooltip::enter_area(this, 0, 0, 0, 0, nullptr);
        else {
            Fl_Tooltip::size(12 * scale_);
            Fl_Tooltip::enter_area(this, area.Left * scale_, area.Top * scale_, area.width() * scale_,
                                   area.height() * scale_, hint_.c_str());
        }
    }
    // The pointer in the form's units.
    int eventX() const { return Fl::event_x() / scale_; }
    int eventY() const { return Fl::event_y() / scale_; }
    std::string hint_;

    bool nativeChildAtPointer() {
        for (int i = 0; i < children(); ++i) {
            Fl_Widget* c = child(i);
            if (c->visible() && Fl::event_inside(c))
                return true;
        }
        return false;
    }
    Form& form_;
    int scale_;
};

namespace {

std::vector<FltkWindow*>& allWindows() {
    static std::vector<FltkWindow*> windows;
    return windows;
}

void closeCallback(Fl_Widget* w, void*) {
    // Escape must not close a window; only the close box does.
    if ((Fl::event() == FL_SHORTCUT || Fl::event() == FL_KEYBOARD) && Fl::event_key() == FL_Escape)
        return;
    static_cast<FormWindow*>(w)->form().closeBox();
}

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

} // namespace

FltkWindow::FltkWindow(Form& form)
    : form_(form), scale_(std::max(1, application().Scale)), window_(std::make_unique<FormWindow>(form, scale_)) {
    window_->end();
    window_->callback(closeCallback);
    allWindows().push_back(this);
}

FltkWindow::~FltkWindow() {
    allWindows().erase(std::remove(allWindows().begin(), allWindows().end(), this), allWindows().end());
    window_->hide();
}

Form* FltkWindow::formOf(void* flWindow) {
    for (FltkWindow* w : allWindows())
        if (w->window_.get() == flWindow)
            return &w->form_;
    return nullptr;
}

Control* FltkWindow::controlOf(Fl_Widget* widget) const {
    for (auto& [control, w] : widgets_)
        if (w == widget)
            return control;
    return nullptr;
}

void FltkWindow::show() {
    syncAll();
    auto* w = window_.get();
    w->copy_label(platform::toUtf8(form_.Caption).c_str());
    if (!w->shown()) {
        int width = form_.ClientWidth * scale_, height = form_.ClientHeight * scale_;
        w->size(width, height);
        w->size_range(width, height, width, height);
        int sx, sy, sw, sh;
        Fl::screen_work_area(sx, sy, sw, sh);
        w->position(sx + (sw - width) / 2, sy + (sh - height) / 2);
        w->xclass(windowClassOr(form_.ClassName.c_str()));
        if (!form_.Icon.empty()) {
            Fl_RGB_Image icon(form_.Icon.data(), form_.Icon.width(), form_.Icon.height(), 3);
            w->icon(&icon);  // the window keeps a copy
        }
    }
    const bool first = !w->shown();
    w->show();
    if (!first)
        return;
    // A second window of the program is its main window's dialog: transient for it, so it
    // stays above the main window only, and typed as a dialog (no minimise or maximise).
    // Only a window with no main window to keep above asks to be above every window.
    Form* main = application().MainForm();
    auto* owner = main && main != &form_ && main->peer() ? static_cast<FltkWindow*>(main->peer())->window_.get() : nullptr;
    if (main != &form_)
        markAsDialog(w, owner);
    if (form_.FormStyle == FormStyle::StayOnTop && !(owner && owner->shown()))
        setStayOnTop(w);
    completeOwnStartup(w);
}

void FltkWindow::hide() { window_->hide(); }

void FltkWindow::raise() {
    if (window_->shown()) {
        window_->show();  // FLTK raises a shown window
        // Raised on a request to come to the front: the focus too.
        if (std::optional<platform::posix::Activation> activation = platform::posix::takePendingActivation())
            activateWindow(window_.get(), *activation);
    }
    raiseMessageBoxes();
}

void FltkWindow::restore() {
    if (window_->shown())
        window_->show();  // and de-iconifies a minimised one
    raiseMessageBoxes();
}

void FltkWindow::invalidate(const Rect& r) {
    if (!r.empty())
        window_->damage(FL_DAMAGE_ALL, r.Left * scale_, r.Top * scale_, r.width() * scale_, r.height() * scale_);
}

void FltkWindow::drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) {
    if (!window_->shown() || !window_->visible())
        return;
    window_->make_current();
    FltkPainter target;
    ScaledPainter(target, scale_).drawBitmap(x, y, src, srcRect);
}

Color FltkWindow::pixel(int x, int y) const {
    if (!window_->shown())
        return clBlack;
    Fl::flush();
    window_->make_current();
    uchar rgbPixel[3] = {0, 0, 0};
    fl_read_image(rgbPixel, x * scale_, y * scale_, 1, 1);
    return rgb(rgbPixel[0], rgbPixel[1], rgbPixel[2]);
}

void FltkWindow::focus(Control* c) {
    if (c)
        if (Fl_Widget* w = widgetFor(*c))
            w->take_focus();
}

void FltkWindow::syncAll() {
    for (Control* c : form_.controls())
        if (c->windowed())
            controlChanged(*c);
}

} // namespace ui

// --- native widgets of the windowed controls that need the keyboard or a list ---
namespace ui {
namespace {

void editChanged(Fl_Widget* w, void* data) {
    auto* edit = static_cast<Edit*>(data);
    std::string text = platform::fromUtf8(static_cast<Fl_Input*>(w)->value());
    application().guard([&] { edit->SetText(text); });
}

void buttonPressed(Fl_Widget*, void* data) {
    auto* button = static_cast<Button*>(data);
    application().guard([&] { button->Click(); });
}

void listPicked(Fl_Widget* w, void* data) {
    auto* list = static_cast<DirectoryListBox*>(data);
    int index = static_cast<Fl_Hold_Browser*>(w)->value() - 1;
    // A double-click opens; the arrow keys only move the highlight (Enter is taken before
    // the widget sees it, see the key routing).
    bool open = Fl::event() == FL_RELEASE && Fl::event_clicks() > 0;
    application().guard([&] {
        if (open)
            list->OpenItem(index);
        else
            list->ItemIndex = index;
    });
}

void drivePicked(Fl_Widget* w, void* data) {
    auto* box = static_cast<DriveComboBox*>(data);
    const char* text = static_cast<Fl_Choice*>(w)->text();
    if (text && *text)
        application().guard([&] { box->SetDrive(text[0]); });
    // A refused drive leaves the box showing the old one.
    static_cast<FltkWindow*>(box->owner().peer())->controlChanged(*box);
}

} // namespace

Fl_Widget* FltkWindow::widgetFor(Control& c) {
    if (auto it = widgets_.find(&c); it != widgets_.end())
        return it->second;
    Fl_Widget* w = nullptr;
    window_->begin();
    switch (c.kind()) {
    case ControlKind::Edit: {
        auto* input = new Fl_Input(c.Left, c.Top, c.Width, c.Height);
        input->when(FL_WHEN_CHANGED);
        input->callback(editChanged, &c);
        w = input;
        break;
    }
    case ControlKind::Button:
        w = new Fl_Button(c.Left, c.Top, c.Width, c.Height);
        w->callback(buttonPressed, &c);
        break;
    case ControlKind::DirectoryListBox: {
        auto* browser = new Fl_Hold_Browser(c.Left, c.Top, c.Width, c.Height);
        browser->when(FL_WHEN_RELEASE_ALWAYS);
        browser->callback(listPicked, &c);
        w = browser;
        break;
    }
    case ControlKind::DriveComboBox:
        w = new Fl_Choice(c.Left, c.Top, c.Width, c.Height);
        w->callback(drivePicked, &c);
        break;
    default:
        break;
    }
    window_->end();
    if (w) {
        w->labelsize(11 * scale_);
        widgets_[&c] = w;
    }
    return w;
}

void FltkWindow::controlChanged(Control& c) {
    Fl_Widget* w = widgetFor(c);
    if (!w)
        return;  // painted by the form
    w->resize(c.Left * scale_, c.Top * scale_, c.Width * scale_, c.Height * scale_);
    c.Visible ? w->show() : w->hide();
    c.Enabled ? w->activate() : w->deactivate();
    switch (c.kind()) {
    case ControlKind::Edit: {
        auto* input = static_cast<Fl_Input*>(w);
        std::string text = platform::toUtf8(static_cast<Edit&>(c).Text());
        if (text != input->value())
            input->value(text.c_str());
        input->textsize(11 * scale_);
        break;
    }
    case ControlKind::Button:
        w->copy_label(platform::toUtf8(static_cast<Button&>(c).Caption).c_str());
        break;
    case ControlKind::DirectoryListBox: {
        auto& list = static_cast<DirectoryListBox&>(c);
        auto* browser = static_cast<Fl_Hold_Browser*>(w);
        browser->clear();
        browser->textsize(11 * scale_);
        for (const auto& item : list.Items()) {
            // "@." stops the browser reading formatting codes from folder names.
            std::string line = "@." + std::string(size_t(item.level) * 3, ' ') + (item.open ? "[" : " ") +
                               platform::toUtf8(item.text) + (item.open ? "]" : "");
            browser->add(line.c_str());
        }
        if (list.ItemIndex >= 0)
            browser->value(list.ItemIndex + 1);
        break;
    }
    case ControlKind::DriveComboBox: {
        auto& box = static_cast<DriveComboBox&>(c);
        auto* choice = static_cast<Fl_Choice*>(w);
        choice->clear();
        choice->textsize(11 * scale_);
        int shown = -1, i = 0;
        for (char d : box.Drives()) {
            choice->add(DriveComboBox::driveText(d).c_str());
            if (d == box.Drive())
                shown = i;
            ++i;
        }
        if (shown >= 0)
            choice->value(shown);
        break;
    }
    default:
        break;
    }
    w->redraw();
}

} // namespace ui
