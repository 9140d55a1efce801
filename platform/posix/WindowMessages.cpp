// Finding windows and delivering messages to them on Linux; registered message names.
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <unistd.h>

#include "platform/Atoms.h"
#include "platform/posix/Activation.h"
#include "platform/posix/AtomTable.h"
#include "platform/posix/RuntimeFolder.h"
#include "platform/posix/UniqueFd.h"
#include "platform/posix/WindowTransport.h"

namespace platform {

using namespace posix;

namespace {

// How long a post or a request may wait for room in a window's full queue.
constexpr std::chrono::milliseconds postTimeout{2000};

class Connection {
public:
    Connection(const WindowHandle& window, std::chrono::milliseconds timeout)
        : fd_(window.address.empty() ? -1 : connectWindow(window.address, timeout)) {}
    int fd() const { return fd_.get(); }

private:
    UniqueFd fd_;
};

bool request(const WindowHandle& window, const Packet& packet) {
    Connection connection(window, postTimeout);
    return connection.fd() >= 0 && sendPacket(connection.fd(), packet);
}

// Waits for the reply to a sent message; a peer that dies closes the connection and ends
// the wait at once, one that never answers ends it at the deadline.
std::optional<Packet> awaitReply(int fd, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        int rc = ::poll(&p, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return std::nullopt;
        bool wouldBlock = false;
        std::optional<Packet> reply = receivePacket(fd, wouldBlock);
        if (!wouldBlock)
            return reply;
    }
}

} // namespace

uint32_t registerWindowMessage(std::string_view name) {
    static AtomTable messages("messages");
    return messages.add(name, false);
}

std::optional<WindowHandle> findWindow(std::string_view className, std::string_view caption) {
    auto folder = runtimeFolder();
    if (!folder)
        return std::nullopt;
    for (int place = 0; place < windowPlaces; ++place) {
        std::string path = windowPath(*folder, className, caption, place);
        switch (probeWindow(path)) {
        case Probe::Live:
            return WindowHandle{path};
        case Probe::Dead:
            removeDeadWindow(*folder, path);
            break;
        case Probe::Missing:
            break;
        }
    }
    return std::nullopt;
}

bool postMessage(const WindowHandle& window, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return request(window, makePacket(PacketKind::Post, msg, wParam, lParam));
}

intptr_t sendMessage(const WindowHandle& window, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                     std::chrono::milliseconds timeout, bool* answered) {
    if (answered)
        *answered = false;
    if (auto result = callOwnWindow(window.address, msg, wParam, lParam)) {
        if (answered)
            *answered = true;
        return *result;
    }
    Connection connection(window, timeout);
    if (connection.fd() < 0 ||
        !sendPacket(connection.fd(), makePacket(PacketKind::Send, msg, wParam, lParam)))
        return 0;
    std::optional<Packet> reply = awaitReply(connection.fd(), timeout);
    if (!reply || reply->kind != static_cast<uint32_t>(PacketKind::Reply))
        return 0;
    if (answered)
        *answered = true;
    return static_cast<intptr_t>(reply->lParam);
}

bool setFocus(const WindowHandle& window) {
    return request(window, makePacket(PacketKind::Focus));
}

bool restoreWindow(const WindowHandle& window) {
    return request(window, makePacket(PacketKind::Restore));
}

bool setForegroundWindow(const WindowHandle& window) {
    // The window manager gives the focus to a window only for a request as recent as the
    // user's last action: the activation this start was given travels with the request, its
    // id as an atom, which the window deletes when it has read it. So does the age of this
    // start, which stands for the user's action when the desktop gave no time (a window of an
    // older version reads the message field as nothing).
    Activation activation = startActivation();
    uint16_t id = activation.id.empty() ? 0 : globalAddAtom(activation.id);
    const auto age = static_cast<uint32_t>(std::min<int64_t>(sinceStart().count(), UINT32_MAX));
    if (request(window, makePacket(PacketKind::Foreground, age, activation.time, id)))
        return true;
    if (id)
        globalDeleteAtom(id);
    return false;
}

} // namespace platform
