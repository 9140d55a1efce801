// A form's window in FLTK: paints the controls, hosts native widgets for edit boxes, push
// buttons and list boxes, and feeds mouse and key events into the form.
#pragma once

#include <map>
#include <memory>

#include "ui/Backend.h"
#include "ui/Form.h"

class Fl_Widget;

namespace ui {

class FormWindow;

class FltkWindow : public WindowPeer {
public:
    explicit FltkWindow(Form& form);
    ~FltkWindow() override;
    void show() override;
    void hide() override;
    void raise() override;
    void restore() override;
    void invalidate(const Rect& r) override;
    void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) override;
    Color pixel(int x, int y) const override;
    void controlChanged(Control& c) override;
    void focus(Control* c) override;

    // The form whose window this FLTK window is, or nullptr.
    static Form* formOf(void* flWindow);
    // The control of a native widget, or nullptr.
    Control* controlOf(Fl_Widget* w) const;

private:
    Fl_Widget* widgetFor(Control& c);
    void syncAll();
    Form& form_;
    int scale_;  // the application's scale when the window was made
    std::unique_ptr<FormWindow> window_;
    std::map<Control*, Fl_Widget*> widgets_;
};

} // namespace ui
