// The activation of a start and the one a window has been asked to come to the front with.
#include "Activation.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace platform::posix {

namespace {

std::mutex pendingMutex;
std::optional<Activation> pending;

// Set when the program's statics are, before main: as close to the start as the program sees.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

} // namespace

uint32_t activationTime(std::string_view id) {
    size_t mark = id.rfind("_TIME");
    if (mark == std::string_view::npos)
        return 0;
    uint64_t time = 0;
    std::string_view digits = id.substr(mark + 5);
    if (digits.empty() || digits.size() > 10)
        return 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        time = time * 10 + static_cast<uint64_t>(c - '0');
    }
    return time > UINT32_MAX ? 0 : static_cast<uint32_t>(time);
}

Activation startActivation() {
    for (const char* variable : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
        if (const char* value = std::getenv(variable); value && *value)
            return {value, activationTime(value)};
    }
    return {};
}

std::chrono::milliseconds sinceStart() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart);
}

uint32_t serverTimeAgo(uint32_t now, std::chrono::milliseconds elapsed) {
    const auto ago = static_cast<uint32_t>(std::max<int64_t>(0, elapsed.count()));
    uint32_t time = now - ago;  // modulo 2^32, as the server counts
    return time ? time : 1;
}

void setPendingActivation(Activation activation) {
    std::lock_guard<std::mutex> guard(pendingMutex);
    pending = std::move(activation);
}

std::optional<Activation> takePendingActivation() {
    std::lock_guard<std::mutex> guard(pendingMutex);
    std::optional<Activation> taken = std::move(pending);
    pending.reset();
    return taken;
}

} // namespace platform::posix
