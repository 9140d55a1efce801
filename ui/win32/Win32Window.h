// A form's window on Windows: a top-level window of the form's class, painted from a copy
// of its client area kept in memory, its window procedure, and the native child windows of
// the controls that want them.
#pragma once

#include "ui/Backend.h"
#include "ui/Form.h"
#include "ui/win32/Win32NativeWidgets.h"
// After the form layer's headers: the system's VK_ macros would hide its key constants (of
// the same values).
#include <windows.h>

namespace ui {

class Win32Window : public WindowPeer {
public:
    explicit Win32Window(Form& form);
    ~Win32Window() override;
    void show() override;
    void hide() override;
    void raise() override;
    void restore() override;
    void invalidate(const Rect& r) override;
    void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) override;
    Color pixel(int x, int y) const override;
    void controlChanged(Control& c) override;
    void focus(Control* c) override;

    HWND hwnd() const { return hwnd_; }
    // The form whose window (or native child) hwnd is, or nullptr.
    static Form* formOf(HWND hwnd);
    // The control of a native child window, or nullptr.
    Control* controlOf(HWND child) const;

private:
    // The window property that leads from a window handle to its Win32Window.
    static constexpr wchar_t windowProperty[] = L"orvana.form-window";
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void command(int id, int code, HWND child);
    void fitBuffer();
    // The native child of a control, made when first asked for; nullptr for a control the
    // form paints.
    Win32Native* nativeFor(Control& c);
    // A rectangle of the form (in the units of scale 1) in the window's pixels.
    RECT pixels(const Rect& r) const {
        const Rect p = scale_.pixels(r);
        return {p.Left, p.Top, p.Right, p.Bottom};
    }
    // The window moved to a monitor of another resolution (WM_DPICHANGED): drawn again at its
    // scale, in the place the system proposes.
    void dpiChanged(int dpi, const RECT& proposed);

    Form& form_;
    // The desktop's scale when the window was made, or that of the monitor it was moved to:
    // the form is drawn this many times larger, and the mouse's places are divided back.
    ScaleFactor scale_;
    HWND hwnd_ = nullptr;
    // The client area as last painted; WM_PAINT copies it to the screen.
    HDC bufferDc_ = nullptr;
    HBITMAP buffer_ = nullptr;
    HGDIOBJ oldBuffer_ = nullptr;
    HICON icon_ = nullptr;
    int bufferWidth_ = 0, bufferHeight_ = 0;
    Win32NativeWidgets::Made natives_;
    bool updating_ = false;  // the program sets a native control: its notifications are ours
};

} // namespace ui
