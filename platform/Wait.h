// Waiting for file descriptors (a window's message socket) to have something to read.
#pragma once

#include <vector>

namespace platform {

// The descriptors of `fds` that can be read now (data, end of file or an error); with `wait`,
// blocks until at least one can. An empty list when none can or the wait failed.
std::vector<int> readableFds(const std::vector<int>& fds, bool wait);

} // namespace platform
