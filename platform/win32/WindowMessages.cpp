// Window hand-off on Windows: registered messages, a top-level window of the class and
// caption, FindWindowW, PostMessageW and SendMessageTimeoutW, all as the system does them.
// Class names and captions are code page 1250 texts, given to the system in UTF-16.
#include "platform/WindowMessages.h"

#include <windows.h>

#include <exception>
#include <string>
#include <utility>

#include "Wide.h"

namespace platform {
namespace {

HWND hwndOf(const WindowHandle& window) {
    try {
        return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(window.address)));
    } catch (const std::exception&) {
        return nullptr;
    }
}

WindowHandle handleOf(HWND hwnd) { return {std::to_string(reinterpret_cast<uintptr_t>(hwnd))}; }

// The messages that reach the window procedure: keys, and the program's own and registered
// messages. The window's own system messages keep the default handling.
bool forProcedure(UINT msg) { return msg == WM_KEYDOWN || msg >= WM_USER; }

} // namespace

uint32_t registerWindowMessage(std::string_view name) {
    if (name.empty() || name.size() > 255)
        return 0;
    return ::RegisterWindowMessageW(win32::wide(name).c_str());
}

class WindowEndpoint::Impl {
public:
    Impl(std::string_view className, std::string_view caption, WindowProcedure procedure);
    ~Impl();

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND hwnd = nullptr;
    HANDLE firstMark = nullptr;
    bool first = false;
    WindowProcedure procedure;
    std::function<void()> onSetFocus, onRestore, onForeground;
    // An exception of the procedure is carried past the system's frames and raised again
    // where dispatch() was called.
    std::exception_ptr pending;
};

WindowEndpoint::Impl::Impl(std::string_view className, std::string_view caption, WindowProcedure proc)
    : procedure(std::move(proc)) {
    const std::wstring classText = win32::wide(className), captionText = win32::wide(caption);
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = classText.c_str();
    if (!::RegisterClassW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return;
    // Of two windows made at the same moment, the holder of this named mark is the first;
    // the mark goes with the window or its process. Names may not hold "\".
    std::wstring markName = L"orvana-window-" + classText + L"-" + captionText;
    for (wchar_t& c : markName)
        if (c == L'\\')
            c = L'/';
    firstMark = ::CreateMutexW(nullptr, FALSE, markName.c_str());
    first = firstMark && ::GetLastError() != ERROR_ALREADY_EXISTS;
    // Created without WS_VISIBLE: the form shows its own window.
    hwnd = ::CreateWindowExW(0, classText.c_str(), captionText.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
}

WindowEndpoint::Impl::~Impl() {
    if (hwnd) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd);
    }
    if (firstMark)
        ::CloseHandle(firstMark);
}

LRESULT CALLBACK WindowEndpoint::Impl::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* impl = reinterpret_cast<Impl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!impl)
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    return impl->handle(hwnd, msg, wParam, lParam);
}

LRESULT WindowEndpoint::Impl::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        if (forProcedure(msg))
            return procedure ? procedure(msg, wParam, lParam) : 0;
        if (msg == WM_SETFOCUS && onSetFocus)
            onSetFocus();
        else if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE && onRestore)
            onRestore();
        else if (msg == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && onForeground)
            onForeground();
    } catch (...) {
        pending = std::current_exception();
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

WindowEndpoint::WindowEndpoint(std::string_view className, std::string_view caption, WindowProcedure procedure)
    : impl_(std::make_unique<Impl>(className, caption, std::move(procedure))) {}

WindowEndpoint::~WindowEndpoint() = default;

bool WindowEndpoint::valid() const { return impl_->hwnd != nullptr; }
bool WindowEndpoint::first() const { return valid() && impl_->first; }
WindowHandle WindowEndpoint::handle() const { return handleOf(impl_->hwnd); }

// The thread's message queue.
EventSource WindowEndpoint::eventSource() const { return valid() ? EventSource{0} : EventSource{}; }

void WindowEndpoint::dispatch() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Not this loop's to end: left for the program's own loop.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
        if (impl_->pending)
            std::rethrow_exception(std::exchange(impl_->pending, nullptr));
    }
    if (impl_->pending)
        std::rethrow_exception(std::exchange(impl_->pending, nullptr));
}

void WindowEndpoint::onSetFocus(std::function<void()> handler) { impl_->onSetFocus = std::move(handler); }
void WindowEndpoint::onRestore(std::function<void()> handler) { impl_->onRestore = std::move(handler); }
void WindowEndpoint::onForeground(std::function<void()> handler) { impl_->onForeground = std::move(handler); }

std::optional<WindowHandle> findWindow(std::string_view className, std::string_view caption) {
    HWND hwnd = ::FindWindowW(win32::wide(className).c_str(), win32::wide(caption).c_str());
    if (!hwnd)
        return std::nullopt;
    return handleOf(hwnd);
}

bool postMessage(const WindowHandle& window, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // No window would post to the calling thread's queue instead.
    HWND hwnd = hwndOf(window);
    return hwnd && ::PostMessageW(hwnd, msg, wParam, lParam) != 0;
}

intptr_t sendMessage(const WindowHandle& window, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                     std::chrono::milliseconds timeout, bool* answered) {
    if (answered)
        *answered = false;
    // With a timeout, so that a viewer that hangs cannot hang the one that hands over.
    DWORD_PTR result = 0;
    if (!hwndOf(window) || !::SendMessageTimeoutW(hwndOf(window), msg, wParam, lParam, SMTO_NORMAL,
                               static_cast<UINT>(timeout.count()), &result))
        return 0;
    if (answered)
        *answered = true;
    return static_cast<intptr_t>(result);
}

bool setFocus(const WindowHandle& window) {
    HWND hwnd = hwndOf(window);
    if (!::IsWindow(hwnd))
        return false;
    ::SetFocus(hwnd);  // takes effect for a window of this thread only, as on Windows
    return true;
}

bool restoreWindow(const WindowHandle& window) {
    HWND hwnd = hwndOf(window);
    return hwnd && ::PostMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0) != 0;
}

bool setForegroundWindow(const WindowHandle& window) {
    HWND hwnd = hwndOf(window);
    if (!::IsWindow(hwnd))
        return false;
    ::SetForegroundWindow(hwnd);  // Windows decides whether the request is granted
    return true;
}

} // namespace platform
