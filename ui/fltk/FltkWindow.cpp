// A form's window in FLTK: showing, raising and painting it on request, and the native
// widgets of its controls.
#include "ui/fltk/FltkWindow.h"
// Before the X headers, whose None macro would hide MessageBoxIcon::None.
#include "ui/fltk/FltkMessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/CodePage.h"
#include "ui/Application.h"
#include "ui/Painter.h"
#include "ui/fltk/FltkPainter.h"
#include "ui/fltk/FormWindow.h"
#include "ui/fltk/X11Desktop.h"

namespace ui {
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

} // namespace

FltkWindow::FltkWindow(Form& form)
    : form_(form), scale_{std::max(1.0, application().Scale)}, window_(std::make_unique<FormWindow>(form, scale_)) {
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
    for (auto& [control, native] : natives_)
        if (native->widget() == widget)
            return control;
    return nullptr;
}

void FltkWindow::show() {
    auto* w = window_.get();
    w->copy_label(platform::toUtf8(form_.Caption).c_str());
    if (!w->shown()) {
        int width = scale_.px(form_.ClientWidth), height = scale_.px(form_.ClientHeight);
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
    centreFrame(w);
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
    if (!r.empty()) {
        const Rect shown = scale_.pixels(r);
        window_->damage(FL_DAMAGE_ALL, shown.Left, shown.Top, shown.width(), shown.height());
    }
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
    fl_read_image(rgbPixel, scale_.px(x), scale_.px(y), 1, 1);
    return rgb(rgbPixel[0], rgbPixel[1], rgbPixel[2]);
}

void FltkWindow::focus(Control* c) {
    if (c)
        if (FltkNative* native = nativeFor(*c))
            native->widget()->take_focus();
}

FltkNative* FltkWindow::nativeFor(Control& c) {
    if (auto it = natives_.find(&c); it != natives_.end())
        return it->second.get();
    window_->begin();
    FltkNativeWidgets widgets(natives_, scale_);
    c.addNative(widgets);
    window_->end();
    auto it = natives_.find(&c);
    return it != natives_.end() ? it->second.get() : nullptr;
}

void FltkWindow::controlChanged(Control& c) {
    if (FltkNative* native = nativeFor(c))
        native->update();
    // else painted by the form
}

} // namespace ui
