// The Windows backend: the thread's message queue, key routing with key preview, and text
// sizes in the form font.
#include "ui/win32/Win32Backend.h"

#include <algorithm>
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
    Control* focused = peer->controlOf(::GetFocus());
    if (focused && focused != form->ActiveControl())
        form->SetFocus(focused);
    else if (!focused && form->ActiveControl() && !form->ActiveControl()->TabStop)
        form->SetFocus(nullptr);  // a picture button the form draws keeps the focus
    bool delivered = false;
    bool taken = form->keyDown(static_cast<int>(message.wParam), keyShift(), [&](int) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
        delivered = true;
        return message.hwnd != peer->hwnd();
    });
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

Size Win32Backend::textSize(std::string_view utf8, bool bold) const {
    // Measured in the font the windows draw with, then given in the forms' units.
    const int k = std::max(1, application().Scale);
    std::wstring text = platform::win32::wideOfUtf8(utf8);
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, formFont(bold, k));
    RECT rc{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), int(text.size()), &rc, DT_CALCRECT | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return {(rc.right - rc.left + k - 1) / k, (rc.bottom - rc.top + k - 1) / k};
}

namespace {

// A whole number from 1 to 8 from the environment, or 0 for anything else (unset, empty,
// "1.5", "x").
int scaleSetting(const wchar_t* name) {
    wchar_t text[16] = {};
    DWORD n = ::GetEnvironmentVariableW(name, text, 16);
    if (n == 0 || n >= 16)
        return 0;
    wchar_t* end = nullptr;
    long value = std::wcstol(text, &end, 10);
    return *end == L'\0' && value >= 1 && value <= 8 ? int(value) : 0;
}

} // namespace

// Our own setting first (ORVANA_SCALE), then the system's resolution, which the programs see
// as they declare themselves aware of it: 96 dpi is 1, 192 is 2, a quarter step up rounds up
// (the rule of the X desktop). Never so large that a message box of 600 pixels and a window
// of 400 rows would not fit the work area.
int Win32Backend::desktopScale() const {
    int scale = scaleSetting(L"ORVANA_SCALE");
    if (!scale) {
        HDC screen = ::GetDC(nullptr);
        int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        scale = dpi > 0 ? int(dpi / 96.0 + 0.25) : 1;
    }
    RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    while (scale > 1 && (600 * scale > work.right - work.left || 400 * scale > work.bottom - work.top))
        --scale;
    return std::max(1, scale);
}

} // namespace ui
