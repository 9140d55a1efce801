// The FLTK window of a form: paints the form's state and feeds the mouse into it; native
// widgets are its children.
#pragma once

#include <FL/Fl_Window.H>

#include <string>

#include "ui/Form.h"

namespace ui {

class FormWindow : public Fl_Window {
public:
    FormWindow(Form& form, ScaleFactor scale);
    Form& form() { return form_; }
    void draw() override;
    int handle(int e) override;
    void resize(int x, int y, int w, int h) override;

private:
    void showHint(int x, int y);
    bool nativeChildAtPointer();
    // The pointer in the form's units.
    int eventX() const;
    int eventY() const;

    Form& form_;
    ScaleFactor scale_;
    std::string hint_;
    // Where the window last was at its own size: where a refused full screen puts it back.
    int normalX_ = 0, normalY_ = 0;
};

} // namespace ui
