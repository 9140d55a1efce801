// Unix sockets of sequenced packets carry the window messages: one connection per message,
// so a message arrives whole or not at all and the reply to a sent one has its own channel.
#include "platform/posix/WindowTransport.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/posix/RuntimeFolder.h"
#include "platform/posix/UniqueFd.h"

namespace platform::posix {

Packet makePacket(PacketKind kind, uint32_t msg, uint64_t wParam, int64_t lParam) {
    Packet p;
    p.magic = packetMagic;
    p.kind = static_cast<uint32_t>(kind);
    p.msg = msg;
    p.wParam = wParam;
    p.lParam = lParam;
    return p;
}

std::optional<Packet> receivePacket(int fd, bool& wouldBlock) {
    wouldBlock = false;
    // One byte more than a packet, so that an oversized one shows as such and is dropped.
    unsigned char buffer[sizeof(Packet) + 1];
    ssize_t n;
    do
        n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        wouldBlock = true;
        return std::nullopt;
    }
    if (n != static_cast<ssize_t>(sizeof(Packet)))
        return std::nullopt;
    Packet p;
    std::memcpy(&p, buffer, sizeof p);
    if (p.magic != packetMagic || p.kind < 1 || p.kind > static_cast<uint32_t>(PacketKind::Reply))
        return std::nullopt;
    return p;
}

bool sendPacket(int fd, const Packet& packet) {
    // MSG_NOSIGNAL: a peer that went away must not end this process with SIGPIPE.
    ssize_t n;
    do
        n = ::send(fd, &packet, sizeof packet, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof packet);
}

std::string windowPath(const std::string& folder, std::string_view className,
                       std::string_view caption, int place) {
    // Hashed, so that any class name and caption fit the short socket address.
    std::string key(className);
    key += '\0';
    key += caption;
    return folder + "/w-" + hex64(stableHash(key)) + "." + std::to_string(place);
}

std::string windowLockPath(const std::string& folder) {
    return folder + "/windows.lock";
}

namespace {

bool makeAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int newSocket(bool nonBlocking) {
    return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
}

} // namespace

Probe probeWindow(const std::string& path) {
    sockaddr_un address;
    if (!makeAddress(path, address))
        return Probe::Missing;
    int rc, error;
    {
        UniqueFd fd(newSocket(true));
        if (fd.get() < 0)
            return Probe::Missing;
        rc = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        error = errno;
    }
    if (rc == 0 || error == EAGAIN)  // EAGAIN: alive, only its queue is full
        return Probe::Live;
    if (error != ECONNREFUSED)
        return Probe::Missing;
    // Refused: a socket nobody listens on any more, provided it is a socket at all.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? Probe::Dead : Probe::Missing;
}

void removeDeadWindow(const std::string& folder, const std::string& path) {
    FileLock lock(windowLockPath(folder));
    if (lock.locked() && probeWindow(path) == Probe::Dead)
        ::unlink(path.c_str());
}

int connectWindow(const std::string& path, std::chrono::milliseconds timeout) {
    sockaddr_un address;
    if (!makeAddress(path, address))
        return -1;
    UniqueFd fd(newSocket(false));
    if (fd.get() < 0)
        return -1;
    // A blocking connect waits for room in a full queue, but no longer than this.
    // (A zero timeout would mean none at all.)
    long long ms = timeout.count() < 1 ? 1 : timeout.count();
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int rc;
    do
        rc = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return -1;
    return fd.release();
}

} // namespace platform::posix
