// The Windows backend: the thread's message queue, key routing with key preview, and text
// sizes in the form font.
#include "ui/win32/Win32Backend.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <cwchar>
#include <vector>

#include "ui/Application.h"
#include "ui/win32/FormClass.h"
#include "ui/win32/Win32Window.h"
#include "platform/win32/Wide.h"

namespace ui {
namespace {

ShiftState keyShift() {
    return (::GetKeyState(VK_SHIFT) < 0 ? ssShift : 0) | (::GetKeyState(VK_MENU) < 0 ? ssAlt : 0) |
           (::GetKeyState(VK_CONTROL) < 0 ? ssCtrl : 0);
}

// A key pressed in a form's window or one of its native controls goes to the form first, so
// that it can see keys before its focused control (key preview) and a focused push button
// can take Enter. Returns false for a message that is not such a key.
bool routeKey(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)
        return false;
    Form* form = Win32Window::formOf(message.hwnd);
    if (!form)
        return false;
    auto* peer = static_cast<Win32Window*>(form->peer());
    bool delivered = false;
    // A child window's procedure answers nothing about a key: one that reached a native
    // child counts as taken by it.
    const NativeKey native{peer->controlOf(::GetFocus()), [&] {
                               ::TranslateMessage(&message);
                               ::DispatchMessageW(&message);
                               delivered = true;
                               return message.hwnd != peer->hwnd();
                           }};
    bool taken = form->keyDown(static_cast<int>(message.wParam), keyShift(), &native);
    // A system key nobody took keeps its system meaning (Alt+F4, the window menu).
    if (!taken && !delivered && message.message == WM_SYSKEYDOWN) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return true;
}

} // namespace

bool Win32Backend::available() {
    static const bool canMakeWindows = [] {
        // A window is made and destroyed at once: where no desktop or graphics driver is,
        // making it fails.
        HWND probe = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr);
        if (!probe)
            return false;
        ::DestroyWindow(probe);
        return true;
    }();
    return canMakeWindows;
}

Win32Backend::Win32Backend() = default;
Win32Backend::~Win32Backend() = default;

std::unique_ptr<WindowPeer> Win32Backend::createWindow(Form& form) { return std::make_unique<Win32Window>(form); }

void Win32Backend::processEvents(bool wait) {
    if (wait)
        ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    bool any = false;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        any = true;
        if (message.message == WM_QUIT)
            break;  // the forms end the program themselves; a stray quit is dropped
        if (routeKey(message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    if (!any)
        return;
    // A watched source stands for this same queue (its windows' procedures have already
    // run); its call hands on what they left, such as an error to report.
    std::vector<std::function<void()>> calls;
    for (auto& [source, call] : sources_)
        calls.push_back(call);
    for (auto& call : calls)
        call();
}

void Win32Backend::watchEvents(platform::EventSource source, std::function<void()> onReady) {
    sources_[source] = std::move(onReady);
}

void Win32Backend::unwatchEvents(platform::EventSource source) { sources_.erase(source); }

Size Win32Backend::measuredPixels(std::string_view utf8, bool bold, double scale) const {
    std::wstring text = platform::win32::wideOfUtf8(utf8);
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, formFont(bold, scale));
    RECT rc{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), int(text.size()), &rc, DT_CALCRECT | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

namespace {

// An environment variable as a scale setting (see scaleSetting), or 0 when unset or too
// long for one.
double scaleFromEnvironment(const wchar_t* name) {
    wchar_t text[16] = {};
    DWORD n = ::GetEnvironmentVariableW(name, text, 16);
    if (n == 0 || n >= 16)
        return 0;
    std::string number;
    for (DWORD i = 0; i < n; ++i)
        number += text[i] < 128 ? char(text[i]) : '?';
    return ui::scaleSetting(number);
}

} // namespace

// Our own setting first (ORVANA_SCALE), then the resolution, which the programs see as they
// declare themselves aware of it, per monitor: 96 dpi is 1, 120 is 1.25, 144 is 1.5, 192 is
// 2; fitted to the work area.
double scaleForResolution(int dpi) {
    double scale = scaleFromEnvironment(L"ORVANA_SCALE");
    if (!scale)
        scale = dpi > 96 ? dpi / 96.0 : 1;
    RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return fitScale(scale, work.right - work.left, work.bottom - work.top);
}

double Win32Backend::desktopScale() const {
    HDC screen = ::GetDC(nullptr);
    int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return scaleForResolution(dpi);
}

} // namespace ui
