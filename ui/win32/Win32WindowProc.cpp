// The window procedure of a form's window: painting from the kept copy, the mouse and the
// close box to the form, the native children's notifications to their adapters, and the
// program's own messages passed on to the window that receives a second start's hand-off.
#include "ui/win32/Win32Window.h"

#include <string_view>

#include "ui/Application.h"
#include "ui/win32/Win32Backend.h"

namespace ui {
namespace {

ShiftState mouseShift(WPARAM keys) {
    return (keys & MK_SHIFT ? ssShift : 0) | (::GetKeyState(VK_MENU) < 0 ? ssAlt : 0) |
           (keys & MK_CONTROL ? ssCtrl : 0) | (keys & MK_LBUTTON ? ssLeft : 0) | (keys & MK_RBUTTON ? ssRight : 0) |
           (keys & MK_MBUTTON ? ssMiddle : 0);
}

int xOf(LPARAM l) { return static_cast<short>(LOWORD(l)); }
int yOf(LPARAM l) { return static_cast<short>(HIWORD(l)); }

// A place of the window's pixels in the form's units, rounded down: a pixel left of or above
// the window (the mouse held outside it) stays outside the form.
int unscaled(int pixels, ScaleFactor scale) { return scale.units(pixels); }

MouseButton buttonOf(UINT msg) {
    switch (msg) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP: return MouseButton::Right;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP: return MouseButton::Middle;
    default: return MouseButton::Left;
    }
}

bool doubleClick(UINT msg) { return msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK; }

// Copies what the paint asks for from the client area kept in memory.
void paintFrom(HWND hwnd, HDC buffer) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    if (buffer)
        ::BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                 ps.rcPaint.bottom - ps.rcPaint.top, buffer, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    ::EndPaint(hwnd, &ps);
}

// Sent when the window moved to a monitor of another resolution; older headers lack it.
constexpr UINT wmDpiChanged = 0x02E0;

} // namespace

LRESULT CALLBACK Win32Window::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* window = static_cast<Win32Window*>(::GetPropW(hwnd, windowProperty));
    if (!window)
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    return window->handle(msg, wParam, lParam);
}

namespace {

struct EndpointSearch {
    HWND formWindow;
    wchar_t className[256];
    HWND found;
};

// EnumThreadWindows calls back with the system's calling convention, which a lambda lacks on
// 32-bit Windows.
BOOL CALLBACK findEndpoint(HWND hwnd, LPARAM data) {
    auto* s = reinterpret_cast<EndpointSearch*>(data);
    wchar_t name[256] = {};
    if (hwnd == s->formWindow || Win32Window::formOf(hwnd) || !::GetClassNameW(hwnd, name, 256) ||
        std::wstring_view(name) != s->className)
        return TRUE;
    s->found = hwnd;
    return FALSE;
}

// The other window of this thread with the form window's class and caption: the one that
// receives a second start's hand-off. A second start may find either window, so the form's
// window passes the program's own messages on to it.
HWND endpointBeside(HWND formWindow) {
    EndpointSearch search{formWindow, {}, nullptr};
    if (!::GetClassNameW(formWindow, search.className, 256))
        return nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), findEndpoint, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

LRESULT Win32Window::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paintFrom(hwnd_, bufferDc_);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the buffer covers the whole client area
    case WM_MOUSEMOVE:
        form_.mouseMove(mouseShift(wParam), unscaled(xOf(lParam), scale_), unscaled(yOf(lParam), scale_));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        // The window keeps the mouse while a button is down, so a button pressed on an
        // image sees the release even outside the window.
        ::SetCapture(hwnd_);
        form_.mouseDown(buttonOf(msg), mouseShift(wParam) | (doubleClick(msg) ? ssDouble : 0),
                        unscaled(xOf(lParam), scale_), unscaled(yOf(lParam), scale_));
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && ::GetCapture() == hwnd_)
            ::ReleaseCapture();
        form_.mouseUp(buttonOf(msg), mouseShift(wParam), unscaled(xOf(lParam), scale_), unscaled(yOf(lParam), scale_));
        return 0;
    case WM_CLOSE:
        application().guard([&] { form_.closeBox(); });
        return 0;
    case wmDpiChanged:
        dpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_COMMAND:
        if (lParam)
            command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    default:
        break;
    }
    if (msg >= WM_USER)
        if (HWND endpoint = endpointBeside(hwnd_))
            return ::SendMessageW(endpoint, msg, wParam, lParam);
    return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
}

void Win32Window::command(int /*id*/, int code, HWND child) {
    if (updating_)
        return;
    for (auto& [control, native] : natives_)
        if (native->child() == child) {
            native->command(code);
            return;
        }
}

} // namespace ui
