// Waiting for file descriptors with poll(2).
#include "platform/Wait.h"

#include <poll.h>

namespace platform {

std::vector<int> readableFds(const std::vector<int>& fds, bool wait) {
    std::vector<pollfd> polled;
    polled.reserve(fds.size());
    for (int fd : fds)
        polled.push_back({fd, POLLIN, 0});
    std::vector<int> readable;
    if (::poll(polled.data(), polled.size(), wait ? -1 : 0) <= 0)
        return readable;
    for (const pollfd& p : polled)
        if (p.revents & (POLLIN | POLLHUP | POLLERR))
            readable.push_back(p.fd);
    return readable;
}

} // namespace platform
