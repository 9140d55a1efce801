// A published window on Linux: a listening Unix socket at the first free place of its class
// and caption, and an epoll set of it and of the connections that have not yet delivered.
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Atoms.h"
#include "platform/posix/Activation.h"
#include "platform/posix/RuntimeFolder.h"
#include "platform/posix/UniqueFd.h"
#include "platform/posix/WindowTransport.h"

namespace platform {

using namespace posix;

namespace {
// A connection that never delivers must not hold a descriptor for ever: beyond this many
// waiting connections the oldest is dropped.
constexpr size_t maxWaiting = 64;

// Keeps the activation a request to come to the front carries for the window backend: the
// time of the user's action, the start's id, whose atom the sender left for us to delete, and
// the age of the start (0 from a sender of an older version). An id longer than an atom name
// comes without it; an atom that is gone gives no id.
void takeActivation(const Packet& packet) {
    Activation activation;
    activation.time = static_cast<uint32_t>(packet.wParam);
    activation.requested = std::chrono::steady_clock::now() - std::chrono::milliseconds(packet.msg);
    if (packet.lParam > 0 && packet.lParam <= 0xFFFF) {
        const auto atom = static_cast<uint16_t>(packet.lParam);
        char name[256];
        if (unsigned length = globalGetAtomName(atom, name, sizeof name)) {
            activation.id.assign(name, length);
            globalDeleteAtom(atom);
        }
    }
    setPendingActivation(std::move(activation));
}
} // namespace

class WindowEndpoint::Impl {
public:
    std::string path;
    int listenFd = -1;
    int epollFd = -1;
    int place = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::thread::id owner = std::this_thread::get_id();
    WindowProcedure procedure;
    std::function<void()> focus, restore, foreground;
    std::vector<int> waiting;  // accepted connections whose packet has not come yet

    bool publish(std::string_view className, std::string_view caption);
    bool bindPlace(const std::string& candidate);
    void acceptAll();
    void forget(int fd);
    void deliver(int fd, const Packet& packet);
    intptr_t call(uint32_t msg, uint64_t wParam, int64_t lParam) {
        return procedure ? procedure(msg, static_cast<uintptr_t>(wParam), static_cast<intptr_t>(lParam)) : 0;
    }
    void close();
};

namespace {
std::mutex ownMutex;
std::map<std::string, WindowEndpoint::Impl*> ownWindows;
} // namespace

std::optional<intptr_t> posix::callOwnWindow(const std::string& path, uint32_t msg, uint64_t wParam,
                                             int64_t lParam) {
    WindowEndpoint::Impl* impl = nullptr;
    {
        std::lock_guard<std::mutex> guard(ownMutex);
        auto it = ownWindows.find(path);
        if (it == ownWindows.end() || it->second->owner != std::this_thread::get_id())
            return std::nullopt;
        impl = it->second;
    }
    // Only the owning thread destroys the endpoint, and that is this thread.
    return impl->call(msg, wParam, lParam);
}

bool WindowEndpoint::Impl::bindPlace(const std::string& candidate) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (candidate.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, candidate.c_str(), candidate.size() + 1);
    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0)
        return false;
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), 64) != 0)
        return false;
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) == 0) {
        device = st.st_dev;
        inode = st.st_ino;
    }
    listenFd = fd.release();  // closed by close()
    path = candidate;
    return true;
}

bool WindowEndpoint::Impl::publish(std::string_view className, std::string_view caption) {
    auto folder = runtimeFolder();
    if (!folder)
        return false;
    // Under the lock two windows published at once never take the same place, and a dead
    // window's socket is replaced only by one publisher.
    FileLock lock(windowLockPath(*folder));
    if (!lock.locked())
        return false;
    for (int i = 0; i < windowPlaces && listenFd < 0; ++i) {
        std::string candidate = windowPath(*folder, className, caption, i);
        if (probeWindow(candidate) == Probe::Dead)
            ::unlink(candidate.c_str());
        if (bindPlace(candidate))
            place = i;
    }
    if (listenFd < 0)
        return false;
    epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listenFd;
    if (epollFd < 0 || ::epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd, &event) != 0)
        return false;
    std::lock_guard<std::mutex> guard(ownMutex);
    ownWindows[path] = this;
    return true;
}

