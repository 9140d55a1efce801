// Waiting for a window's messages: each OS signals them its own way (a descriptor on Linux,
// the thread's message queue on Windows); the message loop above sees only event sources.
#pragma once

#include <compare>
#include <cstdint>
#include <vector>

namespace platform {

// Something the OS signals when messages wait for this process. Its value means something
// only to the OS layer; -1 is no source.
struct EventSource {
    intptr_t native = -1;

    bool valid() const { return native != -1; }
    friend auto operator<=>(const EventSource&, const EventSource&) = default;
};

// The sources of `sources` that have something now (messages, or an end or error a dispatch
// must see); with `wait`, blocks until at least one has. An empty list when none has or the
// wait failed.
std::vector<EventSource> readySources(const std::vector<EventSource>& sources, bool wait);

} // namespace platform
