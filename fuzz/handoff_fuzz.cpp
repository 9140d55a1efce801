// The receiving end of the hand-off between viewer processes: a packet as it arrives on the
// window socket, and the shared atom table from which the descriptor path is read. Both come
// from other processes and are decoded without fault; a name read back fits its buffer.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzMachine.h"
#include "platform/Atoms.h"
#include "platform/posix/RuntimeFolder.h"
#include "platform/posix/WindowTransport.h"

namespace {
std::string atomsPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::FuzzMachine::get();
    auto folder = platform::posix::runtimeFolder();
    if (!folder)
        std::abort();
    atomsPath = *folder + "/atoms";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte tells how many of the following bytes form the packet; the rest is the
    // atom table file.
    if (size < 1)
        return 0;
    size_t packetSize = std::min<size_t>(data[0], size - 1);
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
        return 0;
    if (packetSize > 0)
        (void)::send(fds[0], data + 1, packetSize, MSG_NOSIGNAL);
    bool wouldBlock = false;
    auto packet = platform::posix::receivePacket(fds[1], wouldBlock);
    ::close(fds[0]);
    ::close(fds[1]);
    if (packet && (packetSize != sizeof(platform::posix::Packet) || packet->magic != platform::posix::packetMagic))
        std::abort();

    {
        std::ofstream table(atomsPath, std::ios::binary | std::ios::trunc);
        table.write(reinterpret_cast<const char*>(data + 1 + packetSize), static_cast<std::streamsize>(size - 1 - packetSize));
    }
    uint16_t atom = packet ? static_cast<uint16_t>(packet->lParam & 0xFFFF) : 0xC000;
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    unsigned copied = platform::globalGetAtomName(atom, buffer, 255);
    if (copied > 254 || buffer[copied] != '\0' || std::strlen(buffer) != copied)
        std::abort();
    (void)platform::globalFindAtom(std::string_view(buffer, copied));
    return 0;
}
