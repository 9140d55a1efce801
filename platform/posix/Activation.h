// The activation a desktop gives a program it starts (the startup notification id, or an
// activation token, with the time of the user's action), passed on to the window that is to
// come to the front for it: the window manager grants the focus only for a recent request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

struct Activation {
    std::string id;     // the startup notification id; empty when the desktop gave none
    uint32_t time = 0;  // X server time of the user's action; 0 when unknown
};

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
