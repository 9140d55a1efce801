// Waiting for event sources with poll(2): on Linux each source is a file descriptor.
#include "platform/Wait.h"

#include <poll.h>

namespace platform {

std::vector<EventSource> readySources(const std::vector<EventSource>& sources, bool wait) {
    std::vector<pollfd> polled;
    polled.reserve(sources.size());
    for (EventSource source : sources)
        polled.push_back({static_cast<int>(source.native), POLLIN, 0});
    std::vector<EventSource> ready;
    if (::poll(polled.data(), polled.size(), wait ? -1 : 0) <= 0)
        return ready;
    for (const pollfd& p : polled)
        if (p.revents & (POLLIN | POLLHUP | POLLERR))
            ready.push_back({p.fd});
    return ready;
}

} // namespace platform
