// A form's window in FLTK: the peer of a form, holding its FLTK window and the native widgets
// of the controls that want them.
#pragma once

#include <memory>

#include "ui/Backend.h"
#include "ui/Form.h"
#include "ui/fltk/FltkNativeWidgets.h"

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
    // The native widget of a control, made when first asked for; nullptr for a control the
    // form paints.
    FltkNative* nativeFor(Control& c);
    Form& form_;
    ScaleFactor scale_;  // the application's scale when the window was made
    std::unique_ptr<FormWindow> window_;
    FltkNativeWidgets::Made natives_;
};

} // namespace ui
