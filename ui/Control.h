// Base of every control on a form: place, visibility, tag and the mouse hooks. Each control
// paints itself with the backend's painter and handles its own mouse and keys; a window
// backend may show some kinds as native widgets instead.
#pragma once

#include <functional>
#include <string>

#include "ui/Types.h"

namespace ui {

class Form;
class NativeWidgets;
class Painter;

class Control : public Object {
public:
    Control(Form& owner, std::string name);
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    std::string Name;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = true;
    bool Enabled = true;
    int Tag = 0;

    NotifyEvent OnClick;

    // Keyboard use of a control the form draws itself (an image, label or panel acting as a
    // button): with TabStop set, Tab and Shift+Tab reach it in TabOrder, the form draws a
    // focus mark on it, and Enter or space runs OnClick. Available tells whether its command
    // can be used now (unset: always); Tab skips one that cannot.
    bool TabStop = false;
    int TabOrder = 0;
    std::function<bool()> Available;
    // Visible, enabled and available: what Tab may reach and Enter may run.
    bool usable() const;
    MouseEvent OnMouseDown;
    MouseMoveEvent OnMouseMove;
    MouseEvent OnMouseUp;

    void SetBounds(int left, int top, int width, int height);
    Rect BoundsRect() const { return bounds(Left, Top, Width, Height); }
    Form& owner() const { return owner_; }

    // Windowed controls (panel, progress bar, edit, button, list boxes) lie above all images
    // and labels, as windows of their own did.
    virtual bool windowed() const { return true; }
    // Can take the keyboard focus.
    virtual bool focusable() const { return TabStop; }

    // Draws the control at its place, in the form's units.
    virtual void paint(Painter& p) const = 0;
    // Shown as a native widget by a window backend that has native widgets (the headless
    // backend paints it); addNative asks the backend for the widget of this control's kind.
    virtual bool native() const { return false; }
    virtual void addNative(NativeWidgets&) {}

    // What the control does itself with a mouse button pressed on it, before its
    // OnMouseDown hook runs (x, y relative to the control).
    virtual void mouseDown(MouseButton, ShiftState, int /*x*/, int /*y*/) {}
    // The way a key takes while the control has the focus: to the native widget that shows
    // the control (or to KeyDown where none does) after the form's key preview; to KeyDown on
    // every backend after the preview, so that every backend behaves alike; or as a press
    // (Click) before the preview sees it.
    enum class KeyRoute { Widget, Itself, Press };
    virtual KeyRoute keyRoute(int /*key*/) const { return KeyRoute::Widget; }
    // A key the control handles itself; true when it took it.
    virtual bool KeyDown(int /*key*/) { return false; }
    // The whole text of the control when it shows cut (UTF-8), for a hint; empty otherwise.
    virtual std::string hint() const { return {}; }

    // Runs OnClick (what a left click, or Enter on a focused push button, does).
    virtual void Click();

    // Whether anything that decides how the control looks (place aside) changed since the
    // last call; such a change makes the form repaint the control. Each control compares its
    // fields with the copies it keeps of them, so a pass over an unchanged window builds
    // nothing. The first call after a control is made may answer either way.
    virtual bool lookChanged();
    // Brings derived sizes up to date before painting (auto-size).
    virtual void adjustSize() {}

protected:
    // True when `now` differs from `shown`, which then takes the new value.
    template <class T>
    static bool changed(T& shown, const T& now) {
        if (shown == now)
            return false;
        shown = now;
        return true;
    }

private:
    Form& owner_;
    bool shownVisible_ = true, shownEnabled_ = true;
};

} // namespace ui
