// A form's window on Windows: a top-level window of the form's class, painted from a copy
// of its client area kept in memory, with native child controls for the windowed controls
// that need the keyboard or a list.
#pragma once

#include <map>
#include <string>

#include "ui/Backend.h"
#include "ui/Form.h"
// After the form layer's headers: the system's VK_ macros would hide its key constants (of
// the same values).
#include <windows.h>

namespace ui {

// UTF-16 of a UTF-8 text, for the system's wide calls (the ANSI code page of the machine
// need not be 1250).
std::wstring wideOf(std::string_view utf8);
// The form font (8 point sans serif) at a whole-number scale, made once per size: the dialog
// face of today's Windows, which every Windows and Wine has with a real bold face (older
// bitmap faces draw no bold there).
HFONT formFont(bool bold, int scale = 1);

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
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void command(int id, int code, HWND child);
    void fitBuffer();
    HWND childFor(Control& c);
    void syncAll();
    // A rectangle of the form (in the units of scale 1) in the window's pixels.
    RECT pixels(const Rect& r) const { return {r.Left * scale_, r.Top * scale_, r.Right * scale_, r.Bottom * scale_}; }
    // Where a control's native window lies; a drop-down list's height includes its open list.
    RECT childPixels(const Control& c) const {
        int height = c.kind() == ControlKind::DriveComboBox ? c.Height + 200 : c.Height;
        return pixels(bounds(c.Left, c.Top, c.Width, height));
    }

    Form& form_;
    // The desktop's scale when the window was made: the form is drawn this many times larger,
    // and the mouse's places are divided back.
    int scale_;
    HWND hwnd_ = nullptr;
    // The client area as last painted; WM_PAINT copies it to the screen.
    HDC bufferDc_ = nullptr;
    HBITMAP buffer_ = nullptr;
    HGDIOBJ oldBuffer_ = nullptr;
    HICON icon_ = nullptr;
    int bufferWidth_ = 0, bufferHeight_ = 0;
    std::map<Control*, HWND> children_;
    bool updating_ = false;  // the program sets a native control: its notifications are ours
};

} // namespace ui