void WindowEndpoint::Impl::acceptAll() {
    for (;;) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;  // EAGAIN: no more; any other error is the caller's to retry on readiness
        if (waiting.size() >= maxWaiting)
            forget(waiting.front());
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event);
        waiting.push_back(fd);
    }
}

void WindowEndpoint::Impl::forget(int fd) {
    waiting.erase(std::remove(waiting.begin(), waiting.end(), fd), waiting.end());
    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
}

void WindowEndpoint::Impl::deliver(int fd, const Packet& packet) {
    switch (static_cast<PacketKind>(packet.kind)) {
    case PacketKind::Post:
        call(packet.msg, packet.wParam, packet.lParam);
        break;
    case PacketKind::Send:
        // The answer goes only after the procedure has returned: that is what the sender
        // waits for. A sender that gave up meanwhile simply misses it.
        sendPacket(fd, makePacket(PacketKind::Reply, packet.msg, 0, call(packet.msg, packet.wParam, packet.lParam)));
        break;
    case PacketKind::Focus:
        if (focus)
            focus();
        break;
    case PacketKind::Restore:
        if (restore)
            restore();
        break;
    case PacketKind::Foreground:
        takeActivation(packet);
        if (foreground)
            foreground();
        break;
    case PacketKind::Reply:
        break;  // not a request: dropped
    }
}

void WindowEndpoint::Impl::close() {
    {
        std::lock_guard<std::mutex> guard(ownMutex);
        auto it = ownWindows.find(path);
        if (it != ownWindows.end() && it->second == this)
            ownWindows.erase(it);
    }
    // The place is freed only while it is still this socket (a forked child's copy, or a
    // successor that replaced it, is left alone).
    struct stat st {};
    if (listenFd >= 0 && ::lstat(path.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode)
        ::unlink(path.c_str());
    for (int fd : waiting)
        ::close(fd);
    waiting.clear();
    if (epollFd >= 0)
        ::close(epollFd);
    if (listenFd >= 0)
        ::close(listenFd);
    epollFd = listenFd = -1;
}

WindowEndpoint::WindowEndpoint(std::string_view className, std::string_view caption,
                               WindowProcedure procedure)
    : impl_(std::make_unique<Impl>()) {
    impl_->procedure = std::move(procedure);
    if (!impl_->publish(className, caption))
        impl_->close();
}

WindowEndpoint::~WindowEndpoint() {
    impl_->close();
}

bool WindowEndpoint::valid() const {
    return impl_->epollFd >= 0;
}

bool WindowEndpoint::first() const {
    return valid() && impl_->place == 0;
}

WindowHandle WindowEndpoint::handle() const {
    return WindowHandle{valid() ? impl_->path : std::string()};
}

EventSource WindowEndpoint::eventSource() const {
    return {impl_->epollFd};
}

void WindowEndpoint::dispatch() {
    if (!valid())
        return;
    impl_->acceptAll();
    // A procedure may dispatch again (a nested message loop), so each connection leaves the
    // waiting list before its message runs, and the list is re-checked at every step.
    std::vector<int> snapshot = impl_->waiting;
    for (int fd : snapshot) {
        if (std::find(impl_->waiting.begin(), impl_->waiting.end(), fd) == impl_->waiting.end())
            continue;
        bool wouldBlock = false;
        std::optional<Packet> packet = receivePacket(fd, wouldBlock);
        if (wouldBlock)
            continue;
        impl_->waiting.erase(std::find(impl_->waiting.begin(), impl_->waiting.end(), fd));
        ::epoll_ctl(impl_->epollFd, EPOLL_CTL_DEL, fd, nullptr);
        UniqueFd closer(fd);  // also when the procedure throws
        if (packet)  // anything malformed, and the empty probe of findWindow, is dropped
            impl_->deliver(fd, *packet);
    }
}

void WindowEndpoint::onSetFocus(std::function<void()> handler) {
    impl_->focus = std::move(handler);
}

void WindowEndpoint::onRestore(std::function<void()> handler) {
    impl_->restore = std::move(handler);
}

void WindowEndpoint::onForeground(std::function<void()> handler) {
    impl_->foreground = std::move(handler);
}

} // namespace platform
