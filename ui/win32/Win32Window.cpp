// A form's window on Windows: made, shown and painted from the form, with the native children
// of its controls.
#include "ui/win32/Win32Window.h"

#include <algorithm>
#include <vector>

#include "ui/Application.h"
#include "ui/Painter.h"
#include "ui/win32/FormClass.h"
#include "ui/win32/Win32Backend.h"
#include "ui/win32/GdiPainter.h"
#include "platform/win32/Wide.h"

namespace ui {

using platform::win32::wide;
using platform::win32::wideOfUtf8;

namespace {

constexpr DWORD formStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

std::vector<Win32Window*>& allWindows() {
    static std::vector<Win32Window*> windows;
    return windows;
}

} // namespace

Win32Window::Win32Window(Form& form) : form_(form), scale_{std::max(1.0, application().Scale)} {
    ensureFormClass(form_.ClassName);
    RECT rc = pixels({0, 0, form_.ClientWidth, form_.ClientHeight});
    ::AdjustWindowRectEx(&rc, formStyle, FALSE, 0);
    // No creation data: a procedure registered with the class by someone else sees a window
    // that is not its own and leaves it to the default handling.
    hwnd_ = ::CreateWindowExW(0, wideOfUtf8(form_.ClassName).c_str(), wide(form_.Caption).c_str(),
                              formStyle, CW_USEDEFAULT, CW_USEDEFAULT, rc.right - rc.left, rc.bottom - rc.top,
                              nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (hwnd_) {
        ::SetPropW(hwnd_, windowProperty, this);
        ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc));
    }
    allWindows().push_back(this);
}

Win32Window::~Win32Window() {
    allWindows().erase(std::remove(allWindows().begin(), allWindows().end(), this), allWindows().end());
    if (hwnd_) {
        ::RemovePropW(hwnd_, windowProperty);
        ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(::DefWindowProcW));
        ::DestroyWindow(hwnd_);
    }
    if (icon_)
        ::DestroyIcon(icon_);
    if (bufferDc_) {
        ::SelectObject(bufferDc_, oldBuffer_);
        ::DeleteObject(buffer_);
        ::DeleteDC(bufferDc_);
    }
}

Form* Win32Window::formOf(HWND hwnd) {
    for (HWND h = hwnd; h; h = ::GetParent(h))
        for (Win32Window* w : allWindows())
            if (w->hwnd_ == h)
                return &w->form_;
    return nullptr;
}

Control* Win32Window::controlOf(HWND child) const {
    for (auto& [control, native] : natives_)
        if (native->child() == child)
            return control;
    return nullptr;
}

void Win32Window::fitBuffer() {
    const int width = scale_.px(std::max(form_.ClientWidth, 1)), height = scale_.px(std::max(form_.ClientHeight, 1));
    if (bufferDc_ && bufferWidth_ == width && bufferHeight_ == height)
        return;
    HDC screen = ::GetDC(nullptr);
    if (!bufferDc_) {
        bufferDc_ = ::CreateCompatibleDC(screen);
    } else {
        ::SelectObject(bufferDc_, oldBuffer_);
        ::DeleteObject(buffer_);
    }
    bufferWidth_ = width;
    bufferHeight_ = height;
    buffer_ = ::CreateCompatibleBitmap(screen, bufferWidth_, bufferHeight_);
    oldBuffer_ = ::SelectObject(bufferDc_, buffer_);
    ::ReleaseDC(nullptr, screen);
    GdiPainter painter(bufferDc_, {0, 0, bufferWidth_, bufferHeight_});
    ScaledPainter scaled(painter, scale_);
    paintForm(scaled, form_, scale_.unitsCovering({0, 0, bufferWidth_, bufferHeight_}));
}

