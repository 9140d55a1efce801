// The FLTK widgets of the controls that need the keyboard or a list (edit box, push button,
// folder list, drive box): one small adapter per kind, which follows its control and feeds
// the user's changes back into it.
#pragma once

#include <map>
#include <memory>

#include "ui/Control.h"
#include "ui/NativeWidgets.h"

class Fl_Widget;

namespace ui {

class FltkNative {
public:
    FltkNative(Control& control, Fl_Widget* widget, ScaleFactor scale);
    virtual ~FltkNative() = default;
    FltkNative(const FltkNative&) = delete;
    FltkNative& operator=(const FltkNative&) = delete;
    Control& control() const { return control_; }
    Fl_Widget* widget() const { return widget_; }
    // Place, visibility and enabled state from the control, then what the kind shows.
    void update();

protected:
    virtual void fill() = 0;
    Control& control_;
    Fl_Widget* widget_;  // a child of the form's window, which deletes it
    ScaleFactor scale_;
};

// Makes the widgets into the FLTK group current at the call, and keeps their adapters.
class FltkNativeWidgets : public NativeWidgets {
public:
    using Made = std::map<Control*, std::unique_ptr<FltkNative>>;
    FltkNativeWidgets(Made& made, ScaleFactor scale) : made_(made), scale_(scale) {}
    void add(Edit& edit) override;
    void add(Button& button) override;
    void add(DirectoryListBox& list) override;
    void add(DriveComboBox& box) override;

private:
    Made& made_;
    ScaleFactor scale_;
};

} // namespace ui
