// What the window endpoints and their callers share on Linux: the packet that carries one
// message over a Unix socket, socket names per class and caption, and probes for live windows.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

// Foreground carries the start's activation: its age in milliseconds in `msg`, its X time in
// `wParam` and the atom of its startup id in `lParam` (each 0 when unknown).
enum class PacketKind : uint32_t { Post = 1, Send, Focus, Restore, Foreground, Reply };

// One message; both ends are processes of the same machine, so the layout is the native one.
struct Packet {
    uint32_t magic = 0;
    uint32_t kind = 0;
    uint32_t msg = 0;
    uint32_t reserved = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};
static_assert(sizeof(Packet) == 32);

constexpr uint32_t packetMagic = 0x5756524f;  // "ORVW"

Packet makePacket(PacketKind kind, uint32_t msg = 0, uint64_t wParam = 0, int64_t lParam = 0);
// Reads one packet without waiting: the packet, or nothing when the connection has ended or
// carried something that is not exactly one well-formed packet. `wouldBlock` tells that
// nothing has arrived yet.
std::optional<Packet> receivePacket(int fd, bool& wouldBlock);
bool sendPacket(int fd, const Packet& packet);

// Windows of one class and caption take numbered places; the first is the one found.
constexpr int windowPlaces = 16;
std::string windowPath(const std::string& folder, std::string_view className,
                       std::string_view caption, int place);
std::string windowLockPath(const std::string& folder);

enum class Probe { Live, Dead, Missing };
// Whether a window socket accepts connections; a socket left by a process that died refuses.
Probe probeWindow(const std::string& path);
// Removes the socket of a dead window, checking again under the lock so that a window that
// has just taken the place is never removed.
void removeDeadWindow(const std::string& folder, const std::string& path);

// A connection to a window socket, or -1; waits at most `timeout` when its queue is full.
int connectWindow(const std::string& path, std::chrono::milliseconds timeout);

// Runs the procedure of a window of this process directly when the calling thread owns it,
// as Windows does for a message sent within one thread; nothing when it is not such a window.
std::optional<intptr_t> callOwnWindow(const std::string& path, uint32_t msg, uint64_t wParam,
                                      int64_t lParam);

} // namespace platform::posix
