// A top-level window: its properties, its controls in creation order, and the events the
// backend (or a test) feeds into it. Mouse events are routed by hit-testing the controls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/Canvas.h"
#include "ui/Control.h"

namespace ui {

class WindowPeer;

enum class FormStyle { Normal, StayOnTop };

// A key as a window backend hands it to its form: where the system's keyboard focus is, and
// the way to the native widget that has it.
struct NativeKey {
    // The control whose native widget has the system's keyboard focus; nullptr when none of
    // the form's native widgets has it.
    Control* focused = nullptr;
    // Gives the key to that widget; true when the widget took it.
    std::function<bool()> deliver;
};

class Form : public Object {
public:
    // Registers the form with the application; the first form made is the main form.
    // className is the window class (X11 WM_CLASS), e.g. "TForm1".
    explicit Form(std::string className);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    std::string ClassName;
    std::string Caption;  // code page 1250
    int ClientWidth = 300, ClientHeight = 200;
    ui::FormStyle FormStyle = ui::FormStyle::Normal;
    bool KeyPreview = false;
    ui::Color Color = clBtnFace;
    // The window icon; empty: the system's default.
    ui::Bitmap Icon;

    // What Escape runs (its OnClick) while it is usable; nullptr: Escape is an ordinary key.
    Control* CancelControl = nullptr;

    NotifyEvent OnShow;
    KeyEvent OnKeyDown;

    // Creates a control owned by the form; controls are kept in creation order.
    template <class T>
    T* add(std::string name) {
        auto control = std::make_unique<T>(*this, std::move(name));
        T* raw = control.get();
        owned_.push_back(std::move(control));
        return raw;
    }
    const std::vector<Control*>& controls() const { return controls_; }
    Control* findControl(const std::string& name) const;

    // Shows the window (centred on the screen, fixed size) and runs OnShow when it was hidden.
    void Show();
    void Hide();
    void BringToFront();
    bool Visible() const { return visible_; }
    // Paints the whole window again (controls over the form colour).
    void Repaint();

    // Drawing straight onto the window (Canvas.draw, Canvas.copyRect).
    ui::Canvas Canvas{*this};

    // The control with the keyboard focus, or nullptr.
    Control* ActiveControl() const { return active_; }
    void SetFocus(Control* control);

    // --- events, fed in by the backend or by a test (client coordinates) ---
    // The control that a mouse event at x, y goes to: the top-most visible, enabled control
    // there (windowed controls above images and labels), or nullptr for the bare form.
    Control* controlAt(int x, int y) const;
    void mouseDown(MouseButton button, ShiftState shift, int x, int y);
    void mouseMove(ShiftState shift, int x, int y);
    void mouseUp(MouseButton button, ShiftState shift, int x, int y);
    // Down and up at the same point.
    void click(int x, int y, MouseButton button = MouseButton::Left);
    // A key pressed (Windows virtual key code): a press of the focused control, key preview,
    // the focused control, the dialog keys, then the form. A window backend hands each key
    // over here once, with `native`; without it (a test, a key sent by another program) the
    // focused control takes its keys itself. Returns whether something took the key.
    bool keyDown(int key, ShiftState shift = 0, const NativeKey* native = nullptr);
    // The window's close box: the main form ends the program, any other form hides.
    void closeBox();

    // Colour of a pixel of the window's client area as it is now shown.
    ui::Color pixel(int x, int y) const;

    // The whole text of what lies at x, y when it shows cut (a label's caption, UTF-8), for a
    // hint; empty when nothing there is cut.
    // `area` receives the place of what was found.
    std::string hintAt(int x, int y, Rect* area = nullptr) const;

    // The focus mark of a Tab stop that has the focus: a dotted frame just inside the control,
    // of black and white dots so that it shows on any picture. Empty when there is none.
    Rect focusMarkRect() const;
    // Draws the focus mark again where r meets it: drawing straight onto the window (a button
    // look) covers it.
    void redrawFocusMark(const Rect& r);

    // --- for the backends ---
    // Repaints what changed since the last paint (controls whose look or place changed).
    void sync();
    WindowPeer* peer() const { return peer_.get(); }  // nullptr until the window is needed
    WindowPeer& window();                              // makes the window when needed
    void invalidate(const Rect& r);

private:
    friend class Control;
    void attach(Control* c) { controls_.push_back(c); }
    void detach(Control* c);
    Control* mouseTarget(int x, int y) const;
    void followSystemFocus(Control* focused);
    bool routeKey(int key, ShiftState shift, const NativeKey* native);
    bool focusedTakes(int key, const NativeKey* native);
    bool dialogKey(int key, ShiftState shift);
    std::vector<Control*> tabStops() const;

    std::vector<std::unique_ptr<Control>> owned_;
    std::vector<Control*> controls_;
    // Each control with the rectangle it was last painted in.
    std::vector<std::pair<Control*, Rect>> painted_;
    std::unique_ptr<WindowPeer> peer_;
    bool visible_ = false;
    Control* active_ = nullptr;
    Control* captured_ = nullptr;
};

} // namespace ui
