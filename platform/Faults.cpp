// The state behind the failures on demand: the faults armed and the calls counted, guarded
// by one lock, since a copy may run on another thread than the test that armed them.
#include "platform/Faults.h"

#include <array>
#include <mutex>
#include <vector>

namespace platform::faults {
namespace detail {
std::atomic<bool> active{false};
} // namespace detail

namespace {

struct Armed {
    Fault fault;
    int seen = 0;  // matching calls since it was armed
};

struct State {
    std::mutex lock;
    std::vector<Armed> armed;
    std::array<int, 5> calls{};
};

State& state() {
    static State instance;
    return instance;
}

// The last part of a path or name, a trailing separator left out.
std::string_view lastPart(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.remove_suffix(1);
    size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

} // namespace

std::error_code detail::take(Operation operation, std::string_view path) {
    State& s = state();
    std::lock_guard guard(s.lock);
    ++s.calls[static_cast<size_t>(operation)];
    for (Armed& armed : s.armed) {
        const Fault& fault = armed.fault;
        if (fault.operation != operation || (!fault.name.empty() && fault.name != lastPart(path)))
            continue;
        ++armed.seen;
        if (armed.seen == fault.nth || (fault.persistent && armed.seen > fault.nth))
            return systemError(fault.error);
    }
    return {};
}

Scope::Scope() {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.armed.clear();
    s.calls = {};
    detail::active.store(true);
}

Scope::~Scope() {
    State& s = state();
    std::lock_guard guard(s.lock);
    detail::active.store(false);
    s.armed.clear();
}

void Scope::arm(const Fault& fault) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.armed.push_back({fault});
}

void Scope::disarm() {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.armed.clear();
}

int Scope::calls(Operation operation) const {
    State& s = state();
    std::lock_guard guard(s.lock);
    return s.calls[static_cast<size_t>(operation)];
}

} // namespace platform::faults
