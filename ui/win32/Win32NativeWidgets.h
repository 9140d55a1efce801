// The system's child windows of the controls that need the keyboard or a list (edit box,
// push button, folder list, drive box): one small adapter per kind, which follows its
// control and feeds the child's notifications back into it.
#pragma once

#include <map>
#include <memory>

#include "ui/Control.h"
#include "ui/NativeWidgets.h"
// After the form layer's headers: the system's VK_ macros would hide its key constants (of
// the same values).
#include <windows.h>

namespace ui {

class Win32Native {
public:
    Win32Native(Control& control, HWND child, ScaleFactor scale) : control_(control), child_(child), scale_(scale) {}
    virtual ~Win32Native() = default;
    Win32Native(const Win32Native&) = delete;
    Win32Native& operator=(const Win32Native&) = delete;
    Control& control() const { return control_; }
    HWND child() const { return child_; }
    // Place and enabled state from the control, what the kind shows, then visibility.
    void update();
    // A notification (WM_COMMAND code) the child sent about a change the user made.
    virtual void command(int code) = 0;
    // The window is drawn at another scale now: the child's font and place follow.
    void rescale(ScaleFactor scale);

    // Where a control's child window lies, in the window's pixels; a drop-down list's height
    // includes its open list.
    static RECT place(const Control& c, ScaleFactor scale, int extraHeight);

protected:
    virtual void fill() = 0;
    virtual int extraHeight() const { return 0; }
    Control& control_;
    HWND child_;  // a child of the form's window, destroyed with it
    ScaleFactor scale_;
};

// Makes the child windows in the form's window, and keeps their adapters.
class Win32NativeWidgets : public NativeWidgets {
public:
    using Made = std::map<Control*, std::unique_ptr<Win32Native>>;
    Win32NativeWidgets(Made& made, HWND parent, ScaleFactor scale) : made_(made), parent_(parent), scale_(scale) {}
    void add(Edit& edit) override;
    void add(Button& button) override;
    void add(DirectoryListBox& list) override;
    void add(DriveComboBox& box) override;

private:
    HWND create(const Control& c, const wchar_t* windowClass, DWORD style, DWORD exStyle, int extraHeight);
    template <class Adapter, class Kind>
    void make(Kind& control, HWND child);
    Made& made_;
    HWND parent_;
    ScaleFactor scale_;
};

} // namespace ui
