// Failures on demand in the files and folders of the OS layer: the Nth open, read, write,
// create, listing or kernel copy from a moment on fails with a chosen error, the one the system
// itself gives for that failure. They strike where the layer calls the system (posix/SystemCalls.h,
// win32/SystemCalls.h), so the layer's own retries, short writes and fallbacks run under them,
// and tests walk the failure points of a copy this way on every build.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace platform::faults {

// The calls that can be made to fail. Create is a file or a folder being made, or a file
// opened for writing. List is the start of a folder's listing. Copy is the kernel's copy
// between two open files, where the system has one (Linux): it reads and writes as well, so a
// read or write fault due next strikes it too, and stays due for the read or write after it.
enum class Operation { Open, Read, Write, Create, List, Copy };

// What went wrong, as every system knows it; each system gives its own error for it.
enum class Error { DiskFull, FileTooLarge, AccessDenied, NotFound, TooManyOpenFiles, DeviceError };

struct Fault {
    Fault(Operation operation, Error error, int nth = 1, std::string name = {}, bool persistent = false,
          bool partial = false)
        : operation(operation), error(error), nth(nth), name(std::move(name)), persistent(persistent),
          partial(partial) {}

    Operation operation;
    Error error;
    int nth;           // the call that fails, counted from the arming; 1 is the next one
    std::string name;  // when set, only calls on an entry of that name count: the last part of
                       // the path opened, made or listed (reads, writes and copies have none)
    bool persistent;   // every matching call after the nth fails too
    bool partial;      // the nth read, write or copy moves half of its bytes and says so, as a
                       // write that fills the disk does; the error comes with the next one
};

// The error code this build's system gives for `error` (errno values on Linux, system error
// numbers on Windows), so that a failure on demand reads as a real one.
std::error_code systemError(Error error);

// What a call is to do instead of its work: fail with `error`, or (partial) move only half of
// its bytes. Neither, when it is to do its work.
struct Strike {
    std::error_code error;
    bool partial = false;

    explicit operator bool() const { return error || partial; }
};

// How a call meets the faults due: it takes them (the call counts, a fault that strikes is
// spent), or it is met by them without spending them (a read or write fault that strikes the
// kernel's copy is left for the read or write that follows it).
enum class Meet { Take, Leave };

namespace detail {
extern std::atomic<bool> active;
Strike take(Operation operation, std::string_view path, Meet meet);
} // namespace detail

// Whether failures on demand are on. A wrapper of a system call asks this before it works out
// the name a fault could be aimed at.
inline bool active() { return detail::active.load(std::memory_order_relaxed); }

// For the wrappers of the system calls: what this call is to do. Costs one load and a branch
// while no test has armed anything.
inline Strike strike(Operation operation, std::string_view path = {}, Meet meet = Meet::Take) {
    if (!active()) [[likely]]
        return {};
    return detail::take(operation, path, meet);
}

// The error this call is to fail with, or none; a partial strike counts as none.
inline std::error_code injected(Operation operation, std::string_view path = {}) {
    return strike(operation, path).error;
}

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
