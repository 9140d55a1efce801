// The window hand-off's rules that both systems share: the default wait of a sent message.
#include "WindowMessages.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<std::chrono::milliseconds::rep> sendTimeoutMs{10000};

} // namespace

std::chrono::milliseconds defaultSendTimeout() {
    return std::chrono::milliseconds(sendTimeoutMs.load());
}

void setDefaultSendTimeout(std::chrono::milliseconds timeout) {
    sendTimeoutMs.store(timeout.count());
}

} // namespace platform
