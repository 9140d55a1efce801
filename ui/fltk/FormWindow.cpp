// The FLTK window of a form: drawing only what asked to be drawn, mouse events to the form,
// and the hint of a text shown cut.
#include "ui/fltk/FormWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <utility>

#include "ui/fltk/FltkPainter.h"

namespace ui {
namespace {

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

FormWindow::FormWindow(Form& form, ScaleFactor scale)
    : Fl_Window(scale.px(form.ClientWidth), scale.px(form.ClientHeight)), form_(form), scale_(scale) {
    // Controls keep their places whatever size a window manager forces on the window.
    resizable(nullptr);
}

void FormWindow::resize(int x, int y, int w, int h) {
    if (!fullscreen_active() && w == scale_.px(form_.ClientWidth) && h == scale_.px(form_.ClientHeight)) {
        normalX_ = x;
        normalY_ = y;
    }
    Fl_Window::resize(x, y, w, h);
}

int FormWindow::eventX() const { return scale_.units(Fl::event_x()); }
int FormWindow::eventY() const { return scale_.units(Fl::event_y()); }

void FormWindow::draw() {
    // Only native widgets asked to be drawn again (a focus change, a caret): painting
    // the form here would cover every other widget, which would not be drawn back.
    if (!(damage() & ~FL_DAMAGE_CHILD)) {
        draw_children();
        return;
    }
    // Only the client area is the form's: the stores of button looks that lie beyond it never
    // show, also while a window manager holds the window larger than it is.
    const int formW = scale_.px(form_.ClientWidth), formH = scale_.px(form_.ClientHeight);
    if (this->w() > formW || this->h() > formH) {
        fl_color(FL_BLACK);
        fl_rectf(formW, 0, this->w() - formW, this->h());
        fl_rectf(0, formH, formW, this->h() - formH);
    }
    int x, y, w, h;
    fl_clip_box(0, 0, std::min(this->w(), formW), std::min(this->h(), formH), x, y, w, h);
    if (w > 0 && h > 0) {
        fl_push_clip(x, y, w, h);
        FltkPainter target;
        ScaledPainter painter(target, scale_);
        // The form's units that cover the region, a partly covered one whole.
        paintForm(painter, form_, scale_.unitsCovering(bounds(x, y, w, h)));
        fl_pop_clip();
    }
    draw_children();
}

int FormWindow::handle(int e) {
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
    case FL_FULLSCREEN:
        // A form has one size: a full screen state that a window manager grants on its own
        // (from its window menu) is given back at once, to the place the window had.
        if (fullscreen_active())
            fullscreen_off(normalX_, normalY_, scale_.px(form_.ClientWidth), scale_.px(form_.ClientHeight));
        return 1;
    default:
        return Fl_Window::handle(e);
    }
}

// A text shown cut comes whole in a tooltip while the pointer rests on it.
void FormWindow::showHint(int x, int y) {
    Rect area;
    std::string hint = form_.hintAt(x, y, &area);
    if (hint == hint_)
        return;
    hint_ = std::move(hint);
    if (hint_.empty())
        Fl_Tooltip::enter_area(this, 0, 0, 0, 0, nullptr);
    else {
        Fl_Tooltip::size(scale_.size(12));
        const Rect shown = scale_.pixels(area);
        Fl_Tooltip::enter_area(this, shown.Left, shown.Top, shown.width(), shown.height(), hint_.c_str());
    }
}

bool FormWindow::nativeChildAtPointer() {
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (c->visible() && Fl::event_inside(c))
            return true;
    }
    return false;
}

} // namespace ui
