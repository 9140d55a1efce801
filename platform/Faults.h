// Failures on demand in the files and folders of the OS layer: the Nth open, read, write,
// create or listing from a moment on fails with a chosen error, the one the system itself
// gives for that failure. Tests walk the failure points of a copy this way on every build.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace platform::faults {

// The calls that can be made to fail. Create is a file or a folder being made.
enum class Operation { Open, Read, Write, Create, List };

// What went wrong, as every system knows it; each system gives its own error for it.
enum class Error { DiskFull, FileTooLarge, AccessDenied, NotFound, TooManyOpenFiles };

struct Fault {
    Fault(Operation operation, Error error, int nth = 1, std::string name = {}, bool persistent = false)
        : operation(operation), error(error), nth(nth), name(std::move(name)), persistent(persistent) {}

    Operation operation;
    Error error;
    int nth;           // the call that fails, counted from the arming; 1 is the next one
    std::string name;  // when set, only calls on an entry of that name count (reads and writes
                       // have none)
    bool persistent;   // every matching call after the nth fails too
};

// The error code this build's system gives for `error` (errno values on Linux, system error
// numbers on Windows), so that a failure on demand reads as a real one.
std::error_code systemError(Error error);

namespace detail {
extern std::atomic<bool> active;
std::error_code take(Operation operation, std::string_view path);
} // namespace detail

// For the OS layer, at the start of each call that can be made to fail: the error this call is
// to fail with, or none. Costs one load and a branch while no test has armed anything.
inline std::error_code injected(Operation operation, std::string_view path = {}) {
    if (!detail::active.load(std::memory_order_relaxed)) [[likely]]
        return {};
    return detail::take(operation, path);
}

// Whether failures on demand are on. A file opened meanwhile copies its blocks through read
// and write, as it does on every system, so that the same calls fail on every build.
inline bool active() { return detail::active.load(std::memory_order_relaxed); }

// Turns the failures on while it lives; one at a time. The calls of every operation are
// counted from its start, faults fire as armed, and all is off again at its end.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Adds a fault; its count starts now.
    void arm(const Fault& fault);
    // Drops every fault armed so far; the counts go on.
    void disarm();
    // Calls of `operation` since the scope began, failed ones included.
    int calls(Operation operation) const;
};

} // namespace platform::faults
