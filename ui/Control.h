// Base of every control on a form: place, visibility, tag and the mouse hooks. Each control
// paints itself with the backend's painter and handles its own mouse and keys; a window
// backend may show some kinds as native widgets instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ui/Types.h"

namespace ui {

class Form;
class NativeWidgets;
class Painter;

class Control;

// A field that decides how a control looks: it reads as its value, and assigning a different
// value marks the control for repaint, so that a pass over an unchanged window paints nothing.
template <class T>
class Look {
public:
    Look(Control& owner, T value = T()) : owner_(owner), value_(std::move(value)) {}
    Look(const Look&) = delete;
    Look& operator=(const Look& other) { return *this = other.value_; }
    Look& operator=(T value);
    operator const T&() const { return value_; }
    // A caption goes straight to the functions that take text as a view.
    operator std::string_view() const
        requires std::is_same_v<T, std::string>
    {
        return value_;
    }
    const T& get() const { return value_; }
    bool operator==(const T& other) const { return value_ == other; }

private:
    Control& owner_;
    T value_;
};

class Control : public Object {
public:
    Control(Form& owner, std::string name);
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    std::string Name;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    Look<bool> Visible{*this, true};
    Look<bool> Enabled{*this, true};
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
    // last call; such a change makes the form repaint the control. The first call after a
    // control is made may answer either way.
    virtual bool lookChanged();
    // Brings derived sizes up to date before painting (auto-size).
    virtual void adjustSize() {}

protected:
    template <class T>
    friend class Look;
    // The control's look changed: the form paints it again on its next pass.
    void invalidate() { lookDirty_ = true; }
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
    bool lookDirty_ = true;
};

template <class T>
Look<T>& Look<T>::operator=(T value) {
    if (!(value_ == value)) {
        value_ = std::move(value);
        owner_.invalidate();
    }
    return *this;
}

} // namespace ui
