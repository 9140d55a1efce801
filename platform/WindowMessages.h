// Window hand-off between processes of one machine folder: registered message numbers,
// top-level windows found by class and caption, posted and sent messages, focus requests.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Wait.h"

namespace platform {

constexpr uint32_t wmKeyDown = 0x0100;

// The number of a message name, 0xC000-0xFFFF, the same in every process of the machine
// folder; names are compared without regard to letter case. 0 for an empty name, a name over
// 255 characters, or a table that cannot be reached.
uint32_t registerWindowMessage(std::string_view name);

using WindowProcedure = std::function<intptr_t(uint32_t msg, uintptr_t wParam, intptr_t lParam)>;

// A window as another process sees it: where its messages go.
struct WindowHandle {
    std::string address;
    friend bool operator==(const WindowHandle&, const WindowHandle&) = default;
};

// A published top-level window. While it lives, findWindow finds it by class name and
// caption in every process of the machine folder. Its owner watches eventSource() and calls
// dispatch() when that is ready; dispatch runs the window procedure for each message
// that has arrived and answers a sent message after the procedure has returned.
class WindowEndpoint {
public:
    // Texts are code page 1250. Publishing fails (valid() false) only when the runtime
    // folder cannot be made or too many windows share the class name and caption.
    WindowEndpoint(std::string_view className, std::string_view caption, WindowProcedure procedure);
    ~WindowEndpoint();
    WindowEndpoint(const WindowEndpoint&) = delete;
    WindowEndpoint& operator=(const WindowEndpoint&) = delete;

    bool valid() const;
    // True when it holds the first place of its class name and caption, the one findWindow
    // returns: of two viewers started at the same moment, the other one can tell it lost.
    bool first() const;
    WindowHandle handle() const;

    // Ready while messages wait; no source when not valid.
    EventSource eventSource() const;
    // Handles every message that has arrived, without waiting. Safe to call again from
    // inside the window procedure (a nested message loop).
    void dispatch();

    // The requests of setFocus, a restore and setForegroundWindow; empty ones are ignored.
    void onSetFocus(std::function<void()> handler);
    void onRestore(std::function<void()> handler);
    void onForeground(std::function<void()> handler);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A live top-level window of the machine folder with exactly this class name and caption
// (this process's own included); one of them when there are several.
std::optional<WindowHandle> findWindow(std::string_view className, std::string_view caption);

// Queues a message for the window's next dispatch; false when the window is gone.
bool postMessage(const WindowHandle& window, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// How long a sent message waits for its answer before it gives up when the sender names no
// timeout: 10 s. Tests shorten it to show in milliseconds what outlasting it does.
std::chrono::milliseconds defaultSendTimeout();
void setDefaultSendTimeout(std::chrono::milliseconds timeout);

// Delivers a message and waits until the window procedure has returned; its result. 0 when
// the window is gone, its process dies, or no answer comes within the timeout; `answered`,
// when given, tells a 0 the procedure returned from those. A window of the calling thread
// runs its procedure at once, as on Windows.
intptr_t sendMessage(const WindowHandle& window, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                     std::chrono::milliseconds timeout = defaultSendTimeout(), bool* answered = nullptr);

// Requests for the window's owner: keyboard focus, restore from the minimised state, bring to
// the foreground. False when the window is gone.
bool setFocus(const WindowHandle& window);
bool restoreWindow(const WindowHandle& window);
bool setForegroundWindow(const WindowHandle& window);

} // namespace platform
