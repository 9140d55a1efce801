// How long one piece of work takes: wall-clock seconds, and the processor seconds of this
// process and of the children it waited for, both over the same span.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <functional>

namespace bench {

struct Timing {
    double wall = 0;
    double cpu = 0;
};

inline double processorSeconds() {
    auto sum = [](int who) {
        rusage u{};
        getrusage(who, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    return sum(RUSAGE_SELF) + sum(RUSAGE_CHILDREN);
}

// Only the work itself: what a side prepares before it, or destroys after it, is left out of
// both figures, so the two sides of a ratio are timed alike.
inline Timing timed(const std::function<void()>& work) {
    double cpu = processorSeconds();
    auto start = std::chrono::steady_clock::now();
    work();
    Timing t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.cpu = processorSeconds() - cpu;
    return t;
}

} // namespace bench
