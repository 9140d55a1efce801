// How far an unpacking is, shown to the person who started it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "CdImage.h"

namespace orvcd {

// The line shown: "Unpacking the image: 350.2 of 700.0 MB (50 %)".
std::string progressLine(uint64_t done, uint64_t total);

// A progress for UnpackOptions that writes to standard error: on a terminal one line,
// redrawn as the unpacking goes; elsewhere (a log, a pipe) one line when it is done. An
// unpacking that stopped leaves the line to the message that says why.
std::function<void(uint64_t, uint64_t, Unpacking)> progressOnStandardError();

} // namespace orvcd