void Win32Window::show() {
    if (!hwnd_)
        return;
    ::SetWindowTextW(hwnd_, wide(form_.Caption).c_str());
    if (!::IsWindowVisible(hwnd_)) {
        RECT rc = pixels({0, 0, form_.ClientWidth, form_.ClientHeight});
        ::AdjustWindowRectEx(&rc, formStyle, FALSE, 0);
        int w = rc.right - rc.left, h = rc.bottom - rc.top;
        RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        int x = work.left + (work.right - work.left - w) / 2, y = work.top + (work.bottom - work.top - h) / 2;
        bool onTop = form_.FormStyle == FormStyle::StayOnTop;
        ::SetWindowPos(hwnd_, onTop ? HWND_TOPMOST : HWND_TOP, x, y, w, h, SWP_NOACTIVATE);
        if (!form_.Icon.empty() && !icon_) {
            ICONINFO info{};
            info.fIcon = TRUE;
            info.hbmColor = cachedBitmap(form_.Icon);
            info.hbmMask = ::CreateBitmap(form_.Icon.width(), form_.Icon.height(), 1, 1, nullptr);
            icon_ = ::CreateIconIndirect(&info);
            ::DeleteObject(info.hbmMask);
            if (icon_) {
                ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
                ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
            }
        }
    }
    fitBuffer();
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
    ::UpdateWindow(hwnd_);
}

void Win32Window::dpiChanged(int dpi, const RECT& proposed) {
    const double scale = scaleForResolution(dpi);
    if (!hwnd_ || scale == scale_.factor)
        return;
    scale_.factor = scale;
    updating_ = true;
    for (auto& [control, native] : natives_)
        native->rescale(scale_);
    updating_ = false;
    RECT rc = pixels({0, 0, form_.ClientWidth, form_.ClientHeight});
    ::AdjustWindowRectEx(&rc, formStyle, FALSE, 0);
    ::SetWindowPos(hwnd_, nullptr, proposed.left, proposed.top, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    fitBuffer();
    ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32Window::hide() {
    if (hwnd_)
        ::ShowWindow(hwnd_, SW_HIDE);
}

void Win32Window::raise() {
    if (hwnd_ && ::IsWindowVisible(hwnd_)) {
        ::BringWindowToTop(hwnd_);
        ::SetForegroundWindow(hwnd_);
    }
}

void Win32Window::restore() {
    if (hwnd_ && ::IsIconic(hwnd_))
        ::ShowWindow(hwnd_, SW_RESTORE);
    raise();
}

void Win32Window::invalidate(const Rect& r) {
    if (r.empty())
        return;
    fitBuffer();
    RECT rc = pixels(r);
    {
        GdiPainter painter(bufferDc_, {rc.left, rc.top, rc.right, rc.bottom});
        ScaledPainter scaled(painter, scale_);
        paintForm(scaled, form_, r);
    }
    if (hwnd_)
        ::InvalidateRect(hwnd_, &rc, FALSE);
}

void Win32Window::drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) {
    fitBuffer();
    RECT rc = pixels(bounds(x, y, srcRect.width(), srcRect.height()));
    {
        GdiPainter painter(bufferDc_, {rc.left, rc.top, rc.right, rc.bottom});
        ScaledPainter(painter, scale_).drawBitmap(x, y, src, srcRect);
    }
    if (hwnd_)
        ::InvalidateRect(hwnd_, &rc, FALSE);
}

Color Win32Window::pixel(int x, int y) const {
    x = scale_.px(x);
    y = scale_.px(y);
    if (!bufferDc_ || x < 0 || y < 0 || x >= bufferWidth_ || y >= bufferHeight_)
        return clBlack;
    COLORREF c = ::GetPixel(bufferDc_, x, y);
    return rgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

void Win32Window::focus(Control* c) {
    if (!c)
        return;
    if (Win32Native* native = nativeFor(*c))
        ::SetFocus(native->child());
}

Win32Native* Win32Window::nativeFor(Control& c) {
    if (auto it = natives_.find(&c); it != natives_.end())
        return it->second.get();
    if (!hwnd_)
        return nullptr;
    Win32NativeWidgets widgets(natives_, hwnd_, scale_);
    c.addNative(widgets);
    auto it = natives_.find(&c);
    return it != natives_.end() ? it->second.get() : nullptr;
}

void Win32Window::controlChanged(Control& c) {
    Win32Native* native = nativeFor(c);
    if (!native)
        return;  // painted by the form
    updating_ = true;
    native->update();
    updating_ = false;
}

} // namespace ui
