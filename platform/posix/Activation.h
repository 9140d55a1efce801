// The activation a desktop gives a program it starts (the startup notification id, or an
// activation token, with the time of the user's action), passed on to the window that is to
// come to the front for it: the window manager grants the focus only for a recent request.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

struct Activation {
    std::string id;     // the startup notification id; empty when the desktop gave none
    uint32_t time = 0;  // X server time of the user's action; 0 when unknown
    // When the start that asks began, on this machine's steady clock: stands for the user's
    // action when `time` is unknown, so that a request that arrives late counts as old.
    // The epoch when unknown.
    std::chrono::steady_clock::time_point requested{};
};

// How long ago this process was started: the age of the request that started it.
std::chrono::milliseconds sinceStart();
// The X server time of a request made `elapsed` ago, the server's clock showing `now`
// (X times wrap around; 0 would mean "now" to the server and is never given).
uint32_t serverTimeAgo(uint32_t now, std::chrono::milliseconds elapsed);

// The activation of this process: DESKTOP_STARTUP_ID, else XDG_ACTIVATION_TOKEN, whose time
// follows "_TIME" in the id as the startup notification rules write it.
Activation startActivation();
// The time in an id such as "host-123-45_TIME6789"; 0 when it has none.
uint32_t activationTime(std::string_view id);

// A request to come to the front, kept for the window backend, which alone speaks to the
// window manager. The last request counts; taking it clears it.
void setPendingActivation(Activation activation);
std::optional<Activation> takePendingActivation();

} // namespace platform::posix
