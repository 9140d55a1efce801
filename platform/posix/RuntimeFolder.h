// The private runtime folder of the current machine folder, where the window sockets and
// the atom tables live; a lock file helper for the tables kept there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/UniqueFd.h"

namespace platform::posix {

// $XDG_RUNTIME_DIR/orvana-<hash> (or /tmp/orvana-<uid>-<hash>), the hash taken from the real
// path of the machine folder, so two machine folders never share it. Made with mode 0700.
// In /tmp, where another user may hold that name first, the names <name>.1, <name>.2, ...
// follow, the first one that is this user's own folder winning; nothing when none can be
// made a folder that only this user can enter.
std::optional<std::string> runtimeFolder();

// 64-bit FNV-1a, for names that must be short and stable.
uint64_t stableHash(std::string_view bytes);
std::string hex64(uint64_t value);

// An exclusive flock on a lock file, held while the object lives.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    bool locked() const { return fd_.get() >= 0; }

private:
    UniqueFd fd_;  // closing it releases the lock
};

} // namespace platform::posix
